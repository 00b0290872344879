// The inventory's script functions called from Lua on g_pInventory.

#include "game/items/XInventoryScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "game/items/ItemTestSupport.h"
#include "game/items/XItemPickup.h"
#include "script/ScriptFunctionRegistration.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <string>

using namespace itemtest;

namespace {

// Loads a store holding a Medkit with a maximum of 5 and a pickup named "5", makes it the global
// inventory, and opens a Lua state with the functions registered. The tests drive the functions
// through Run and look at the result through the inventory member.
class InventoryScriptFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterItemClasses();
        RegisterInventoryScriptFunctions();
        XItemPickupGame medkit;
        ASSERT_TRUE(medkit.SetTraitText("Pickup.Count.Max", "5"));
        InventoryBytes bytes;
        // The second pickup is named "5" on purpose. If the Lua number 5 were turned into text it
        // would find this item, so the tests can tell a number argument from a string.
        bytes.Int32(XInventory::kVersion).Int32(2)
            .Record(TypeId::XItemPickupGame, "Medkit", medkit)
            .Record(TypeId::XItemPickup, "5", XItemPickup());
        // The format needs a count for each kind even when it has no items, so the eight sections
        // after the pickups get zeros.
        for (int kind = 1; kind < XItem::KIND_COUNT; ++kind)
            bytes.Int32(0);
        ASSERT_TRUE(LoadBytes(inventory, bytes.Get()));
        // The old global is kept so that TearDown can put it back and later tests don't see this
        // fixture's inventory.
        m_saved = g_pInventory;
        g_pInventory = &inventory;
        state = luaL_newstate();
        RegisterScriptFunctions(state);
    }
    void TearDown() override
    {
        lua_close(state);
        g_pInventory = m_saved;
    }
    // The chunk's results as text: "nothing", a number, or the error.
    std::string Run(const char* chunk)
    {
        // Results are counted from this height, and every path puts the stack back to it, so one
        // call's values can't show up in the next.
        const int top = lua_gettop(state);
        if (luaL_dostring(state, chunk) != LUA_OK) {
            // The message is copied before lua_settop pops it, since Lua may then free the text
            // the pointer refers to.
            std::string error = lua_tostring(state, -1);
            lua_settop(state, top);
            return error;
        }
        std::string out = lua_gettop(state) == top ? "nothing" : "";
        // Values are joined without a separator and nil reads as "nil", so "nothing" means that
        // the chunk returned no value. Chunks must return nil, numbers or strings, because
        // lua_tostring gives null for a boolean or a table.
        for (int i = top + 1; i <= lua_gettop(state); ++i)
            out += lua_isnil(state, i) ? "nil" : lua_tostring(state, i);
        lua_settop(state, top);
        return out;
    }
    // The name must be in the store, as the result of FindItem is used directly.
    int Count(const char* name) { return inventory.FindItem(name)->GetCount(); }

    XInventory inventory;
    lua_State* state = nullptr;

private:
    XInventory* m_saved = nullptr;
};

}  // namespace

// With one "5" held, the string '5' answers 1 while the number 5 answers nothing, although Lua
// itself would convert one to the other. An unknown name and a missing argument also return no
// value rather than 0 or nil.
TEST_F(InventoryScriptFunctions, TheCountIsAnsweredOnlyForANameThatIsAString)
{
    inventory.FindItem("5")->SetCount(1);
    inventory.FindItem("Medkit")->SetCount(2);
    EXPECT_EQ(Run("return IsPickupInInventory('medkit')"), "2");
    EXPECT_EQ(Run("return IsPickupInInventory('5')"), "1");
    EXPECT_EQ(Run("return IsPickupInInventory(5)"), "nothing");
    EXPECT_EQ(Run("return IsPickupInInventory('Nothing')"), "nothing");
    EXPECT_EQ(Run("return IsPickupInInventory()"), "nothing");
}

TEST_F(InventoryScriptFunctions, AddAndRemoveChangeTheHeldCount)
{
    EXPECT_EQ(Run("return AddPickupToInventory('Medkit')"), "nothing");
    EXPECT_EQ(Run("AddPickupToInventory('MEDKIT') AddPickupToInventory('Nothing') AddPickupToInventory(5)"), "nothing");
    // One Medkit comes from the first chunk and one from 'MEDKIT'. The unknown name and the number
    // added nothing and raised no error.
    EXPECT_EQ(Count("Medkit"), 2);
    EXPECT_EQ(Count("5"), 0);
    // Four held items last for the four arguments below, which take one each: 4, 3, 2, 1, 0.
    inventory.FindItem("Medkit")->SetCount(4);
    // Only the boolean true takes the whole count.
    for (const char* second : {"1", "'true'", "false", "nil"}) {
        const std::string chunk = std::string("RemovePickupFromInventory('Medkit', ") + second + ")";
        const int before = Count("Medkit");
        EXPECT_EQ(Run(chunk.c_str()), "nothing");
        EXPECT_EQ(Count("Medkit"), before - 1) << second;
    }
    // The loop left the count at 0, so it is filled again to show that true takes all four at
    // once.
    inventory.FindItem("Medkit")->SetCount(4);
    EXPECT_EQ(Run("RemovePickupFromInventory('Medkit', true)"), "nothing");
    EXPECT_EQ(Count("Medkit"), 0);
    EXPECT_EQ(Run("RemovePickupFromInventory('Nothing', true)"), "nothing");
}

TEST_F(InventoryScriptFunctions, TheFunctionsCarryTheirHelp)
{
    struct Help {
        const char* name;
        const char* arguments;
        const char* text;
    };
    const Help helps[] = {
        {"IsPickupInInventory", "pickup", "Is this pickup in the inventory?"},
        {"AddPickupToInventory", "pickup", "Add a pickup to the inventory."},
        {"RemovePickupFromInventory", "pickup [, bAll = false]", "Remove a pickup from the inventory."},
    };
    for (const Help& help : helps) {
        const ScriptFunctionRegistration* record = ScriptFunctionRegistration::Find(help.name);
        ASSERT_NE(record, nullptr) << help.name;
        EXPECT_STREQ(record->GetArgumentHelp(), help.arguments);
        EXPECT_STREQ(record->GetHelpText(), help.text);
    }
}

// The functions were registered while an inventory existed, so this passes only if they look at
// the global on each call. TearDown restores the saved pointer afterwards.
TEST_F(InventoryScriptFunctions, WithoutAnInventoryNothingHappens)
{
    g_pInventory = nullptr;
    EXPECT_EQ(Run("AddPickupToInventory('Medkit') RemovePickupFromInventory('Medkit') return IsPickupInInventory('Medkit')"),
              "nothing");
}
