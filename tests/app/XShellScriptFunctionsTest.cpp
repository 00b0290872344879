// The shell's script queries called from Lua: IsSteamHolidaySaleActive, the Steam services'
// promotion test over the game manager and the awards of the engine's profile block, which
// stand for the local player's; IsWideScreen and GetCameraPassMode, the engine's flags.

#include "app/XEngineWin32.h"
#include "app/XShellScriptFunctions.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XAwardMgr.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSteamWorksMgr.h"
#include "objects/XObjectRegistry.h"
#include "script/ScriptFunctionRegistration.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>

namespace {

class ShellScriptFunctions : public testing::Test {
protected:
    ShellScriptFunctions()
        : m_savedEngine(g_pEngine), m_savedSteam(g_pSteamWorksMgr), m_savedGame(g_pGameMgr), m_savedParty(g_pParty)
    {
        m_environment.Set("XDG_DOCUMENTS_DIR", m_folder.Path().c_str());
        RegisterShellScriptFunctions();
        L = luaL_newstate();
        RegisterScriptFunctions(L);
        g_pParty = party.get();
        g_pGameMgr = &game;
    }
    ~ShellScriptFunctions() override
    {
        lua_close(L);
        party.reset();
        g_pParty = m_savedParty;
        g_pGameMgr = m_savedGame;
        g_pSteamWorksMgr = m_savedSteam;
        g_pEngine = m_savedEngine;
    }

    // The query's answer; false also when it pushed no boolean.
    bool Ask()
    {
        if (luaL_dostring(L, "return IsSteamHolidaySaleActive()") != LUA_OK) {
            ADD_FAILURE() << lua_tostring(L, -1);
            return false;
        }
        const bool answer = lua_isboolean(L, -1) && lua_toboolean(L, -1);
        EXPECT_TRUE(lua_isboolean(L, -1));
        lua_settop(L, 0);
        return answer;
    }

    XObjectRegistry::Scope registry;
    std::unique_ptr<XParty> party = std::make_unique<XParty>();
    XGameMgrWin32 game;
    XSteamWorksMgr steam;
    lua_State* L = nullptr;

private:
    TempFolder m_folder;
    ScopedEnvironment m_environment;
    XEngineWin32* m_savedEngine;
    XSteamWorksMgr* m_savedSteam;
    XGameMgrWin32* m_savedGame;
    XParty* m_savedParty;
};

TEST_F(ShellScriptFunctions, TheSaleNeedsTheServicesTheEngineAndALocalPlayer)
{
    XEngineWin32 engine;
    // The engine deletes the published managers it finds at its end (the test's are its own),
    // and the player lives in the engine's object registry.
    struct Unpublish {
        std::unique_ptr<XParty>& party;
        ~Unpublish()
        {
            party.reset();
            g_pParty = nullptr, g_pGameMgr = nullptr, g_pSteamWorksMgr = nullptr, g_pEngine = nullptr;
        }
    } unpublish{party};
    ASSERT_TRUE(steam.Init(true));
    game.SetGameMode(XGameMgr::MODE_MENU);
    game.SetPlayMode(0);

    EXPECT_FALSE(Ask());  // no services published
    g_pSteamWorksMgr = &steam;
    EXPECT_FALSE(Ask());  // no engine
    g_pEngine = &engine;
    EXPECT_FALSE(Ask());  // no local player
    EXPECT_EQ(GetLocalPlayerAwards(), nullptr);

    party->AddPlayer(new XPlayerUser(true));  // the party's child
    ASSERT_EQ(GetLocalPlayerAwards(), &engine.GetMenuHost().GetProfile()->GetAwards());
    EXPECT_TRUE(Ask());

    engine.GetMenuHost().GetProfile()->GetAwards().FindAward(AWARD_ACHV_BRAIN_FREEZE)->AddProgress(1, false);
    EXPECT_FALSE(Ask());
}

TEST_F(ShellScriptFunctions, TheWideScreenFlagAndTheCameraPassModeComeFromTheEngine)
{
    auto ask = [&](const char* chunk) {
        if (luaL_dostring(L, chunk) != LUA_OK) {
            ADD_FAILURE() << lua_tostring(L, -1);
            return std::string();
        }
        std::string answer = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                                                  : std::to_string(int(lua_tonumber(L, -1)));
        lua_settop(L, 0);
        return answer;
    };
    g_pEngine = nullptr;
    EXPECT_EQ(ask("return IsWideScreen()"), "true");
    EXPECT_EQ(ask("return GetCameraPassMode()"), "0");
    XEngineWin32 engine;
    // The engine deletes the published managers it finds at its end (the test's are its own).
    struct Unpublish {
        ~Unpublish() { g_pParty = nullptr, g_pGameMgr = nullptr, g_pSteamWorksMgr = nullptr, g_pEngine = nullptr; }
    } unpublish;
    g_pEngine = &engine;
    engine.SetWideScreen(false);
    EXPECT_EQ(ask("return IsWideScreen()"), "false");
    engine.SetWideScreen(true);
    EXPECT_EQ(ask("return IsWideScreen()"), "true");
    EXPECT_EQ(ask("return GetCameraPassMode()"), "0");
}

}  // namespace

