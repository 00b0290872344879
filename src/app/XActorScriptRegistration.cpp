#include "app/XActorScriptRegistration.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XActorObject.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

namespace {

struct Face {
    static constexpr const char* kName = "Face";
    static int Body(XScriptArgs& args)
    {
        auto* actor = static_cast<XActorObject*>(args.Object(1, TypeId::XActorObject));
        if (!actor)
            return XScriptArgs::kFailed;
        auto* other = static_cast<XPlacedObject*>(args.Object(2, TypeId::XPlacedObject));
        if (!other)
            return XScriptArgs::kFailed;
        const bool flat = args.Count() < 3 || (args.IsBoolean(3) && args.Boolean(3));
        actor->FaceTowards(other->GetPosition(), flat);
        actor->OnTeleport();
        return 0;
    }
};

struct GetNumPlayers {
    static constexpr const char* kName = "GetNumPlayers";
    static int Body(XScriptArgs& args)
    {
        args.PushNumber(g_pParty ? g_pParty->GetPlayers().GetCount() : 0);
        return 1;
    }
};

struct GetNumHumanoids {
    static constexpr const char* kName = "GetNumHumanoids";
    static int Body(XScriptArgs& args)
    {
        args.PushNumber(g_pParty ? g_pParty->GetHumanoids().GetCount() : 0);
        return 1;
    }
};

struct GetPartyHumanoid {
    static constexpr const char* kName = "GetPartyHumanoid";
    static int Body(XScriptArgs& args)
    {
        const char* name = args.Count() >= 1 && args.IsString(1) ? args.String(1) : nullptr;
        XHumanoid* humanoid = g_pParty && name ? g_pParty->FindHumanoid(name) : nullptr;
        if (!humanoid)
            return 0;
        args.PushObject(humanoid);
        return 1;
    }
};

}  // namespace

void RegisterActorScriptFunctions()
{
    RegisterScriptFunction<Face>();
    RegisterScriptFunction<GetNumPlayers>();
    RegisterScriptFunction<GetNumHumanoids>();
    RegisterScriptFunction<GetPartyHumanoid>();
}
