/*
 * Gives scripts their general-purpose functions, each a struct whose Body works on an XScriptArgs
 * and answers how many results it pushed. ScriptThunk wraps a Body as a Lua function, and
 * RegisterCoreScriptFunctions puts the wrapped functions on the registry's list. A Body refuses in
 * one of two ways: kFailed makes the thunk raise a script error with the message that Object() has
 * set, while a plain 0 gives the script no value and lets it go on. The engine globals used here
 * may be null, so a Body tests them first.
 */
#include "script/XCoreScriptFunctions.h"

#include "camera/XSuperCamera.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "core/XVarStore.h"
#include "objects/XObjectScript.h"
#include "objects/XSceneObject.h"
#include "objects/XTypeIds.h"
#include "scene/XCollisionObject.h"
#include "scene/XPlacedObjectLit.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptSystem.h"
#include "script/XScriptTimerCallback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A time scale outside this range would freeze the game or race it beyond recovery.
constexpr float kMinTimeScale = 0.01f;
constexpr float kMaxTimeScale = 10.0f;

struct TraceOutput {
    static constexpr const char* kName = "TraceOutput";
    static int Body(XScriptArgs& args)
    {
        const char* text = args.String(1);
        // The text is an argument and not the format, so a percent sign in it is printed as it
        // stands.
        TraceMessage("lua: %.255s", text ? text : "");
        return 0;
    }
};

struct SetVar {
    static constexpr const char* kName = "SetVar";
    static int Body(XScriptArgs& args)
    {
        const char* key = args.String(1);
        if (!key || !g_pVarStore)
            return 0;
        // The number test comes first and accepts numeric strings, so SetVar("k", "12") stores the
        // float 12 and not the text. A nil or a boolean matches no branch and leaves the variable
        // as it was.
        if (args.IsNumber(2))
            g_pVarStore->SetFloat(key, float(args.Number(2)));
        else if (args.IsString(2))
            g_pVarStore->SetString(key, args.String(2));
        else if (args.IsObject(2))
            // The store keeps the object's handle, checked again when a script reads it back.
            g_pVarStore->SetPointer(key, HandleToScriptValue(args.Handle(2)));
        return 0;
    }
};

struct GetVar {
    static constexpr const char* kName = "GetVar";
    static int Body(XScriptArgs& args)
    {
        const char* key = args.String(1);
        if (!key || !g_pVarStore)
            return 0;
        char text[128];
        XVarValue value;
        // A string value is written into this buffer, so the pointer and the size must both be set
        // before GetValue is called.
        value.value.s = text;
        uint32_t size = sizeof(text);
        if (g_pVarStore->GetValue(key, &value, &size) != 0)
            return 0;
        switch (value.type) {
        case XVAR_INT:
            args.PushInteger(value.value.i);
            return 1;
        case XVAR_FLOAT:
            args.PushNumber(value.value.f);
            return 1;
        case XVAR_STRING:
            args.PushString(text);
            return 1;
        case XVAR_POINTER:
            // Undoes the packing done in SetVar; a null handle reaches the script as nil.
            args.PushHandle(ScriptValueToHandle(value.value.p));
            return 1;
        default:
            return 0;
        }
    }
};

struct SetTrait {
    static constexpr const char* kName = "SetTrait";
    static int Body(XScriptArgs& args)
    {
        XSceneObject* object = args.Object(1, 0);
        if (!object)
            return XScriptArgs::kFailed;
        // A fourth argument names a sub-object of a super camera; nothing else has one.
        if (args.Count() >= 4) {
            // With four arguments the trait goes to the sub-object alone. If the object is no
            // super camera, or has no such sub-object, the call does nothing and raises no error.
            auto* camera = XCast<XSuperCamera>(object);
            object = camera ? camera->GetSubObject(args.String(4)) : nullptr;
            if (!object)
                return 0;
        }
        const char* key = args.String(2);
        const char* value = args.String(3);
        if (key && value)
            object->SetTraitText(key, value);   // the trait's own parser refuses bad text
        return 0;
    }
};

struct GetName {
    static constexpr const char* kName = "GetName";
    static int Body(XScriptArgs& args)
    {
        // Resolves the handle directly instead of through Object(), so a destroyed object or a
        // wrong argument yields no result, where Object() would lead to a script error.
        XSceneObject* object = args.IsObject(1) ? args.Handle(1).Resolve() : nullptr;
        if (!object)
            return 0;
        args.PushString(object->GetName());
        return 1;
    }
};

struct GetObject {
    static constexpr const char* kName = "GetObject";
    static int Body(XScriptArgs& args)
    {
        const char* name = args.String(1);
        XSceneObject* object = name && g_pScriptSystem ? g_pScriptSystem->FindObject(name, 0) : nullptr;
        if (!object)
            return 0;
        args.PushObject(object);
        return 1;
    }
};

struct CompareObjects {
    static constexpr const char* kName = "CompareObjects";
    static int Body(XScriptArgs& args)
    {
        // Compares handles without resolving them, so this also works for objects that are already
        // destroyed. An argument that is not an object reads as the null handle.
        args.PushBoolean(args.Handle(1) == args.Handle(2));
        return 1;
    }
};

struct SetVisible {
    static constexpr const char* kName = "SetVisible";
    static int Body(XScriptArgs& args)
    {
        XSceneObject* object = args.Object(1, TypeId::XSceneObject);
        if (!object)
            return XScriptArgs::kFailed;
        const bool visible = args.Boolean(2);
        // A third argument asks for a fade, which only an XPlacedObjectLit can do; other objects
        // ignore the number and switch at once.
        if (args.Count() > 2)
            if (auto* lit = XCast<XPlacedObjectLit>(object)) {
                lit->GetFadeState().Start(visible, float(args.Number(3)), false);
                return 0;
            }
        // A collision box, and an object held at an attachment point, switch whatever their
        // attachment says, and take along what is attached to them.
        if (auto* placed = XCast<XPlacedObject>(object)) {
            const bool force = XCast<XCollisionObject>(object) || placed->GetAttachmentPoint();
            placed->SetVisible(visible, force);
            return 0;
        }
        object->SetVisible(visible);
        return 0;
    }
};

struct CreateTimer {
    static constexpr const char* kName = "CreateTimer";
    static int Body(XScriptArgs& args)
    {
        XSceneObject* object = args.Object(1, TypeId::XSceneObject);
        if (!object)
            return XScriptArgs::kFailed;
        const char* handler = args.String(2);
        // Left out, the fourth argument counts as true; an explicit nil is counted as an argument
        // and reads as false.
        const bool igc = args.Count() < 4 || args.Boolean(4);
        object->AddTimedCallback(new XScriptTimerCallback(float(args.Number(3)), handler ? handler : "", igc));
        return 0;
    }
};

struct SetTimeScale {
    static constexpr const char* kName = "SetTimeScale";
    static int Body(XScriptArgs& args)
    {
        // A missing argument reads as 0 and becomes 0.01, and infinity becomes 10. NaN passes
        // through the clamp unchanged, which is why the finite test follows it.
        const float scale = std::clamp(float(args.Number(1)), kMinTimeScale, kMaxTimeScale);
        if (g_pScriptSystem && std::isfinite(scale))
            g_pScriptSystem->Host().SetTimeScale(scale);
        return 0;
    }
};

struct CallFunction {
    static constexpr const char* kName = "CallFunction";
    static int Body(XScriptArgs& args)
    {
        XSceneObject* object = args.Object(1, TypeId::XSceneObject);
        if (!object)
            return XScriptArgs::kFailed;
        const char* handler = args.String(2);
        XObjectScript* script = object->GetScript();
        if (!script || !handler)
            return 0;
        // The count decides, not the value: an explicit nil as third argument still calls the
        // handler with the number 0.
        if (args.Count() < 3) {
            script->CallHandler(handler);
        } else {
            // Truncated towards zero and held to the 32-bit range, never converted out of it.
            const double number = std::trunc(args.Number(3));
            // For example 2.9 arrives as 2, -2.9 as -2 and 3000000000 as 2147483647; NaN and the
            // infinities become 0.
            const double held = std::clamp(std::isfinite(number) ? number : 0.0, -2147483648.0, 2147483647.0);
            script->CallHandlerWithNumber(handler, int32_t(held));
        }
        return 0;
    }
};

struct ErrorMessage {
    static constexpr const char* kName = "_ERRORMESSAGE";
    static int Body(XScriptArgs&) { return 0; }
};

}  // namespace

// Must run before a script state is opened, since the list is exported when the state is made. A
// second call adds nothing, because each record is a static made once.
void RegisterCoreScriptFunctions()
{
    RegisterScriptFunction<TraceOutput>();
    RegisterScriptFunction<SetVar>();
    RegisterScriptFunction<GetVar>();
    RegisterScriptFunction<SetTrait>();
    RegisterScriptFunction<GetName>();
    RegisterScriptFunction<GetObject>();
    RegisterScriptFunction<CompareObjects>();
    RegisterScriptFunction<SetVisible>();
    RegisterScriptFunction<CreateTimer>();
    RegisterScriptFunction<SetTimeScale>();
    RegisterScriptFunction<CallFunction>();
    RegisterScriptFunction<ErrorMessage>();
}
