#include "app/XPlacedObjectScriptFunctions.h"

#include "scene/XPlacedObjectMesh.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

XPlacedObjectMesh* MeshArgument(XScriptArgs& args, int index)
{
    return static_cast<XPlacedObjectMesh*>(args.Object(index, TypeId::XPlacedObjectMesh));
}

struct FindAttachment {
    static constexpr const char* kName = "FindAttachment";
    static int Body(XScriptArgs& args)
    {
        XPlacedObjectMesh* object = MeshArgument(args, 1);
        if (!object)
            return XScriptArgs::kFailed;
        args.PushObject(object->FindAttachment(args.String(2)));
        return 1;
    }
};

struct SetSubmeshVisible {
    static constexpr const char* kName = "SetSubmeshVisible";
    static int Body(XScriptArgs& args)
    {
        XPlacedObjectMesh* object = MeshArgument(args, 1);
        if (!object)
            return XScriptArgs::kFailed;
        object->SetSubmeshVisible(args.String(2), args.Boolean(3));
        return 0;
    }
};

struct EnableCollidable {
    static constexpr const char* kName = "EnableCollidable";
    static int Body(XScriptArgs& args)
    {
        XPlacedObjectMesh* object = MeshArgument(args, 1);
        if (!object)
            return XScriptArgs::kFailed;
        object->EnableCollidable(args.Boolean(2));
        return 0;
    }
};

struct CheckLineOfSight {
    static constexpr const char* kName = "CheckLineOfSight";
    static int Body(XScriptArgs& args)
    {
        XPlacedObjectMesh* first = MeshArgument(args, 1);
        XPlacedObjectMesh* second = first ? MeshArgument(args, 2) : nullptr;
        args.PushBoolean(first && second && first->CheckLineOfSight(second));
        return 1;
    }
};

struct SuspendWaypointFollowing {
    static constexpr const char* kName = "SuspendWaypointFollowing";
    static int Body(XScriptArgs& args)
    {
        XPlacedObjectMesh* object = MeshArgument(args, 1);
        if (!object)
            return XScriptArgs::kFailed;
        object->SuspendWaypointFollowing();
        return 0;
    }
};

struct ResumeWaypointFollowing {
    static constexpr const char* kName = "ResumeWaypointFollowing";
    static int Body(XScriptArgs& args)
    {
        auto* object = static_cast<XPlacedObjectMesh*>(args.Object(1, TypeId::XActorObject));
        if (!object)
            return XScriptArgs::kFailed;
        object->ResumeWaypointFollowing();
        return 0;
    }
};

struct SetLightEnvironment {
    static constexpr const char* kName = "SetLightEnvironment";
    static int Body(XScriptArgs& args)
    {
        auto* object = static_cast<XPlacedObjectLit*>(args.Object(1, TypeId::XPlacedObjectLit));
        if (!object)
            return XScriptArgs::kFailed;
        object->SetLightEnvironmentByName(args.String(2));
        return 0;
    }
};

}  // namespace

void RegisterPlacedObjectScriptFunctions()
{
    RegisterScriptFunction<SetLightEnvironment>();
    RegisterScriptFunction<FindAttachment>();
    RegisterScriptFunction<SetSubmeshVisible>();
    RegisterScriptFunction<EnableCollidable>();
    RegisterScriptFunction<CheckLineOfSight>();
    RegisterScriptFunction<SuspendWaypointFollowing>();
    RegisterScriptFunction<ResumeWaypointFollowing>();
}
