#pragma once
// XPuzzleHudBase, the base of the timed multiple-choice puzzle HUDs: a HUD manager that runs a
// sequence of puzzles with start and end delays, takes the local player's answer through an
// input mechanic, judges it, and posts the HUD events that its behaviours answer ("Puzzle
// Start", answers, reveal, "Exit"). A concrete puzzle HUD fills each puzzle's content
// (PreparePuzzle) and names the correct answer.
//
// The bound texts, clock and bar are held by handle; a missing one makes only what needs it do
// nothing. Game thread only.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XString.h"
#include "core/XTimer.h"
#include "game/actors/XPlayerRecords.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XInterfaceScreens.h"
#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"

class XImageObject;
class XPuzzleHudBase;
class XTextObject;
class XTextObjectTimer;

// One entry of the media a puzzle sequence loads ahead: an archive group's name and its files.
struct XPuzzleMediaEntry {
    XString name;
    TArray<XString> files;
};

// What a puzzle HUD keeps of one player's answer; the points go to the player's own record.
struct XPuzzlePlayerRecord {
    bool buzzed = false;
    bool answered = false;
    bool answeredCorrectly = false;
    int pressedAnswer = 0;
};

// How the players' presses become answers.
class XInputMechanic {
public:
    explicit XInputMechanic(XPuzzleHudBase& hud) : m_hud(hud) {}
    virtual ~XInputMechanic() = default;
    virtual int GetKind() const = 0;
    virtual void Begin() {}
    virtual void Answer(XPuzzlePlayerRecord& player, int control) = 0;
    // The buzzer of mechanics that have one; the standard mechanic never locks in.
    void LockIn(XPuzzlePlayerRecord& player, bool buzzerPressed);
    virtual bool CanLockIn() const = 0;
    virtual void Reveal() {}
    virtual void OnEndQuestion() {}
    void AwardPoints(XPuzzlePlayerRecord& player, int points);
    static bool IsAnswerControl(int control) { return control >= 1 && control <= 4; }
    bool HasMorePuzzles() const;

protected:
    XPuzzleHudBase& m_hud;
};

class XMechanicStandard : public XInputMechanic {
public:
    using XInputMechanic::XInputMechanic;
    int GetKind() const override { return PUZZLE_MECHANIC_STANDARD; }
    void Answer(XPuzzlePlayerRecord& player, int control) override;
    bool CanLockIn() const override { return false; }
};

class XPuzzleHudBase : public XHudObjectMgr, public XInterfacePuzzleHud {
    QDV_DECLARE_TYPE(XPuzzleHudBase, TypeId::XPuzzleHudBase)

public:
    static constexpr int kAnswerCount = 4;

    XPuzzleHudBase();
    ~XPuzzleHudBase() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetPuzzleIndex() const override { return m_puzzleIndex; }

    // the frame
    void Activate() override;
    void Update() override;
    void HandleHudEvent(int event, int argument) override;
    // The interface made the HUD active: the next puzzle begins.
    void Restart() override { BeginPuzzle(); }

    // the sequence
    void BeginPuzzle();
    void NextPuzzle();
    void PollInput(XPuzzlePlayerRecord& player);
    // Marks the answer of that control (1 to the answer count) as chosen; 0 clears the marks.
    void MarkChosenAnswer(int control);
    void EndQuestion(bool reveal);
    void FitAnswers();
    // Before the first puzzle of a sequence: the list's interface textures into the resource
    // group "puzzles" (from the archive readers in archive mode, else from the loose
    // "puzzles" folder). A file name that would leave that folder loads nothing.
    void PreloadMedia(const TArray<XPuzzleMediaEntry>& list);
    uint32_t GetMediaGroup() const { return m_mediaGroup; }
    void ShowContent();
    void HideContent();
    // The answer index i (0-based) is the right one; every answer text's logic learns it.
    void SetCorrectAnswer(int index);
    int GetCorrectAnswer() const { return m_correctAnswer; }
    int GetAnswerCount() const { return kAnswerCount; }
    // The clock's scaled value with "Puzzle.Uses TISA" and a clock; else 0.
    int GetTimeScore() const;
    int GetPuzzlesPerSequence() const;
    // Whether a puzzle follows the current one in its sequence (a count from the file may be
    // anything, so this never computes the count less one).
    bool HasMorePuzzlesInSequence() const { return m_puzzleIndex + 1 < GetPuzzlesPerSequence(); }

    // what the HUD actions set
    void SetAllowInput(bool allow) { m_inputAllowed = allow; }
    bool IsInputAllowed() const { return m_inputAllowed; }
    void RequestFeedback() { m_feedbackRequested = true; }
    bool IsFeedbackRequested() const { return m_feedbackRequested; }
    void SetTisaRunning(bool running) { m_tisaRunning = running; }
    bool IsTisaRunning() const { return m_tisaRunning; }
    // The HUD moves on once its end delay has run from now.
    void RestartQuestionTimer() { m_endTimer.Start(); }
    const XTimer& GetEndTimer() const { return m_endTimer; }

    // state
    bool IsPuzzleActive() const { return m_puzzleActive; }
    bool AreAnswersRevealed() const { return m_revealed; }
    XPuzzlePlayerRecord& GetLocalPlayer() { return m_localPlayer; }
    // The local player's puzzle points; this HUD's own record while there is no local player.
    XPlayerPuzzleScores& GetPuzzleScores();
    XTextObject* GetAnswerText(int index) const;
    XTextObject* GetSetupText() const;
    XTextObject* GetNameText() const;
    XTextObjectTimer* GetClock() const;
    int GetMaximumPoints() const { return static_cast<int>(m_maximumPoints.Get()); }
    XInputMechanic* GetMechanic() const { return m_mechanic.Get(); }

protected:
    // Fills the content of the puzzle about to start (texts, correct answer, clock value).
    virtual void PreparePuzzle() = 0;

    XTraitEnum<PUZZLE_MECHANIC> m_mechanicKind;
    XTraitFloat m_startDelay;
    XTraitFloat m_startDelayRepeat;
    XTraitFloat m_endDelay;
    XTraitFloat m_endDelayRepeat;
    XTraitUInt m_puzzlesLongPlay;
    XTraitUInt m_puzzlesShortPlay;
    XTraitUInt m_maximumPoints;
    XTraitString m_musicFlyThrough;
    XTraitString m_musicPuzzle;
    XTraitString m_voIntro;
    XTraitbool m_usesTisa;
    XTraitbool m_secretInput;
    XTraitbool m_playEntireClip;
    XTraitbool m_scriptStartsPuzzle;
    XTraitbool m_scriptRepeatsPuzzle;

    int m_puzzleIndex = 0;
    int m_correctAnswer = 0;   // 1-based; 0 before one is set
    bool m_puzzleActive = false;
    bool m_inputAllowed = false;
    bool m_revealed = false;
    bool m_feedbackRequested = false;
    bool m_tisaRunning = false;
    bool m_bound = false;
    int m_frameCounter = 0;
    int m_barInitialWidth = 0;
    uint32_t m_mediaGroup = 0;   // the resource group "puzzles", 0 when none is open
    XTimer m_startTimer;
    XTimer m_endTimer;
    XPuzzlePlayerRecord m_localPlayer;
    XPlayerPuzzleScores m_ownScores;
    TAutoPtr<XInputMechanic> m_mechanic;

    XObjectHandle m_setup;
    XObjectHandle m_puzzleName;
    XObjectHandle m_movieTitle;
    XObjectHandle m_courtesy;
    XObjectHandle m_clock;
    XObjectHandle m_bar;
    XObjectHandle m_answers[kAnswerCount];

private:
    bool ScriptStartsThisPuzzle() const;
};
