// The sample Dock's own scripts over the interface: the gate's opens the trivia HUD the first
// time the player walks through (nobody else counts), and the Dock's hand-over from the trivia's
// exit ends the level as a campaign level ends (game state 2, the results screen asked for).
#include "HudTestSupport.h"

#include "game/flow/GameFlowTestSupport.h"
#include "game/flow/XGameScriptFunctions.h"
#include "hud/XHudScriptFunctions.h"
#include "hud/XInterfaceGameLink.h"
#include "hud/XTriviaHud.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/ScriptTestWorld.h"
#include "script/XScriptArgs.h"
#include "script/XCoreScriptFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

using namespace hudtest;

namespace {

std::string SampleScript(const char* name)
{
    std::ifstream in(std::string(QDV_SAMPLE_SOURCE_DIR "/scene/Harbor/Dock/Scripts/") + name);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The player's experience lives above this layer: the grant is only counted here.
struct CountedExperience {
    static constexpr const char* kName = "AddExperiencePoints";
    static inline double granted = 0.0;
    static int Body(XScriptArgs& args)
    {
        granted += args.Count() >= 1 ? args.Number(1) : 0.0;
        return 0;
    }
};

class SampleDockScripts : public ::testing::Test {
protected:
    SampleDockScripts()
    {
        RegisterCoreScriptFunctions();
        RegisterHudScriptFunctions();
        RegisterGameScriptFunctions();
        RegisterScriptFunction<CountedExperience>();
        CountedExperience::granted = 0.0;
        trivia = world.AddHud(new XTriviaHud());
        trivia->SetName("DockTrivia");
        trivia->Activate();
        world.ui.ShowMainHudOnly();
        world.gameMgr.SetGameMode(XGameMgr::MODE_SINGLE);
        world.gameMgr.CreateRules();
        world.gameMgr.SetHudLink(&link);
        world.gameMgr.SetFlowHost(&flow);
        world.gameMgr.SetGameState(XGameMgr::STATE_PLAYING);
        const std::string gate = SampleScript("Gate.lua");
        const std::string dock = SampleScript("Dock.lua");
        EXPECT_FALSE(gate.empty());
        EXPECT_FALSE(dock.empty());
        scripts.emplace();
        scripts->SetScripts({{"Gate", gate}, {"Dock", dock}});
        gateObject = scripts->Object("Gate");
        dockObject = scripts->Object("Dock");
        walker = scripts->Object("Walker");
        player = scripts->Object("Player");
    }
    ~SampleDockScripts() override
    {
        scripts.reset();
        world.gameMgr.SetHudLink(nullptr);
        world.gameMgr.SetFlowHost(nullptr);
    }

    InterfaceWorld world;
    // Made once the scene's HUD is in: its object registry then holds only the script objects.
    std::optional<scripttest::World> scripts;
    XInterfaceGameLink link{&world.ui};
    RecordingFlowHost flow;
    XTriviaHud* trivia = nullptr;
    XSceneObject* gateObject = nullptr;
    XSceneObject* dockObject = nullptr;
    XSceneObject* walker = nullptr;
    XSceneObject* player = nullptr;
};

}  // namespace

TEST_F(SampleDockScripts, ThePlayerCrossingTheGateOpensTheTriviaOnce)
{
    ASSERT_FALSE(trivia->IsActive());
    XScript& gate = scripttest::World::ScriptOf(gateObject);
    ASSERT_TRUE(gate.CallHandlerWithObject("handleTriggerEnter", walker));
    EXPECT_FALSE(trivia->IsActive()) << scripts->Log();
    ASSERT_TRUE(gate.CallHandlerWithObject("handleTriggerEnter", player));
    EXPECT_TRUE(trivia->IsActive()) << scripts->Log();
    EXPECT_TRUE(trivia->IsDisplayed());
    EXPECT_NE(scripts->Log().find("gate crossed by Player"), std::string::npos);

    // Walking back through it asks nothing again.
    world.ui.ShowHudByName("DockTrivia", false);
    ASSERT_TRUE(gate.CallHandlerWithObject("handleTriggerEnter", player));
    EXPECT_FALSE(trivia->IsActive());
}

TEST_F(SampleDockScripts, TheTriviasHandOverEndsTheLevel)
{
    XScript& dock = scripttest::World::ScriptOf(dockObject);
    ASSERT_TRUE(dock.CallHandler("handleTriviaDone"));
    EXPECT_EQ(world.gameMgr.GetGameState(), XGameMgr::STATE_LEVEL_OVER) << scripts->Log();
    EXPECT_NE(scripts->Log().find("screen ResultsHud requested"), std::string::npos) << scripts->Log();
    // The area's own reward, granted once by EndLevel; the script adds none of its own.
    EXPECT_EQ(std::count(flow.calls.begin(), flow.calls.end(), "area experience"), 1) << scripts->Log();
    EXPECT_EQ(CountedExperience::granted, 0.0);
}

// A level the rules won has had its reward: the script's EndLevel grants it no second time.
TEST_F(SampleDockScripts, EndLevelAfterTheRulesSuccessGrantsNoSecondReward)
{
    world.gameMgr.SetAreaExperienceGranted(true);
    XScript& dock = scripttest::World::ScriptOf(dockObject);
    ASSERT_TRUE(dock.CallHandler("handleTriviaDone"));
    EXPECT_EQ(world.gameMgr.GetGameState(), XGameMgr::STATE_LEVEL_OVER) << scripts->Log();
    EXPECT_EQ(std::count(flow.calls.begin(), flow.calls.end(), "area experience"), 0);
}
