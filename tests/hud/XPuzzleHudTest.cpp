// The trivia puzzle HUD over the sample game's questions with a fixed generator: the drawn row
// fills setup, title and answers; the right control posts "Player Correct Answer" and scores
// the clock's value; the reveal tells each answer whether it was right; a control that is no
// answer posts nothing; the next draw takes another question.
#include "HudTestSupport.h"

#include "game/flow/QuestionDatabase.h"
#include "game/flow/SQLDatabase.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudActions.h"
#include "hud/XTextObject.h"
#include "hud/XTriviaHud.h"
#include "input/XControlMgrWin32.h"
#include "platform/input/InputSystemHeadless.h"
#include "resources/XResourceHandlerBase.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>
#include <vector>

using namespace hudtest;

namespace {

uint32_t g_randomState = 7;
uint32_t FixedRandom()
{
    g_randomState = g_randomState * 1103515245u + 12345u;
    return g_randomState >> 8;
}

std::string Utf8(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

class PuzzleHudTest : public ::testing::Test {
protected:
    PuzzleHudTest() : db(&FixedRandom)
    {
        g_randomState = 7;
        EXPECT_TRUE(db.LoadScript(QDV_SAMPLE_SOURCE_DIR "/database/MarquilPuzzles.sql", true, false));
        m_savedDb = g_pQuestionDatabase;
        g_pQuestionDatabase = &db;
        controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(new input::InputSystemHeadless()));
        g_pControlMgr = controls;

        hud = world.AddHud(new XTriviaHud());
        hud->SetName("Trivia");
        EXPECT_TRUE(hud->SetTraitText("Puzzle.Uses TISA", "true"));
        EXPECT_TRUE(hud->SetTraitText("Puzzle.Maximum Points", "500"));
        EXPECT_TRUE(hud->SetTraitText("Puzzle.Num Puzzles (Short Play)", "3"));
        EXPECT_TRUE(hud->SetTraitText("Script.Starts Puzzle", "true"));
        for (const char* name : {"Setup", "PuzzleName"})
            Add(new XTextObject(), name);
        for (int i = 1; i <= 4; ++i) {
            const std::string name = "Answer" + std::to_string(i);
            XMenuObject* answer = Add(new XTextObject(), name.c_str());
            answer->GetLogics().AddTail(TAutoPtr<XHudLogic>(
                MakeLogic(GAME_MODE_SINGLE_PLAYER, {MakeBehavior(HUD_EVENT_EXPLICIT_ANSWER_REVEAL_CORRECT, "right"),
                                                    MakeBehavior(HUD_EVENT_EXPLICIT_ANSWER_REVEAL_INCORRECT, "wrong")})));
        }
        clock = Add(new XTextObjectTimer(), "Timer");
        events = world.AddHud(new TestHud("Events"));
        events->SetActive(true);
        world.gameMgr.SetGameMode(GAME_MODE_SINGLE_PLAYER);
        hud->Activate();
        hud->SetActive(false);
        world.ui.ActivatePuzzleHud(PUZZLE_TYPE_TRIVIA);
        events->SetActive(true);
    }
    ~PuzzleHudTest() override
    {
        g_pQuestionDatabase = m_savedDb;
        g_pControlMgr = nullptr;
        delete controls;
    }
    template <class T>
    T* Add(T* object, const char* name)
    {
        object->SetName(name);
        hud->AddChild(object);
        return object;
    }
    void Frame(int control = 0)
    {
        world.Advance(0.1f);
        if (control)
            controls->SimulateControlPress(control);
        hud->Update();
        controls->GetGlobalState().Clear();
    }
    int Count(int event) const
    {
        int n = 0;
        for (const auto& e : events->events)
            n += e.first == event;
        return n;
    }
    std::string Choice0(const char* id)
    {
        std::unique_ptr<SQLResult> result(db.GetDatabase().Query(
            (std::string("SELECT Choice0 FROM TriviaQuestion1 WHERE ID = '") + id + "'").c_str()));
        return result && result->GetRowCount() == 1 ? result->GetValue(0, 0).GetText() : "";
    }
    // The puzzle starts (as the script's StartPuzzle would) and its behaviours allow input.
    void StartAndAllow()
    {
        world.ui.PostHudEvent(HUD_EVENT_PUZZLE_START, 0);
        hud->SetAllowInput(true);
        XHudActionStartClock start;
        start.SetTraitText("Is TISA Based", "true");
        start.SetTraitText("Time Limit", "10");
        start.Execute(clock);
    }

    InterfaceWorld world;
    QuestionDatabase db;
    XControlMgrWin32* controls = nullptr;
    XTriviaHud* hud = nullptr;
    XTextObjectTimer* clock = nullptr;
    TestHud* events = nullptr;

private:
    QuestionDatabase* m_savedDb = nullptr;
};

}  // namespace

TEST_F(PuzzleHudTest, TheDrawnRowFillsTheAnswersAndTheRightControlScores)
{
    const std::string id = hud->GetQuestionId();
    ASSERT_FALSE(id.empty());
    const int correct = hud->GetCorrectAnswer();
    ASSERT_GE(correct, 1);
    ASSERT_LE(correct, 4);
    // The right answer's text is the record's first choice, after its key's name.
    const std::string rightText = Utf8(hud->GetAnswerText(correct - 1)->GetText());
    const std::string choice = Choice0(id.c_str());
    ASSERT_GE(rightText.size(), choice.size());
    EXPECT_EQ(rightText.substr(rightText.size() - choice.size()), choice) << rightText;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Utf8(hud->GetAnswerText(i)->GetText()).empty()) << i;

    StartAndAllow();
    EXPECT_TRUE(hud->IsPuzzleActive());
    // Controls that are no answer post nothing.
    Frame(5);
    EXPECT_EQ(Count(HUD_EVENT_PLAYER_ANY_ANSWER), 0);
    Frame(correct);
    EXPECT_EQ(Count(HUD_EVENT_PLAYER_ANY_ANSWER), 1);
    EXPECT_EQ(Count(HUD_EVENT_PLAYER_CORRECT_ANSWER), 1);
    EXPECT_EQ(Count(HUD_EVENT_EVERY_PLAYER_ANSWERED), 1);
    const XPuzzlePlayerRecord& player = hud->GetLocalPlayer();
    EXPECT_TRUE(player.answeredCorrectly);
    const XPlayerPuzzleScores& scores = hud->GetPuzzleScores();
    EXPECT_GT(scores.lastPoints, 0);
    EXPECT_LE(scores.lastPoints, 500);
    EXPECT_EQ(scores.firstTotal, scores.lastPoints);
    EXPECT_EQ(scores.secondTotal, scores.lastPoints);
    // The reveal: 19 to the right answer, 20 to the others.
    EXPECT_TRUE(hud->AreAnswersRevealed());
    int right = 0;
    int wrong = 0;
    for (const std::string& run : Log().runs) {
        right += run == "right@Answer" + std::to_string(correct);
        wrong += run.rfind("wrong@Answer", 0) == 0 && run != "wrong@Answer" + std::to_string(correct);
    }
    EXPECT_EQ(right, 1);
    EXPECT_EQ(wrong, 3);
    // A second answer is ignored.
    Frame(correct);
    EXPECT_EQ(Count(HUD_EVENT_PLAYER_ANY_ANSWER), 1);
}

TEST_F(PuzzleHudTest, AWrongAnswerScoresNothingAndTheNextDrawTakesAnotherQuestion)
{
    const std::string first = hud->GetQuestionId();
    StartAndAllow();
    Frame(hud->GetCorrectAnswer() % 4 + 1);
    EXPECT_EQ(Count(HUD_EVENT_PLAYER_INCORRECT_ANSWER), 1);
    EXPECT_EQ(hud->GetPuzzleScores().firstTotal, 0);
    hud->NextPuzzle();
    EXPECT_EQ(hud->GetPuzzleIndex(), 1);
    EXPECT_NE(hud->GetQuestionId(), first);
}

// Two right answers at the file's largest score hold the totals at the int's bound.
TEST_F(PuzzleHudTest, PointsAddedPastAnIntHoldAtItsBound)
{
    XMechanicStandard mechanic(*hud);
    const struct {
        int start, points, total;
    } kCases[] = {
        {0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {std::numeric_limits<int>::max() - 5, 3, std::numeric_limits<int>::max() - 2},
        {std::numeric_limits<int>::min() + 1, -7, std::numeric_limits<int>::min()},
        {100, -40, 60},
    };
    for (const auto& c : kCases) {
        XPuzzlePlayerRecord player;
        XPlayerPuzzleScores& scores = hud->GetPuzzleScores();
        scores.firstTotal = scores.secondTotal = c.start;
        mechanic.AwardPoints(player, c.points);
        EXPECT_EQ(scores.firstTotal, c.total) << c.start << " + " << c.points;
        EXPECT_EQ(scores.secondTotal, c.total) << c.start << " + " << c.points;
        EXPECT_EQ(scores.lastPoints, c.points);
    }
}

namespace {

// Interface textures that load as nothing but the name they were asked for.
class RecordingTextureHandler : public XResourceHandlerBase {
public:
    explicit RecordingTextureHandler(std::vector<std::string>* loads) : m_loads(loads) {}
    void* CreateFromMemory(XFileBuffer&) override { return nullptr; }
    void* LoadFromFile(const char* path, int, const char*, uint32_t*) override
    {
        m_loads->push_back(path ? path : "");
        return new int(0);
    }
    bool Unload(void* resource) override
    {
        delete static_cast<int*>(resource);
        return true;
    }

private:
    std::vector<std::string>* m_loads;
};

}  // namespace

TEST_F(PuzzleHudTest, PreloadedMediaStaysInsideThePuzzlesFolderAndLeavesWithTheContent)
{
    std::vector<std::string> loads;
    XResourceMgr& resources = XResourceMgr::GetInstance();
    resources.SetHandler(RESOURCE_INTERFACE_TEXTURE, new RecordingTextureHandler(&loads));
    TArray<XPuzzleMediaEntry> list;
    XPuzzleMediaEntry entry;
    entry.name = "0";
    for (const char* file : {"poster.dds", "..\\..\\settings.ini", "reel\\frame.dds", "C:\\secret.dds", "\\root.dds",
                             "reel\\..\\..\\out.dds", ""})
        entry.files.Add(XString(file));
    list.Add(entry);
    hud->PreloadMedia(list);
    EXPECT_EQ(loads, (std::vector<std::string>{"puzzles\\poster.dds", "puzzles\\reel\\frame.dds"}));
    ASSERT_NE(hud->GetMediaGroup(), 0u);
    EXPECT_TRUE(resources.GroupHasResources(hud->GetMediaGroup()));
    EXPECT_EQ(resources.GetCurrentGroup(), 0u);   // closed again
    EXPECT_EQ(resources.GetResourceCount(), 2);
    hud->HideContent();
    EXPECT_EQ(hud->GetMediaGroup(), 0u);
    EXPECT_EQ(resources.GetResourceCount(), 0);

    // Only the first puzzle of a sequence loads ahead.
    loads.clear();
    hud->NextPuzzle();
    ASSERT_EQ(hud->GetPuzzleIndex(), 1);
    hud->PreloadMedia(list);
    EXPECT_TRUE(loads.empty());
    resources.Shutdown();
}

// The last puzzle's end after the level ended on its answer: the results made current then
// keep running, and only the puzzle closes; without another screen the main HUD alone stays.
TEST_F(PuzzleHudTest, TheLastPuzzlesEndLeavesAScreenMadeCurrentMeanwhile)
{
    for (const bool resultsShown : {true, false}) {
        SCOPED_TRACE(resultsShown ? "results current" : "nothing else current");
        auto* results = world.AddHud(new TestHud(resultsShown ? "Results" : "Other"));
        world.gameMgr.SetGameState(XGameMgr::STATE_PLAYING);
        world.ui.SetCurrentScreen(hud, false);
        hud->SetActive(true);
        while (hud->GetPuzzleIndex() < 2)
            hud->NextPuzzle();
        // The level ends on the last answer.
        world.gameMgr.SetGameState(XGameMgr::STATE_LEVEL_OVER);
        if (resultsShown)
            world.ui.SetCurrentScreen(results, true);
        else
            results->SetActive(true);
        hud->NextPuzzle();   // the last one
        EXPECT_EQ(hud->GetPuzzleIndex(), 0);
        EXPECT_FALSE(hud->IsActive());
        EXPECT_EQ(results->IsActive(), resultsShown);
    }
}

// The level's end puts the puzzle HUDs away before its results come: an active puzzle HUD goes
// inactive at once (not after its end delay), an ordinary HUD shown beside it stays.
TEST_F(PuzzleHudTest, HidingThePuzzleHudsLeavesTheOtherHudsAsTheyAre)
{
    auto* other = world.AddHud(new TestHud("Other"));
    world.ui.SetCurrentScreen(hud, false);
    hud->SetActive(true);
    other->SetActive(true);
    world.ui.HidePuzzleHuds();
    EXPECT_FALSE(hud->IsActive());
    EXPECT_TRUE(other->IsActive());
    world.ui.HidePuzzleHuds();   // none left: nothing changes
    EXPECT_TRUE(other->IsActive());
}
