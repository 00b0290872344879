// The trivia the Dock's gate opens, loaded from the sample scene and run with fixed steps over
// the sample's questions drawn with seed 7: shown by name (as the gate's script shows it) it
// draws its question, each answer's own entrance starts with the puzzle, the right answer's
// control scores the clock's value, the reveal tells each answer whether it was right, and the
// exit that hands over to the Dock's script is posted (the puzzle HUD then moves on after its
// end delay).

#include "SampleWorld.h"

#include "core/XRandom.h"
#include "game/flow/QuestionDatabase.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudLogic.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XTextObject.h"
#include "hud/XTriviaHud.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectRegistry.h"
#include "platform/input/InputSystemHeadless.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

struct TriviaWorld {
    TriviaWorld()
    {
        SeedSharedRandomGenerators(7);
        g_pGameMgr = &gameMgr;
        g_pInterfaceMgr = &ui;
        ui.SetScene(&world.Scene());
        questions.LoadScript(QDV_SAMPLE_SOURCE_DIR "/database/MarquilPuzzles.sql", true, false);
        g_pQuestionDatabase = &questions;
        controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(new input::InputSystemHeadless()));
        g_pControlMgr = controls;
        gameMgr.SetGameMode(GAME_MODE_SINGLE_PLAYER);
    }
    ~TriviaWorld()
    {
        g_pControlMgr = nullptr;
        delete controls;
        g_pQuestionDatabase = nullptr;
        g_pInterfaceMgr = nullptr;
        g_pGameMgr = nullptr;
    }
    void Frame(int control = 0)
    {
        if (control)
            controls->SimulateControlPress(control);
        world.Step(1);
        controls->GetGlobalState().Clear();
    }
    XObjectRegistry::Scope registry;
    SampleWorld world;
    XGameMgrWin32 gameMgr;
    XInterfaceMgr ui;
    QuestionDatabase questions;
    XControlMgrWin32* controls = nullptr;
};

}  // namespace

TEST(SampleTrivia, TheGatesTriviaAsksScoresRevealsAndExits)
{
    TriviaWorld run;
    ASSERT_TRUE(run.world.loaded);
    // The level start shows only the main HUD: the trivia waits, inactive, for the gate.
    run.ui.ShowMainHudOnly();
    auto* trivia = XCast<XTriviaHud>(run.world.Scene().GetHudScreens().FindObject("DockTrivia", 0, TypeId::XTriviaHud));
    ASSERT_NE(trivia, nullptr);
    EXPECT_FALSE(trivia->IsActive());
    EXPECT_STREQ(trivia->GetQuestionId(), "");
    // The player walks a while before the gate (a timer started at game time 0 counts as
    // never started).
    for (int i = 0; i < 30; ++i)
        run.Frame();

    ASSERT_EQ(run.ui.ShowHudByName("DockTrivia", true), trivia);
    EXPECT_TRUE(trivia->IsActive());
    // Seed 7 draws the question on effects artists, its four choices in this order, each led by
    // the key of its control (this world's keyboard binds no action to X or Y).
    EXPECT_STREQ(trivia->GetQuestionId(), "TQ1_002");
    const char* const order[4] = {"RETURN: Rick Baker", "BKSP: Ray Harryhausen", "Stan Winston", "Walt Disney"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Narrow(trivia->GetAnswerText(i)->GetText()), order[i]) << i;
    ASSERT_EQ(trivia->GetCorrectAnswer(), 2);
    EXPECT_EQ(Narrow(trivia->GetSetupText()->GetText()), "Movie trivia");
    EXPECT_EQ(Narrow(trivia->GetNameText()->GetText()).rfind("Which effects artist", 0), 0u);
    const uint32_t before = trivia->GetAnswerText(0)->GetColor();

    // The start delay posts "Puzzle Start": the clock's behaviour allows input and starts the
    // points counting down from 500 over ten seconds.
    run.Frame();
    EXPECT_FALSE(trivia->IsPuzzleActive());
    int frames = 1;
    while (!trivia->IsPuzzleActive() && frames < 30) {
        run.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 16);   // 0.5 s of 1/30 s steps
    // The answers are numbered 1 to 4, and each one's entrance is the one of its own number:
    // of the four it carries, only that one was started by "Puzzle Start".
    for (int i = 0; i < 4; ++i) {
        XHudLogicMgr* logics = trivia->GetAnswerText(i)->GetHudLogicMgr();
        ASSERT_NE(logics, nullptr);
        EXPECT_EQ(logics->GetOrder(), i + 1);
        ASSERT_NE(logics->GetCurrentLogic(), nullptr);
        for (const TAutoPtr<XHudBehavior>& behavior : logics->GetCurrentLogic()->GetBehaviors()) {
            const std::string label = behavior->GetLabel();
            if (label.rfind("Enter ", 0) == 0) {
                EXPECT_EQ(behavior->GetDelayTimer().IsRunning(), label == "Enter " + std::to_string(i + 1))
                    << i << ' ' << label;
            }
        }
    }
    ASSERT_TRUE(trivia->IsInputAllowed());
    run.Frame();
    run.Frame();
    const int expected = trivia->GetTimeScore();
    EXPECT_GT(expected, 0);
    EXPECT_LE(expected, 500);

    // B answers the second choice, the right one, on the next frame.
    EXPECT_FALSE(trivia->GetEndTimer().IsRunning());
    run.Frame(XGAMEPAD_CONTROL_B);
    const XPuzzlePlayerRecord& player = trivia->GetLocalPlayer();
    EXPECT_TRUE(player.answered);
    EXPECT_TRUE(player.answeredCorrectly);
    const XPlayerPuzzleScores& scores = trivia->GetPuzzleScores();
    EXPECT_GT(scores.lastPoints, 0);
    EXPECT_LE(scores.lastPoints, expected);
    EXPECT_EQ(scores.firstTotal, scores.lastPoints);
    // The reveal turned the right answer green and the three others grey; none is left marked
    // (the right one, chosen, shows its green).
    EXPECT_TRUE(trivia->AreAnswersRevealed());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(trivia->GetAnswerText(i)->IsSelected()) << i;
    const uint32_t right = trivia->GetAnswerText(1)->GetColor();
    EXPECT_NE(right, before);
    for (int i : {0, 2, 3}) {
        EXPECT_NE(trivia->GetAnswerText(i)->GetColor(), right) << i;
        EXPECT_EQ(trivia->GetAnswerText(i)->GetColor(), trivia->GetAnswerText(0)->GetColor()) << i;
    }
    // "Every Player Answered" ran the exit: the question timer runs towards the end delay.
    EXPECT_TRUE(trivia->GetEndTimer().IsRunning());
    for (int i = 0; i < 31; ++i)
        run.Frame();
    EXPECT_FALSE(trivia->GetEndTimer().IsRunning());
    EXPECT_EQ(trivia->GetPuzzleIndex(), 0);

    // Opened again, it draws another question.
    run.ui.ShowHudByName("DockTrivia", false);
    run.ui.ShowHudByName("DockTrivia", true);
    EXPECT_STRNE(trivia->GetQuestionId(), "");
    EXPECT_STRNE(trivia->GetQuestionId(), "TQ1_002");

    // A wrong answer by key is marked as a click's is: it alone shows selected, the mouse
    // hovering elsewhere does not move the mark, and it stays marked beside the revealed one.
    for (int i = 0; i < 40 && !trivia->IsPuzzleActive(); ++i)
        run.Frame();
    ASSERT_TRUE(trivia->IsPuzzleActive());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(trivia->GetAnswerText(i)->IsSelected()) << "before the answer: " << i;
    const int wrong = trivia->GetCorrectAnswer() % 4 + 1;
    run.Frame(wrong);
    for (int i = 0; i < 4; ++i) {
        trivia->GetAnswerText(i)->IsMouseOver(false);   // where the hover would mark it
        EXPECT_EQ(trivia->GetAnswerText(i)->IsSelected(), i + 1 == wrong) << i;
    }
}
