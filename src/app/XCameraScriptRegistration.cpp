/*
 * Binds the camera script functions to the operations in CameraScript. A Body turns script
 * arguments into XScriptArg values with Arg, while WithManager and WithCamera find the manager and
 * the camera, run the operation and settle the return value. Argument kinds are not checked here
 * beyond the object in argument 1: they are passed on, in places with the argument count, for the
 * operation to judge. ShakeCamera, GetActiveCamera and FindClosestReachableWaypoint do without
 * these two helpers because they need no manager or can answer without one.
 */
#include "app/XCameraScriptRegistration.h"

#include "camera/XCamera.h"
#include "camera/XCameraMgr.h"
#include "camera/XCameraScriptFunctions.h"
#include "core/XGlobalManagers.h"
#include "scene/XWaypointsSimple.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"

namespace {

// Argument 'index' (1-based) as the camera operations read it.
XScriptArg Arg(const XScriptArgs& args, int index)
{
    // A missing argument gives a default XScriptArg, whereas one that is present but neither
    // boolean, number nor string ends at Other below.
    if (index > args.Count())
        return XScriptArg();
    if (args.IsBoolean(index))
        return XScriptArg::Boolean(args.Boolean(index));
    // Tested before the string case, so a value that passes both tests is read as a number. The
    // cast to float rounds large whole numbers: 16777217 becomes 16777216.
    if (args.IsNumber(index))
        return XScriptArg::Number(static_cast<float>(args.Number(index)));
    if (args.IsString(index))
        return XScriptArg::String(args.String(index));
    return XScriptArg::Other();
}

// The camera of argument 1, or null with the failure set.
XCamera* CameraArg(XScriptArgs& args) { return static_cast<XCamera*>(args.Object(1, TypeId::XCamera)); }

// Runs 'op' on the camera manager; the call fails without one.
template <class Op>
int WithManager(XScriptArgs& args, Op op)
{
    // The operation is not run, and the result of Fail becomes the result of the script call.
    if (!g_pCameraMgr)
        return args.Fail("no camera manager");
    // Whatever the operation returns is dropped; the 0 below tells the script that there are no
    // results. An operation with a result must push it itself, as GetActiveCamera does.
    op(*g_pCameraMgr);
    return 0;
}

// Runs 'op' on the manager and the camera of argument 1; the call fails without either.
template <class Op>
int WithCamera(XScriptArgs& args, Op op)
{
    // Looked up before the manager is tested, so when both are missing the call ends with the
    // camera's failure.
    XCamera* camera = CameraArg(args);
    if (!camera)
        return XScriptArgs::kFailed;
    // Capturing by reference is sound because WithManager runs the lambda before it returns. The
    // camera is known not to be null by now.
    return WithManager(args, [&](XCameraMgr& mgr) { op(mgr, *camera); });
}

struct SetCamera {
    static constexpr const char* kName = "SetCamera";
    static int Body(XScriptArgs& args)
    {
        return WithCamera(args, [&](XCameraMgr& mgr, XCamera& camera) { CameraScript::SetCamera(mgr, camera, Arg(args, 2)); });
    }
};

struct SetMainCamera {
    static constexpr const char* kName = "SetMainCamera";
    // The operation itself is passed as 'op', since the manager is all it takes; arguments from
    // the script are ignored.
    static int Body(XScriptArgs& args) { return WithManager(args, CameraScript::SetMainCamera); }
};

struct ResetControllerCamera {
    static constexpr const char* kName = "ResetControllerCamera";
    static int Body(XScriptArgs& args) { return WithManager(args, CameraScript::ResetControllerCamera); }
};

struct GetActiveCamera {
    static constexpr const char* kName = "GetActiveCamera";
    static int Body(XScriptArgs& args)
    {
        // Having no manager is no failure here, unlike in WithManager: null is pushed and one
        // result is counted.
        args.PushObject(g_pCameraMgr ? CameraScript::GetActiveCamera(*g_pCameraMgr) : nullptr);
        return 1;
    }
};

struct CycleCameraGroup {
    static constexpr const char* kName = "CycleCameraGroup";
    static int Body(XScriptArgs& args)
    {
        // There is no camera argument, so the value to read is argument 1 and not 2.
        return WithManager(args, [&](XCameraMgr& mgr) { CameraScript::CycleCameraGroup(mgr, Arg(args, 1)); });
    }
};

struct SetCinemaCallback {
    static constexpr const char* kName = "SetCinemaCallback";
    static int Body(XScriptArgs& args)
    {
        return WithManager(args, [&](XCameraMgr& mgr) { CameraScript::SetCinemaCallback(mgr, Arg(args, 1)); });
    }
};

struct EnableCinemaMode {
    static constexpr const char* kName = "EnableCinemaMode";
    static int Body(XScriptArgs& args)
    {
        return WithManager(args, [&](XCameraMgr& mgr) {
            // The count goes along so that the operation can tell how many arguments the script
            // really gave.
            CameraScript::EnableCinemaMode(mgr, Arg(args, 1), Arg(args, 2), args.Count());
        });
    }
};

struct ShakeCamera {
    static constexpr const char* kName = "ShakeCamera";
    static int Body(XScriptArgs& args)
    {
        // The camera need not be current: no manager is asked.
        XCamera* camera = CameraArg(args);
        // The failure was set by the lookup, so only the code is returned.
        if (!camera)
            return XScriptArgs::kFailed;
        // The count includes the camera itself: a camera and two values give 3, with arguments 4
        // to 7 passed as default values.
        CameraScript::ShakeCamera(*camera, Arg(args, 2), Arg(args, 3), Arg(args, 4), Arg(args, 5), Arg(args, 6),
                                  Arg(args, 7), args.Count());
        return 0;
    }
};

struct CameraRoll {
    static constexpr const char* kName = "CameraRoll";
    static int Body(XScriptArgs& args)
    {
        // Needs the manager as well as the camera, so the call fails if either is missing.
        return WithCamera(args, [&](XCameraMgr& mgr, XCamera& camera) {
            CameraScript::CameraRoll(mgr, camera, Arg(args, 2), Arg(args, 3));
        });
    }
};

struct CameraFade {
    static constexpr const char* kName = "CameraFade";
    static int Body(XScriptArgs& args)
    {
        return WithCamera(args, [&](XCameraMgr& mgr, XCamera& camera) {
            CameraScript::CameraFade(mgr, camera, Arg(args, 2), Arg(args, 3));
        });
    }
};

struct SetPlayerCamera {
    static constexpr const char* kName = "SetPlayerCamera";
    // Takes no camera from the script; the operation gets only the manager.
    static int Body(XScriptArgs& args) { return WithManager(args, CameraScript::SetPlayerCamera); }
};

struct RotateCameraBehindPlayer {
    static constexpr const char* kName = "RotateCameraBehindPlayer";
    static int Body(XScriptArgs& args) { return WithManager(args, CameraScript::RotateCameraBehindPlayer); }
};

struct EnableFirstPerson {
    static constexpr const char* kName = "EnableFirstPerson";
    static int Body(XScriptArgs& args)
    {
        return WithManager(args, [&](XCameraMgr& mgr) { CameraScript::EnableFirstPerson(mgr, Arg(args, 1)); });
    }
};

struct FindClosestReachableWaypoint {
    static constexpr const char* kName = "FindClosestReachableWaypoint";
    static int Body(XScriptArgs& args)
    {
        // The type asked for is the mesh type, narrower than the pointer it is kept in, so a
        // placed object without a mesh fails the call.
        auto* object = static_cast<XPlacedObject*>(args.Object(1, TypeId::XPlacedObjectMesh));
        if (!object)
            return XScriptArgs::kFailed;
        // The index is pushed as it comes, and -1 still counts as a successful call, so scripts
        // have to test for it.
        args.PushInteger(XWaypointsSimple::FindClosestReachableWaypointFor(object));
        return 1;
    }
};

} // namespace

// The order of the lines differs from that of the structs above, so check this list by name when
// adding a function.
void RegisterCameraScriptFunctions()
{
    RegisterScriptFunction<SetCamera>();
    RegisterScriptFunction<SetMainCamera>();
    RegisterScriptFunction<ResetControllerCamera>();
    RegisterScriptFunction<GetActiveCamera>();
    RegisterScriptFunction<CycleCameraGroup>();
    RegisterScriptFunction<SetCinemaCallback>();
    RegisterScriptFunction<EnableCinemaMode>();
    RegisterScriptFunction<EnableFirstPerson>();
    RegisterScriptFunction<SetPlayerCamera>();
    RegisterScriptFunction<RotateCameraBehindPlayer>();
    RegisterScriptFunction<ShakeCamera>();
    RegisterScriptFunction<CameraRoll>();
    RegisterScriptFunction<CameraFade>();
    RegisterScriptFunction<FindClosestReachableWaypoint>();
}
