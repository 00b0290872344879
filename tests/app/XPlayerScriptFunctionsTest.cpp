// The local player's script functions called from Lua: their help texts, missing and
// non-number arguments, the range their numbers are held to, and what each does.

#include "app/XActorScriptRegistration.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerProfile.h"
#include "game/actors/XPlayerUser.h"
#include "input/XControllerState.h"
#include "objects/XObjectRegistry.h"
#include "script/ScriptFunctionRegistration.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A profile with fixed answers, except that a test can turn vibration off through the field. Its
// control set 3 differs from the 0 answered without a profile, so the two cases can be told apart.
struct VibratingProfile : XPlayerProfile {
    bool vibration = true;
    const char* GetProfileName() const override { return "Tester"; }
    int GetHandPreference() const override { return 0; }
    int GetControlSetId() const override { return 3; }
    uint32_t GetLookSensitivity() const override { return 0; }
    uint32_t GetFieldOfView() const override { return 60; }
    bool IsVibrationOn() const override { return vibration; }
    bool IsScrollOn() const override { return true; }
    bool IsHandSwap() const override { return false; }
    bool StartStep(bool, int) override { return false; }
    bool IsStepComplete() override { return true; }
};

// Puts a party with one player in place of the global party and opens a Lua state holding the
// registered functions.
class PlayerScriptFunctions : public testing::Test {
protected:
    PlayerScriptFunctions() : m_savedParty(g_pParty)
    {
        // Comes before RegisterScriptFunctions, which gives the new state the functions registered
        // by then.
        RegisterActorScriptFunctions();
        L = luaL_newstate();
        RegisterScriptFunctions(L);
        g_pParty = party.get();
        player = new XPlayerUser();
        party->AddPlayer(player);
    }
    // The party is destroyed while g_pParty still points to it, and only then is the previous
    // party put back. Left to the member's own destruction, it would go after the global had
    // changed.
    ~PlayerScriptFunctions() override
    {
        lua_close(L);
        party.reset();
        g_pParty = m_savedParty;
    }

    // Runs 'chunk'; the value it returns as text ("nil" for none).
    std::string Run(const std::string& chunk)
    {
        // A chunk that fails to compile or run is recorded as a test failure and gives "error", so
        // a test need not check for errors itself. The stack is emptied on both paths, so the next
        // call starts clean.
        if (luaL_dostring(L, chunk.c_str()) != LUA_OK) {
            ADD_FAILURE() << chunk << ": " << lua_tostring(L, -1);
            lua_settop(L, 0);
            return "error";
        }
        std::string out = "nil";
        if (lua_gettop(L) > 0) {
            // Only the last result is looked at. Numbers are meant to be whole here: lua_tointeger
            // gives 0 for one with a fraction, so 2.5 would read as "0".
            if (lua_isboolean(L, -1))
                out = lua_toboolean(L, -1) ? "true" : "false";
            else if (lua_isnumber(L, -1))
                out = std::to_string(lua_tointeger(L, -1));
            else if (!lua_isnil(L, -1))
                out = "object";
        }
        lua_settop(L, 0);
        return out;
    }

    // The registry and host are declared before the party, so they are there when it is built and
    // go after it.
    XObjectRegistry::Scope registry;
    NullActorHost host;
    std::unique_ptr<XParty> party = std::make_unique<XParty>();
    XPlayerUser* player = nullptr;
    lua_State* L = nullptr;

private:
    XParty* m_savedParty;
};

}  // namespace

TEST_F(PlayerScriptFunctions, EachIsRegisteredWithItsHelpTexts)
{
    // An empty 'arguments' expects an empty string to be registered, while a null one would expect
    // none at all.
    struct Row {
        const char* name;
        const char* arguments;
        const char* help;
    } rows[] = {
        {"GetHologramLevel", "", "Get the current hologram level."},
        {"HasHologramBattery", "nLevel", "Determine if the player has found a particular hologram battery."},
        {"AddExperiencePoints", "nAmount", "Add experience points to the player."},
        {"AddPointsToScore", "nPoints", "Add points to the player's score."},
        {"ToggleWeaponVisibility", "", "Set the correct gun in the player's hand."},
        {"EnablePlayerControl", "bEnable", "Enable/disable player control."},
        {"GetPlayer", "", "Get the player object"},
        {"SetRumble", "value1, value2", "Set the controller rumble."},
        {"GetControlSet", "", "Get the current control set ID."},
        {"ShouldPlayTutorial", "", "Is the player playing the tutorial?"},
    };
    for (const Row& row : rows) {
        const ScriptFunctionRegistration* record = ScriptFunctionRegistration::Find(row.name);
        // Stops here when the function is missing, since the record is dereferenced below.
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_STREQ(record->GetHelpText(), row.help) << row.name;
        if (row.arguments)
            EXPECT_STREQ(record->GetArgumentHelp(), row.arguments) << row.name;
        else
            EXPECT_EQ(record->GetArgumentHelp(), nullptr) << row.name;
    }
}

TEST_F(PlayerScriptFunctions, AddPointsToScoreTruncatesSaturatesAndCountsOnlyInTheCampaign)
{
    // The fraction is cut toward zero, so 12.9 adds 12 and -12.9 adds -12. Values beyond 32 bits
    // stop at the nearest limit, and a missing argument, a non-number or the NaN of 0/0 adds 0.
    struct Case {
        const char* call;
        int32_t expected;   // category 0 afterwards, from 0
    } cases[] = {
        {"AddPointsToScore(12.9)", 12},
        {"AddPointsToScore(-12.9)", -12},
        {"AddPointsToScore()", 0},
        {"AddPointsToScore('many')", 0},
        {"AddPointsToScore(1e20)", INT32_MAX},
        {"AddPointsToScore(-1e20)", INT32_MIN},
        {"AddPointsToScore(0/0)", 0},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that the expected score counts from 0 and the saturated values
        // do not carry over.
        player->GetMutableStats().Clear();
        EXPECT_EQ(Run(c.call), "nil") << c.call;
        EXPECT_EQ(player->GetStats().scores[0], c.expected) << c.call;
    }
    player->GetMutableStats().Clear();
    // In this game mode the same call leaves the score at 0.
    host.gameMode = 2;
    Run("AddPointsToScore(5)");
    EXPECT_EQ(player->GetStats().scores[0], 0);
}

TEST_F(PlayerScriptFunctions, HologramQueriesReadTheLevelAndTheSevenBatteries)
{
    player->SetHologramLevel(2);
    EXPECT_EQ(Run("return GetHologramLevel()"), "2");
    player->SetHologramFlag(0, true);
    EXPECT_EQ(Run("return HasHologramBattery()"), "true");   // no argument asks slot 0
    EXPECT_EQ(Run("return HasHologramBattery('x')"), "true");
    // 3.7 names a slot other than 0, and only slot 0 has been set.
    EXPECT_EQ(Run("return HasHologramBattery(3.7)"), "false");
    // The slots run from 0 to 6, so 7 is the first one past the end. The numbers of 1e12 do not
    // fit a 32-bit integer and must not wrap round to the slot that is set.
    for (const char* slot : {"7", "-1", "1e12", "-1e12"})
        EXPECT_EQ(Run(std::string("return HasHologramBattery(") + slot + ")"), "false") << slot;
}

TEST_F(PlayerScriptFunctions, ControlTheTutorialTheProfileAndThePlayer)
{
    player->EnableControl(false);
    player->EnableControl(false);
    Run("EnablePlayerControl(true)");
    EXPECT_TRUE(player->IsControlDisabled());   // two disables need two enables
    Run("EnablePlayerControl(true)");
    EXPECT_FALSE(player->IsControlDisabled());
    Run("EnablePlayerControl(1)");   // anything but a boolean disables
    EXPECT_TRUE(player->IsControlDisabled());

    // The tutorial counts as being played until area flag 0 is set.
    EXPECT_EQ(Run("return ShouldPlayTutorial()"), "true");
    player->SetAreaFlag(0, true);
    EXPECT_EQ(Run("return ShouldPlayTutorial()"), "false");
    EXPECT_EQ(Run("return GetPlayer()"), "object");
    // Without a profile the control set is 0.
    EXPECT_EQ(Run("return GetControlSet()"), "0");

    VibratingProfile profile;
    XControllerState state;
    player->SetProfile(&profile);
    player->SetControllerState(&state);
    EXPECT_EQ(Run("return GetControlSet()"), "3");
    // The first value drives the left motor and the second the right. Each is scaled to 65535 and
    // cut: 0.5 gives 32767.5, which becomes 32767.
    Run("SetRumble(1, 0.5)");
    EXPECT_EQ(state.leftMotor, 65535);
    EXPECT_EQ(state.rightMotor, 32767);
    // Missing values count as 0 and stop the motors. The next check relies on this, as it expects
    // the left motor to stay at 0 with vibration off.
    Run("SetRumble()");
    EXPECT_EQ(state.leftMotor, 0);
    profile.vibration = false;
    Run("SetRumble(1, 1)");
    EXPECT_EQ(state.leftMotor, 0);
    // The profile is a local of this test, while the player lives until the fixture is torn down.
    player->SetProfile(nullptr);

    // The fraction is dropped: 2.0005 is much further from 2 than the few rounding steps
    // EXPECT_FLOAT_EQ allows.
    Run("AddExperiencePoints(2.0005)");
    EXPECT_FLOAT_EQ(player->GetExperience(), 2.0f);
    // 1e300 is beyond the range of a float; the total must still not become NaN.
    Run("AddExperiencePoints(1e300)");
    EXPECT_FALSE(std::isnan(player->GetExperience()));
}
