/*
 * Makes operations on placed objects callable from scripts. Each struct pairs a script name with a
 * Body that fetches its arguments by position, calls the operation and returns how many results it
 * pushed. The simple ones share the WithName and WithObject templates, which forward to
 * placed_script functions; the others call the object's own methods or push a result. Most report
 * kFailed when their object is missing, but the two functions that compare a pair of objects treat
 * that as an ordinary answer.
 */
#include "app/XPlacedObjectScriptFunctions.h"

#include "scene/XPlacedObjectMesh.h"
#include "scene/XPlacedObjectScriptOps.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

// The type id asked for and the class cast to must name the same type, since static_cast checks
// nothing itself. A caller has to test for null before using the result.
XPlacedObjectMesh* MeshArgument(XScriptArgs& args, int index)
{
    return static_cast<XPlacedObjectMesh*>(args.Object(index, TypeId::XPlacedObjectMesh));
}

// The wider counterpart of MeshArgument, for operations that need no mesh.
XPlacedObject* PlacedArgument(XScriptArgs& args, int index)
{
    return static_cast<XPlacedObject*>(args.Object(index, TypeId::XPlacedObject));
}

// A function of one placed object and an optional name that answers nothing.
template <void (*Operation)(XPlacedObject*, const char*)>
int WithName(XScriptArgs& args)
{
    XPlacedObject* object = PlacedArgument(args, 1);
    if (!object)
        return XScriptArgs::kFailed;
    // The name is passed on untested, so an operation bound here has to cope with a call that gave
    // none.
    Operation(object, args.String(2));
    return 0;
}

template <void (*Operation)(XPlacedObject*)>
int WithObject(XScriptArgs& args)
{
    XPlacedObject* object = PlacedArgument(args, 1);
    if (!object)
        return XScriptArgs::kFailed;
    Operation(object);
    return 0;
}

struct PlayAnimation {
    static constexpr const char* kName = "PlayAnimation";
    static int Body(XScriptArgs& args) { return WithName<placed_script::PlayAnimation>(args); }
};

struct SetPathWaypoints {
    static constexpr const char* kName = "SetPathWaypoints";
    static int Body(XScriptArgs& args) { return WithName<placed_script::SetPathWaypoints>(args); }
};

struct ClearPathWaypoints {
    static constexpr const char* kName = "ClearPathWaypoints";
    static int Body(XScriptArgs& args) { return WithObject<placed_script::ClearPathWaypoints>(args); }
};

struct ForceIdle {
    static constexpr const char* kName = "ForceIdle";
    static int Body(XScriptArgs& args) { return WithObject<placed_script::ForceIdle>(args); }
};

struct MoveToWaypoint {
    static constexpr const char* kName = "MoveToWaypoint";
    static int Body(XScriptArgs& args) { return WithName<placed_script::MoveToWaypoint>(args); }
};

struct SetPositionToFirstWaypoint {
    static constexpr const char* kName = "SetPositionToFirstWaypoint";
    static int Body(XScriptArgs& args) { return WithObject<placed_script::SetPositionToFirstWaypoint>(args); }
};

struct SetWaypoints {
    static constexpr const char* kName = "SetWaypoints";
    static int Body(XScriptArgs& args) { return WithName<placed_script::SetWaypoints>(args); }
};

struct ClearWaypoints {
    static constexpr const char* kName = "ClearWaypoints";
    static int Body(XScriptArgs& args) { return WithObject<placed_script::ClearWaypoints>(args); }
};

// No result when either object is missing.
struct GetDistance {
    static constexpr const char* kName = "GetDistance";
    static int Body(XScriptArgs& args)
    {
        XPlacedObject* first = PlacedArgument(args, 1);
        // The second argument is looked up only when the first was found. Null pointers still go
        // on to placed_script::GetDistance, whose false return becomes an empty result, so the
        // initial 0 is not mistaken for a distance.
        XPlacedObject* second = first ? PlacedArgument(args, 2) : nullptr;
        float distance = 0.0f;
        if (!placed_script::GetDistance(first, second, distance))
            return 0;
        args.PushNumber(distance);
        return 1;
    }
};

struct FindAttachment {
    static constexpr const char* kName = "FindAttachment";
    static int Body(XScriptArgs& args)
    {
        // FindAttachment is called on XPlacedObjectMesh, so the argument is fetched as a mesh and
        // not just as a placed object.
        XPlacedObjectMesh* object = MeshArgument(args, 1);
        if (!object)
            return XScriptArgs::kFailed;
        // One result is returned even when nothing is attached under that name, so the script can
        // test it for nil.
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
        // Argument 2 names the submesh and argument 3 is the visibility, after the object itself
        // in argument 1.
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
        // The && chain stops at the first null, so the method runs only with both meshes. A
        // boolean is pushed in each case, and a script cannot tell a missing object from a blocked
        // view.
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
        // Asks for the actor type where SuspendWaypointFollowing asks for a placed mesh, so
        // MeshArgument does not fit. The cast relies on actor objects being placed meshes.
        auto* object = static_cast<XPlacedObjectMesh*>(args.Object(1, TypeId::XActorObject));
        if (!object)
            return XScriptArgs::kFailed;
        object->ResumeWaypointFollowing();
        return 0;
    }
};

// Starts or stops the object's ride on its spline; nothing without a resolved spline.
struct EnableSpline {
    static constexpr const char* kName = "EnableSpline";
    static int Body(XScriptArgs& args)
    {
        XPlacedObject* object = PlacedArgument(args, 1);
        if (!object)
            return XScriptArgs::kFailed;
        // Having no spline is no failure: the call ends normally without a result, while a missing
        // object gives kFailed.
        if (object->GetFollowedSpline())
            object->SetSplineEnabled(args.Boolean(2), args.Boolean(3));
        return 0;
    }
};

struct SetLightEnvironment {
    static constexpr const char* kName = "SetLightEnvironment";
    static int Body(XScriptArgs& args)
    {
        // Fetched directly because neither helper asks for the lit type, which is the class the
        // cast needs.
        auto* object = static_cast<XPlacedObjectLit*>(args.Object(1, TypeId::XPlacedObjectLit));
        if (!object)
            return XScriptArgs::kFailed;
        object->SetLightEnvironmentByName(args.String(2));
        return 0;
    }
};

}  // namespace

// Defining a struct above does not expose it: a new function also needs its line here before
// scripts can call it.
void RegisterPlacedObjectScriptFunctions()
{
    RegisterScriptFunction<PlayAnimation>();
    RegisterScriptFunction<SetPathWaypoints>();
    RegisterScriptFunction<ClearPathWaypoints>();
    RegisterScriptFunction<ForceIdle>();
    RegisterScriptFunction<MoveToWaypoint>();
    RegisterScriptFunction<SetPositionToFirstWaypoint>();
    RegisterScriptFunction<SetWaypoints>();
    RegisterScriptFunction<ClearWaypoints>();
    RegisterScriptFunction<EnableSpline>();
    RegisterScriptFunction<GetDistance>();
    RegisterScriptFunction<SetLightEnvironment>();
    RegisterScriptFunction<FindAttachment>();
    RegisterScriptFunction<SetSubmeshVisible>();
    RegisterScriptFunction<EnableCollidable>();
    RegisterScriptFunction<CheckLineOfSight>();
    RegisterScriptFunction<SuspendWaypointFollowing>();
    RegisterScriptFunction<ResumeWaypointFollowing>();
}
