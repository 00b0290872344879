#include "app/XActorScriptRegistration.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XActorObject.h"
#include "game/actors/XHumanoid.h"
#include "camera/XCameraGlobal.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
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

struct SetPlayerVisible {
    static constexpr const char* kName = "SetPlayerVisible";
    static int Body(XScriptArgs& args)
    {
        auto* humanoid = static_cast<XHumanoid*>(args.Object(1, TypeId::XHumanoid));
        if (!humanoid)
            return XScriptArgs::kFailed;
        const bool visible = args.Boolean(2);
        for (XPlacedObject* attached : humanoid->GetAttachedObjects())
            attached->SetVisible(visible, true);
        humanoid->SetVisible(visible, true);
        return 0;
    }
};

// The player's camera keeps its eye and looks along the destination's facing.
void AimCameraAlong(XPlayerUser& player, const Mat4& destination)
{
    XCameraGlobal* camera = player.GetPlayerCamera();
    if (!camera)
        return;
    const CAMERA_VIEW& view = camera->GetView();
    float d = (view.at - view.center).Length();
    if (d == 0.0f)
        d = 10.0f;
    Vec3 forward = destination.GetRow(1);
    forward = forward * (1.0f / (forward.Length() + 1.1754944e-38f));
    camera->SetEyeAndLookAt(view.center, view.center - forward * d);
    camera->ResetHeading();
}

struct SetPosition {
    static constexpr const char* kName = "SetPosition";
    static int Body(XScriptArgs& args)
    {
        auto* object = static_cast<XPlacedObject*>(args.Object(1, TypeId::XPlacedObject));
        auto* destination = static_cast<XPlacedObject*>(args.Object(2, TypeId::XPlacedObject));
        if (!object || !destination)
            return XScriptArgs::kFailed;
        const Mat4& target = destination->GetWorldMatrix();
        if (auto* actor = XCast<XActorObject>(object)) {
            actor->PlaceAtPoint(target);
            if (auto* player = dynamic_cast<XPlayerUser*>(actor))
                AimCameraAlong(*player, target);
        } else {
            Mat4 placed = target;
            for (int row = 0; row < 3; ++row) {
                const Vec3 axis = placed.GetRow(row);
                placed.SetRow(row, axis * (1.0f / (axis.Length() + 1.1754944e-38f)));
            }
            object->SetTransformKeepScale(placed);
            object->Teleport(object->GetWorldMatrix());
        }
        if (args.Count() >= 3)
            object->SetTargetWaypoint(-1);
        return 0;
    }
};

struct SetPositionToWaypoint {
    static constexpr const char* kName = "SetPositionToWaypoint";
    static int Body(XScriptArgs& args)
    {
        auto* object = static_cast<XPlacedObject*>(args.Object(1, TypeId::XPlacedObject));
        const char* waypoint = args.Count() >= 2 && args.IsString(2) ? args.String(2) : nullptr;
        if (!object || !waypoint)
            return XScriptArgs::kFailed;
        const char* set = args.Count() == 3 && args.IsString(3) ? args.String(3) : nullptr;
        object->WarpToWaypoint(waypoint, set);
        object->OnTeleport();
        return 0;
    }
};

}  // namespace

void RegisterActorScriptFunctions()
{
    RegisterScriptFunction<Face>();
    RegisterScriptFunction<GetNumPlayers>();
    RegisterScriptFunction<GetNumHumanoids>();
    RegisterScriptFunction<GetPartyHumanoid>();
    RegisterScriptFunction<SetPlayerVisible>();
    RegisterScriptFunction<SetPosition>();
    RegisterScriptFunction<SetPositionToWaypoint>();
}
