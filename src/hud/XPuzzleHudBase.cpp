/*
 * Runs a puzzle from its start delay to the answer, the reveal and the next puzzle. BeginPuzzle
 * resets the state and starts the start timer unless a script starts this puzzle; the start event
 * then sets m_puzzleActive. From there Update polls input, the mechanic records the answer and the
 * points, and EndQuestion reveals the result. When the end timer expires, NextPuzzle goes on with
 * the sequence or closes it. Answer controls and the stored right answer count from 1, with 0 for
 * none, while answer slots count from 0.
 */
#include "hud/XPuzzleHudBase.h"

#include "audio/XGameSound.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "core/XTrace.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XClockTextObjects.h"
#include "hud/XImageObject.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "input/XControlMgrWin32.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

void Post(int event, int argument = 0)
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(event, argument);
}

}  // namespace

// ---- mechanics ---------------------------------------------------------------------------------

void XInputMechanic::LockIn(XPuzzlePlayerRecord& player, bool buzzerPressed)
{
    // Setting buzzed below makes this a single step per puzzle: later calls stop at this test
    // until BeginPuzzle clears the flag. The time score must also be above 0.
    if (!CanLockIn() || !m_hud.IsPuzzleActive() || m_hud.GetTimeScore() <= 0 || player.buzzed || player.answered)
        return;
    if (!buzzerPressed)
        return;
    Post(HUD_EVENT_BUZZER_PRESS);
    player.buzzed = true;
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PauseHudBehaviors(true);
}

namespace {

// A total held at the int's bounds: the file's largest score twice would wrap past them.
int AddPointsHeld(int total, int points)
{
    int sum = 0;
    if (!__builtin_add_overflow(total, points, &sum))
        return sum;
    // An overflow goes the way of the points' sign, so the sign picks the bound: 2147483600 plus
    // 100 would be 2147483700 and is held at 2147483647.
    return points > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace

void XInputMechanic::AwardPoints(XPuzzlePlayerRecord&, int points)
{
    // The local player is the only one who answers here.
    XPlayerPuzzleScores& scores = m_hud.GetPuzzleScores();
    scores.firstTotal = AddPointsHeld(scores.firstTotal, points);
    scores.secondTotal = AddPointsHeld(scores.secondTotal, points);
    // This holds the last award alone, not a sum; XMechanicStandard does not come here on a wrong
    // answer, which leaves the earlier value.
    scores.lastPoints = points;
}

bool XInputMechanic::HasMorePuzzles() const
{
    return m_hud.HasMorePuzzlesInSequence();
}

void XMechanicStandard::Answer(XPuzzlePlayerRecord& player, int control)
{
    // This runs after an answer too, so pressedAnswer falls back to 0 on the next poll without an
    // answer control. The lasting record is answered and answeredCorrectly.
    if (!IsAnswerControl(control)) {
        player.pressedAnswer = 0;
        return;
    }
    if (player.answered)
        return;
    player.answered = true;
    player.pressedAnswer = control;
    Post(HUD_EVENT_PLAYER_ANY_ANSWER);
    TraceMessage("puzzle %s: answer %d, %s", m_hud.GetName(), control,
                 control == m_hud.GetCorrectAnswer() ? "right" : "wrong");
    if (control == m_hud.GetCorrectAnswer()) {
        Post(HUD_EVENT_PLAYER_CORRECT_ANSWER);
        // The clock is read at the moment of the answer, so the points are its scaled value at
        // that time.
        AwardPoints(player, m_hud.GetTimeScore());
        player.answeredCorrectly = true;
    } else {
        Post(HUD_EVENT_PLAYER_INCORRECT_ANSWER);
        player.answeredCorrectly = false;
    }
}

// ---- the puzzle HUD ----------------------------------------------------------------------------

XPuzzleHudBase::XPuzzleHudBase()
{
    SetTraitDefaults();
}

XPuzzleHudBase::~XPuzzleHudBase() = default;

const XTraitAttributeLink& XPuzzleHudBase::ClassTraits()
{
    using C = XPuzzleHudBase;
    static const TTraitTable traits{XHudObjectMgr::ClassTraits(),
        XEnumTraitAttribute{"Puzzle.Mechanic", &C::m_mechanicKind, PUZZLE_MECHANIC_STANDARD},
        TDefaultTraitAttributes{"Puzzle.Start Delay Time", &C::m_startDelay, 0.0f},
        TDefaultTraitAttributes{"Puzzle.Start Delay Time Repeat", &C::m_startDelayRepeat, 0.0f},
        TDefaultTraitAttributes{"Puzzle.End Delay Time", &C::m_endDelay, 0.0f},
        TDefaultTraitAttributes{"Puzzle.End Delay Time Repeat", &C::m_endDelayRepeat, 0.0f},
        TDefaultTraitAttributes{"Puzzle.Num Puzzles (Long Play)", &C::m_puzzlesLongPlay, 1u},
        TDefaultTraitAttributes{"Puzzle.Num Puzzles (Short Play)", &C::m_puzzlesShortPlay, 1u},
        TDefaultTraitAttributes{"Puzzle.Maximum Points", &C::m_maximumPoints, 0u},
        TDefaultTraitAttributes{"Puzzle.Music Cue (Fly Through)", &C::m_musicFlyThrough, ""},
        TDefaultTraitAttributes{"Puzzle.Music Cue (Puzzle)", &C::m_musicPuzzle, ""},
        TDefaultTraitAttributes{"Puzzle.VO Intro Cue", &C::m_voIntro, ""},
        XboolTraitAttribute{"Puzzle.Uses TISA", &C::m_usesTisa, false},
        XboolTraitAttribute{"Puzzle.Secret Input", &C::m_secretInput, false},
        XboolTraitAttribute{"Puzzle.Play Entire Clip", &C::m_playEntireClip, false},
        XboolTraitAttribute{"Script.Starts Puzzle", &C::m_scriptStartsPuzzle, false},
        XboolTraitAttribute{"Script.Repeats Puzzle", &C::m_scriptRepeatsPuzzle, false},
    };
    return traits.Link();
}

int XPuzzleHudBase::GetPuzzlesPerSequence() const
{
    // The game manager keeps no play length: every sequence is the short play.
    return static_cast<int>(m_puzzlesShortPlay.Get());
}

XTextObject* XPuzzleHudBase::GetAnswerText(int index) const
{
    return index >= 0 && index < kAnswerCount ? m_answers[index].ResolveAs<XTextObject>() : nullptr;
}

XTextObject* XPuzzleHudBase::GetSetupText() const
{
    return m_setup.ResolveAs<XTextObject>();
}

XTextObject* XPuzzleHudBase::GetNameText() const
{
    return m_puzzleName.ResolveAs<XTextObject>();
}

XTextObjectTimer* XPuzzleHudBase::GetClock() const
{
    return m_clock.ResolveAs<XTextObjectTimer>();
}

void XPuzzleHudBase::Activate()
{
    XHudObjectMgr::Activate();
    // The rest runs once. A second pass could take a shrunken bar as its full width and would hide
    // content that a running puzzle shows.
    if (m_bound)
        return;
    m_bound = true;
    if (m_mechanicKind.Get() == PUZZLE_MECHANIC_STANDARD)
        m_mechanic.Reset(new XMechanicStandard(*this));
    auto find = [this](const char* name, int typeId) { return XObjectHandle::Of(FindObject(name, 0, typeId)); };
    m_setup = find("Setup", TypeId::XTextObject);
    m_puzzleName = find("PuzzleName", TypeId::XTextObject);
    m_movieTitle = find("MovieTitle", TypeId::XTextObject);
    m_courtesy = find("Courtesy", TypeId::XTextObject);
    m_clock = find("Timer", TypeId::XTextObjectTimer);
    m_bar = find("Timer_bar", TypeId::XImageObject);
    for (int i = 0; i < GetAnswerCount(); ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "Answer%d", i + 1);
        m_answers[i] = find(name, TypeId::XTextObject);
    }
    // The full width is taken before Update shrinks the bar, since the later widths are scaled
    // from it.
    if (auto* bar = m_bar.ResolveAs<XImageObject>())
        m_barInitialWidth = bar->GetPlacement().width;
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        if (child.Get())
            child->SetVisible(false);
    }
}

bool XPuzzleHudBase::ScriptStartsThisPuzzle() const
{
    // Index 0 is the first puzzle of a sequence; the later ones follow the repeat flag, so a
    // script can start the first and leave the rest to the timer.
    return m_puzzleIndex == 0 ? m_scriptStartsPuzzle.Get() : m_scriptRepeatsPuzzle.Get();
}

void XPuzzleHudBase::BeginPuzzle()
{
    ShowContent();
    m_frameCounter = 0;
    m_puzzleActive = false;
    m_inputAllowed = false;
    m_revealed = false;
    m_feedbackRequested = false;
    m_tisaRunning = false;
    // Update leaves a bar of width 0 alone, so without this reset a bar that ran out would stay
    // empty in the next puzzle.
    if (auto* bar = m_bar.ResolveAs<XImageObject>())
        bar->GetPlacement().width = m_barInitialWidth;
    m_startTimer.Reset();
    m_endTimer.Reset();
    if (!ScriptStartsThisPuzzle())
        m_startTimer.Start();
    m_localPlayer.buzzed = false;
    m_localPlayer.answered = false;
    m_localPlayer.answeredCorrectly = false;
    m_localPlayer.pressedAnswer = 0;
    // No answer has the number 0, so this clears every mark and lets the mouse select again.
    MarkChosenAnswer(0);
    // PreparePuzzle comes after the resets, so they cannot undo what it sets, and the mechanic
    // begins on a prepared puzzle.
    PreparePuzzle();
    if (m_mechanic)
        m_mechanic->Begin();
}

// The event does not touch m_inputAllowed, which BeginPuzzle cleared: PollInput still waits for
// that flag, so the two gates open separately.
void XPuzzleHudBase::HandleHudEvent(int event, int)
{
    // "Puzzle Start" opens the content to answers (the behaviours show it).
    if (event == HUD_EVENT_PUZZLE_START)
        m_puzzleActive = true;
}

void XPuzzleHudBase::Update()
{
    if (!ScriptStartsThisPuzzle() && m_startTimer.IsRunning() &&
        m_startTimer.IsExpired(m_puzzleIndex == 0 ? m_startDelay.Get() : m_startDelayRepeat.Get())) {
        m_startTimer.Reset();
        Post(HUD_EVENT_PUZZLE_START);
    }
    // The pause depends on what follows: the repeat delay between two puzzles, the plain end delay
    // after the last.
    const bool more = m_mechanic ? m_mechanic->HasMorePuzzles() : HasMorePuzzlesInSequence();
    if (m_endTimer.IsRunning() && m_endTimer.IsExpired(more ? m_endDelayRepeat.Get() : m_endDelay.Get())) {
        m_endTimer.Reset();
        NextPuzzle();
    }
    XHudObjectMgr::Update();
    auto* bar = m_bar.ResolveAs<XImageObject>();
    XTextObjectTimer* clock = GetClock();
    // The bar follows the clock: at a full width of 400 and a quarter of the time left it is 100
    // wide. Rounding can reach 0 slightly before the time is up, and the width then stays there
    // until BeginPuzzle.
    if (m_inputAllowed && bar && clock && bar->GetPlacement().width > 0)
        bar->GetPlacement().width =
            static_cast<int32_t>(std::lround(clock->GetFractionRemaining() * static_cast<float>(m_barInitialWidth)));
    if (m_puzzleActive) {
        PollInput(m_localPlayer);
        // The local player is the party's only player here.
        if (!m_revealed && m_localPlayer.answered) {
            Post(HUD_EVENT_EVERY_PLAYER_ANSWERED);
            if (!m_playEntireClip.Get())
                EndQuestion(true);
        }
    }
    ++m_frameCounter;
}

void XPuzzleHudBase::PollInput(XPuzzlePlayerRecord& player)
{
    if (!m_mechanic || !m_inputAllowed)
        return;
    const int control = g_pControlMgr ? g_pControlMgr->GetPressedControl(g_pControlMgr->GetGlobalState()) : 0;
    m_mechanic->LockIn(player, false);
    // The mark is set only on the poll that turned the answer in, because pressedAnswer may be
    // back at 0 on the next one.
    const bool answeredBefore = player.answered;
    m_mechanic->Answer(player, control);
    if (!answeredBefore && player.answered)
        MarkChosenAnswer(player.pressedAnswer);
}

// The chosen answer shows selected whether a key or a click gave it, and the mouse no longer
// moves the mark; a new puzzle frees them again.
void XPuzzleHudBase::MarkChosenAnswer(int control)
{
    for (int i = 0; i < GetAnswerCount(); ++i) {
        if (XTextObject* answer = GetAnswerText(i)) {
            answer->SetMouseSelect(control == 0);
            answer->SetSelected(i + 1 == control);
        }
    }
}

XPlayerPuzzleScores& XPuzzleHudBase::GetPuzzleScores()
{
    XPlayerUser* player = XPlayerUser::Local();
    // Without a local player the HUD's own scores stand in. The caller gets a reference, so
    // AwardPoints writes straight into whichever it is.
    return player ? player->GetPuzzleScores() : m_ownScores;
}

int XPuzzleHudBase::GetTimeScore() const
{
    const XTextObjectTimer* clock = GetClock();
    // The result is 0 without a clock or with TISA off; a right answer then adds no points and
    // LockIn refuses.
    return m_usesTisa.Get() && clock ? clock->GetScaledValue() : 0;
}

void XPuzzleHudBase::SetCorrectAnswer(int index)
{
    // Callers count from 0 and the stored number from 1: index 2 is stored as 3 and matches
    // control 3. An index of -1 stores 0 and marks no answer as right.
    m_correctAnswer = index + 1;
    for (int i = 0; i < GetAnswerCount(); ++i) {
        XTextObject* answer = GetAnswerText(i);
        if (XHudLogicMgr* logics = answer ? answer->GetHudLogicMgr() : nullptr) {
            // Answers are numbered from 1, so that a behaviour exclusive to an order reacts
            // on its own answer only.
            logics->SetOrder(i + 1);
            logics->SetCorrectAnswer(i == index);
        }
    }
}

void XPuzzleHudBase::EndQuestion(bool reveal)
{
    // The reveal happens once per puzzle; a further call reaches only the mechanic's
    // OnEndQuestion.
    if (reveal && !m_revealed) {
        for (int i = 0; i < GetAnswerCount(); ++i) {
            XTextObject* answer = GetAnswerText(i);
            XHudLogicMgr* logics = answer ? answer->GetHudLogicMgr() : nullptr;
            if (!logics)
                continue;
            const bool correct = i + 1 == m_correctAnswer;
            // The right answer shows its reveal; a wrong choice stays marked beside it.
            if (correct)
                answer->SetSelected(false);
            logics->HandleHudEvent(answer,
                                   correct ? HUD_EVENT_EXPLICIT_ANSWER_REVEAL_CORRECT
                                           : HUD_EVENT_EXPLICIT_ANSWER_REVEAL_INCORRECT,
                                   false);
        }
        if (m_mechanic)
            m_mechanic->Reveal();
        m_revealed = true;
        m_puzzleActive = false;
    }
    if (m_mechanic)
        m_mechanic->OnEndQuestion();
}

void XPuzzleHudBase::NextPuzzle()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->ResetHudObjects();
    const bool more = m_mechanic ? m_mechanic->HasMorePuzzles() : HasMorePuzzlesInSequence();
    if (more) {
        ++m_puzzleIndex;
        // The interface restarts a HUD that becomes active; one that stays active begins the
        // next puzzle here.
        const bool wasActive = IsActive();
        if (g_pInterfaceMgr)
            g_pInterfaceMgr->ActivatePuzzleHud(GetPuzzleType());
        // Both tests matter: a HUD that was inactive would otherwise begin twice, and one that did
        // not end up active would begin while closed.
        if (wasActive && IsActive())
            BeginPuzzle();
        return;
    }
    // Back at 0, the next opening counts as a first puzzle again, with the first start delay, the
    // first script flag and its media preloaded.
    m_puzzleIndex = 0;
    if (g_pGameMgr && g_pGameMgr->GetGameState() == XGameMgr::STATE_PLAYING) {
        if (g_pGameSound) {
            g_pGameSound->StopCategory(SOUND_CATEGORY_SFX, false);
            g_pGameSound->StopCategory(SOUND_CATEGORY_UI, false);
        }
    } else if (g_pInterfaceMgr) {
        // A level that ended on the puzzle's answer has made its results current: only the
        // puzzle closes then, so the results keep running.
        XSceneObject* current = g_pInterfaceMgr->GetCurrentScreen();
        if (current && current != this && current != static_cast<XSceneObject*>(g_pMainHud))
            SetActive(false);
        else
            g_pInterfaceMgr->ShowMainHudOnly();
    }
}

void XPuzzleHudBase::FitAnswers()
{
    XTextObject* widest = nullptr;
    unsigned widestWidth = 0;
    for (int i = 0; i < GetAnswerCount(); ++i) {
        XTextObject* answer = GetAnswerText(i);
        if (!answer)
            continue;
        const unsigned width = answer->MeasureText(0);
        // The first answer is taken even at width 0, and a tie keeps the earlier one. For widths
        // 120, 310 and 200 the second sets the font size that the others then take.
        if (!widest || width > widestWidth) {
            widest = answer;
            widestWidth = width;
        }
    }
    if (!widest)
        return;
    for (int i = 0; i < GetAnswerCount(); ++i) {
        XTextObject* answer = GetAnswerText(i);
        if (answer && answer != widest)
            answer->SetCurrentFontSize(widest->GetCurrentFontSize());
    }
}

void XPuzzleHudBase::PreloadMedia(const TArray<XPuzzleMediaEntry>& list)
{
    // Media is loaded once for the whole sequence, at its first puzzle. m_mediaGroup is
    // overwritten below, so HideContent must have released an earlier group before this loads
    // again.
    if (m_puzzleIndex != 0 || list.IsEmpty())
        return;
    XResourceMgr& resources = XResourceMgr::GetInstance();
    // The previous group is put back at the end; otherwise later loads would land in the puzzle
    // group and go when HideContent releases it.
    const uint32_t previous = resources.GetCurrentGroup();
    m_mediaGroup = resources.CreateGroup("puzzles");
    resources.SetCurrentGroup(m_mediaGroup);
    for (const XPuzzleMediaEntry& entry : list) {
        TArray<XString> files;
        for (const XString& file : entry.files) {
            // The names come from data: none may climb out of the puzzles folder.
            if (file.IsEmpty() || !IsContainedName(file.GetText())) {
                TraceMessage("puzzle media \"%s\" is not loaded: it is not a name inside the puzzles folder",
                             file.GetText());
                continue;
            }
            files.Add(file);
        }
        if (resources.IsArchiveMode()) {
            const bool first = entry.name.Compare("0") == 0;
            resources.LoadNamedFromArchive(files, RESOURCE_INTERFACE_TEXTURE,
                                           first ? XResourceMgr::ARCHIVE_SECOND : XResourceMgr::ARCHIVE_CONTENT, nullptr,
                                           entry.name.GetText());
        } else {
            for (const XString& file : files) {
                XString path("puzzles\\");
                path += file;
                resources.LoadResource(RESOURCE_INTERFACE_TEXTURE, path.GetText(), RESOURCE_PATH_INTERFACE_COMMON);
            }
        }
    }
    if (resources.IsArchiveMode())
        resources.PumpPendingGroups();
    resources.SetCurrentGroup(previous);
}

void XPuzzleHudBase::ShowContent()
{
    // The first activation hid the content; a puzzle that begins shows it again, however the
    // HUD was opened (by its puzzle type or by name from a script).
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        if (!child.Get())
            continue;
        // The element is made visible before OnScreenActivate, which is where an
        // XProjectedTextObject creates the texture that StopMedia released.
        child->SetVisible(true);
        if (auto* object = XCast<XMenuObject>(child.Get()))
            object->OnScreenActivate();
    }
}

void XPuzzleHudBase::HideContent()
{
    // Media is stopped and the answer texts are emptied before the group is released, so that the
    // elements let go of its textures first. The visible flags are not changed here.
    for (const TAutoPtr<XSceneObject>& child : GetChildren()) {
        if (auto* object = XCast<XMenuObject>(child.Get()))
            object->StopMedia();
    }
    for (int i = 0; i < GetAnswerCount(); ++i) {
        if (XTextObject* answer = GetAnswerText(i))
            answer->SetText(u"", kTextColorUnset);
    }
    // 0 means no group; setting it back keeps a second call from releasing the same group twice.
    if (m_mediaGroup) {
        XResourceMgr::GetInstance().ReleaseGroup(m_mediaGroup, false);
        m_mediaGroup = 0;
    }
}
