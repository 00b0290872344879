/*
 * Gives scripts access to the held count of a named item, and lets them trigger rules on a placed
 * mesh. Each struct pairs a script name with a Body that reads the arguments, acts and returns the
 * number of results or kFailed. The three item functions share NamedPickup, so a missing
 * inventory, a name that is not a string and an unknown name all end alike: nothing changes and no
 * value comes back.
 */
#include "game/items/XInventoryScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "game/items/XInventory.h"
#include "game/items/XItemImpactEffect.h"
#include "game/items/XItemPickup.h"
#include "scene/XPlacedObjectMesh.h"
#include "script/ScriptFunctionRegistration.h"

#include <lua.h>

namespace {

// The item named by argument 1. Only a string names one: Lua would turn a number into a name.
XItemPickup* NamedPickup(XScriptArgs& args)
{
    if (!g_pInventory || lua_type(args.State(), 1) != LUA_TSTRING)
        return nullptr;
    // FindItem goes on to the skill and power-up levels after the pickups, so a level's name works
    // here too.
    return g_pInventory->FindItem(args.String(1));
}

struct IsPickupInInventory {
    static constexpr const char* kName = "IsPickupInInventory";
    static int Body(XScriptArgs& args)
    {
        const XItemPickup* item = NamedPickup(args);
        if (!item)
            return 0;
        // The script gets the count, not a boolean. A known item held 0 times gives 0, which Lua
        // treats as true.
        args.PushInteger(item->GetCount());
        return 1;
    }
};

struct AddPickupToInventory {
    static constexpr const char* kName = "AddPickupToInventory";
    static int Body(XScriptArgs& args)
    {
        if (XItemPickup* item = NamedPickup(args))
            item->AddToInventory(1, GetLocalPlayerObject());
        return 0;
    }
};

struct RemovePickupFromInventory {
    static constexpr const char* kName = "RemovePickupFromInventory";
    static int Body(XScriptArgs& args)
    {
        XItemPickup* item = NamedPickup(args);
        if (!item)
            return 0;
        // Only the boolean true removes the whole count.
        const int n = args.Boolean(2) ? item->GetCount() : 1;
        // With 3 held, true asks for 3 to be removed and any other second argument asks for 1.
        item->RemoveFromInventory(n, GetLocalPlayerObject());
        return 0;
    }
};

struct RunDestructibleRule {
    static constexpr const char* kName = "RunDestructibleRule";
    static int Body(XScriptArgs& args)
    {
        auto* object = static_cast<XPlacedObjectMesh*>(args.Object(1, TypeId::XPlacedObjectMesh));
        // Unlike an unknown item name, which is passed over quietly, a null object makes the call
        // fail.
        if (!object)
            return XScriptArgs::kFailed;
        object->TriggerNamedRules(args.String(2), false);
        return 0;
    }
};

}  // namespace

void RegisterInventoryScriptFunctions()
{
    RegisterScriptFunction<IsPickupInInventory>();
    RegisterScriptFunction<AddPickupToInventory>();
    RegisterScriptFunction<RemovePickupFromInventory>();
    RegisterScriptFunction<RunDestructibleRule>();
}
