/*
 * Lets scripts read and change the scene: the current area, the next area, object positions,
 * events and target ranges. Each struct pairs a script name with a Body that reads its arguments
 * by position, counted from 1, and returns the number of results it pushed or kFailed.
 * RegisterSceneScriptFunctions hands the structs to the script system.
 */
#include "app/XSceneScriptFunctions.h"

#include "core/XGlobalManagers.h"
#include "scene/XSceneWin32.h"
#include "scene/XTargetObject.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

struct GetCurrentArea {
    static constexpr const char* kName = "GetCurrentArea";
    static int Body(XScriptArgs& args)
    {
        // Without a scene a null object is pushed, so the call still yields its one result.
        args.PushObject(g_pScene ? g_pScene->GetCurrentArea() : nullptr);
        return 1;
    }
};

struct MoveToObjectOffset {
    static constexpr const char* kName = "MoveToObjectOffset";
    static int Body(XScriptArgs& args)
    {
        XSceneObject* object = args.Object(1, TypeId::XSceneObject);
        const XSceneObject* destination = args.Object(2, TypeId::XSceneObject);
        // Both objects are needed, and the test comes before the move so that a failed call
        // changes nothing.
        if (!object || !destination)
            return XScriptArgs::kFailed;
        XSceneObject::MoveToObjectOffset(object, destination,
                                         Vec3(float(args.Number(3)), float(args.Number(4)), float(args.Number(5))));
        return 0;
    }
};

struct PostEvent {
    static constexpr const char* kName = "PostEvent";
    static int Body(XScriptArgs& args)
    {
        XSceneObject* object = args.Object(1, TypeId::XSceneObject);
        if (!object)
            return XScriptArgs::kFailed;
        const char* message = args.String(2);
        // The event carries the text for the length of the call.
        const char* text = args.String(3);
        XString argument(text ? text : "");
        // A missing third argument goes on as a null pointer, not as empty text, so the two cases
        // stay distinct for the receiver.
        XSceneObject::PostEvent(object, message ? message : "", text ? &argument : nullptr);
        return 0;
    }
};

struct GotoArea {
    static constexpr const char* kName = "GotoArea";
    static int Body(XScriptArgs& args)
    {
        const char* name = args.String(1);
        // Without a scene the call does nothing and still succeeds; a missing name becomes empty
        // text.
        if (g_pScene)
            g_pScene->GotoArea(name ? name : "");
        return 0;
    }
};

struct EnableRange {
    static constexpr const char* kName = "EnableRange";
    static int Body(XScriptArgs& args)
    {
        // The cast itself checks nothing and relies on the type id asked for, so the two must name
        // the same class.
        auto* target = static_cast<XTargetObject*>(args.Object(1, TypeId::XTargetObject));
        if (!target)
            return XScriptArgs::kFailed;
        // A third argument that is not a boolean counts as false.
        target->GetRanges().EnableRange(args.String(2), args.Boolean(3));
        return 0;
    }
};

}  // namespace

void RegisterSceneScriptFunctions()
{
    RegisterScriptFunction<GetCurrentArea>();
    RegisterScriptFunction<MoveToObjectOffset>();
    RegisterScriptFunction<PostEvent>();
    RegisterScriptFunction<GotoArea>();
    RegisterScriptFunction<EnableRange>();
}
