#pragma once
// XHudObjectMgr, the concrete HUD manager: one in-game screen layer of 2D elements and 3D HUD
// objects loaded from its own object file. On top of the base's behaviour queue it holds the
// HUD's projections for its 3D objects (an orthographic one over the back buffer and a
// perspective one of its own field of view) with a fixed view, the two fade text lines
// ("Fade_Text", "Tut_Text"), the boxes of the dialog, the visibility store of its HUD objects
// and the puzzle kind it serves.
//
// The boxes are found by name when the HUD activates and are drawn only by the fade texts and
// the dialog; each may be missing, and what needs a missing one does nothing. Texts from data
// used as formats take only "%s" (and "%%"): any other conversion prints as it stands.
// Game thread only.

#include "core/TAutoPtr.h"
#include "core/TList.h"
#include "core/XMatrix.h"
#include "core/XString.h"
#include "core/XTimer.h"
#include "hud/XInterfaceScreens.h"
#include "objects/TTrait.h"
#include "hud/XHudObjectMgrBase.h"
#include "objects/XTraitEnums.h"

class XFadeTextObject;
class XScript;
class XTextObject;

// One line of the dialog queue: who speaks (by handle), the "Dialogs" id or a text of its own,
// whether it ends the dialog, and for a question the script that waits for its answer (by its
// owner's handle) with the ids of the two answers.
struct XDialogEntry {
    XObjectHandle speaker;
    XString stringId;
    // The line's own text (PlayDialogString, PlayDialogControlString); null: the id's entry.
    TAutoPtr<XWString> ownText;
    bool endsDialog = false;
    bool question = false;
    XObjectHandle script;
    XString positiveId;
    XString negativeId;
};

// 'format' with each "%s" replaced by the next of 'args' (while there are any) and "%%" by
// "%"; every other conversion, and a "%s" past the arguments, is copied as it stands. At most
// 'maxChars' characters are kept.
XWString FormatStringArgs(const char16_t* format, const char16_t* const* args, int count, int maxChars);

class XHudObjectMgr : public XHudObjectMgrBase, public XInterfaceDialogHud {
    QDV_DECLARE_TYPE(XHudObjectMgr, TypeId::XHudObjectMgr)

public:
    static constexpr float kDefaultFieldOfView = 1.3962634f;   // 80 degrees

    XHudObjectMgr();
    ~XHudObjectMgr() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetPuzzleType() const override { return m_puzzleType.Get(); }
    void SetPuzzleType(int type) { m_puzzleType = static_cast<PUZZLE_TYPE>(type); }

    // the frame
    // The children, then the boxes found and hidden, then the HUD's script.
    void Activate() override;
    // Dialog input, the children, the dialog queue, then the behaviour queue.
    void Update() override;

    // projections
    // The perspective projection for the horizontal angle (radians) on the display's aspect.
    void SetFieldOfView(float horizontal);
    // The vertical angle of a horizontal one on an aspect ratio.
    static float VerticalFieldOfView(float horizontal, float aspect);
    const Mat4& GetViewMatrix() const { return m_view; }
    const Mat4& GetOrthographicProjection() const { return m_orthographic; }
    const Mat4& GetPerspectiveProjection() const { return m_perspective; }
    float GetVerticalFieldOfView() const { return m_verticalFov; }

    // fade texts
    void PlayFadeText(const char* id, float displayTime, float fadeTime, const char* argumentId,
                      bool alternative) override;
    void PlayFadeTextString(const char16_t* text, float displayTime, float fadeTime, bool alternative);
    void RenderFadeTexts() override;

    // The HUD objects' visibility: stored (each shows its fly-mode visibility) or given back.
    void SyncHudObjectVisibility(bool store);

    // the dialog box
    // The HUD owns the line from the call on.
    void QueueDialogLine(XDialogEntry* line);
    void UpdateDialogInput();
    void UpdateDialogQueue();
    void ShowNextDialogLine();
    void SetDialogMode(bool on);
    void EndDialog();
    void AdvanceDialog();
    // The pause's and the cinema skip's cancel: waiting scripts abandon their wait, the dialog
    // ends, the queue empties and the player's cinema skip runs.
    void CancelDialog() override;
    // The script's CancelDialog: the queue empties and no line shows; dialog mode, the waiting
    // scripts and the player's control stay, and the next line queued is shown.
    void ClearDialogQueue()
    {
        m_dialogQueue.RemoveAll();
        m_lineShowing = false;
    }
    bool HasDialogLines() const override { return !m_dialogQueue.IsEmpty(); }
    bool IsDialogShown() const;
    bool RenderDialog() override;
    // Stores the script while lines are queued; false otherwise.
    bool AddWaitingScript(XScript* script);
    void RemoveWaitingScript(XScript* script);
    // The waiting scripts whose owners still exist.
    int GetWaitingCount() const;
    int GetDialogLineCount() const { return m_dialogQueue.GetCount(); }
    const XDialogEntry* GetHeadLine() const;
    bool IsDialogMode() const { return m_dialogMode; }
    bool IsLineShowing() const { return m_lineShowing; }
    int GetLastAnswer() const { return m_lastAnswer; }
    // The text a line shows: its own, or its id's in the "Dialogs" table; null when missing.
    static const char16_t* LineText(const XDialogEntry& line);

    // the boxes found at activation
    XTextObject* GetDialogText() const;
    XTextObject* GetContinueText() const;
    XTextObject* GetSkipText() const;
    XFadeTextObject* GetFadeText(bool alternative) const;

protected:
    void BindBoxes();

    // A child anywhere below this HUD by name, that child as a text, and showing or hiding it;
    // a missing child gives null and is shown or hidden not at all.
    XSceneObject* Child(const char* name) const;
    XTextObject* Text(const char* name) const;
    void Show(const char* name, bool visible) const;

    XTraitEnum<PUZZLE_TYPE> m_puzzleType;

    Mat4 m_view;
    Mat4 m_orthographic;
    Mat4 m_perspective;
    float m_verticalFov = 0.0f;

    // The current camera is in cinema mode and its transition has not finished.
    static bool InCinemaTransition();

    TList<TAutoPtr<XDialogEntry>> m_dialogQueue;
    // The owners of the waiting scripts: a script destroyed with its owner leaves the list.
    TList<XObjectHandle> m_waitingScripts;
    bool m_lineEndsDialog = false;
    bool m_lineShowing = false;
    bool m_dialogMode = false;
    int m_lastAnswer = -1;
    XTimer m_dialogOpenTimer;

    XObjectHandle m_dialogText;
    XObjectHandle m_continueText;
    XObjectHandle m_skipText;
    XObjectHandle m_fadeText;
    XObjectHandle m_tutText;
};
