/*
 * Binds script calls to the game's sound manager and to placed sound objects. Each struct pairs a
 * script name with a Body that reads its arguments, counted from 1, forwards them and returns how
 * many results it pushed, or kFailed when an object argument cannot be used. Calls by name or
 * category go through g_pGameSound and quietly do nothing while it is null, so scripts keep
 * running without sound. RegisterSoundScriptFunctions hands the structs to the script layer.
 */
#include "audio/XSoundScriptFunctions.h"

#include "audio/XGameSound.h"
#include "audio/XSoundObjectGame.h"
#include "core/XGlobalManagers.h"
#include "objects/XTypeIds.h"
#include "scene/XPlacedObjectSound.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

// Takes two strings and an optional placed sound object. With two arguments the emitter stays
// null. With three or more, the third must be an XPlacedObjectSound; otherwise the call fails
// before a sound is asked for, rather than going on without an emitter.
struct PlaySound {
    static constexpr const char* kName = "PlaySound";
    static int Body(XScriptArgs& args)
    {
        XSoundEmitter* emitter = nullptr;
        if (args.Count() >= 3) {
            auto* object = static_cast<XPlacedObjectSound*>(args.Object(3, TypeId::XPlacedObjectSound));
            if (!object)
                return XScriptArgs::kFailed;
            emitter = object->GetSoundEmitter();
        }
        if (g_pGameSound)
            g_pGameSound->PlaySoundByName(args.String(1), args.String(2), emitter);
        return 0;
    }
};

struct QueueSound {
    static constexpr const char* kName = "QueueSound";
    static int Body(XScriptArgs& args)
    {
        if (g_pGameSound)
            g_pGameSound->QueueSoundByName(args.String(1), args.String(2), float(args.Number(3)));
        return 0;
    }
};

struct StopSound {
    static constexpr const char* kName = "StopSound";
    static int Body(XScriptArgs& args)
    {
        if (g_pGameSound)
            g_pGameSound->StopSoundByName(args.String(1), args.String(2));
        return 0;
    }
};

struct StopSounds {
    static constexpr const char* kName = "StopSounds";
    static int Body(XScriptArgs& args)
    {
        if (g_pGameSound)
            g_pGameSound->StopSoundsByName(args.String(1));
        return 0;
    }
};

struct IsSoundPlaying {
    static constexpr const char* kName = "IsSoundPlaying";
    static int Body(XScriptArgs& args)
    {
        // A missing sound manager is given the value -1, so it shares the path of a negative
        // answer from the manager itself.
        const int playing = g_pGameSound ? g_pGameSound->IsSoundPlayingByName(args.String(1)) : -1;
        // A negative answer pushes nothing, so the script gets no result instead of false. An
        // answer of 0 pushes false, and one of 2 pushes true.
        if (playing < 0)
            return 0;
        args.PushBoolean(playing != 0);
        return 1;
    }
};

struct PlayMusic {
    static constexpr const char* kName = "PlayMusic";
    static int Body(XScriptArgs& args)
    {
        if (g_pGameSound)
            g_pGameSound->PlayMusicByName(args.String(1));
        return 0;
    }
};

// The category is a template argument, so the pause functions share this code and still have the
// same Body signature as the rest. The script's boolean is passed on unchanged.
template <int Category>
int PauseBody(XScriptArgs& args)
{
    if (g_pGameSound)
        g_pGameSound->PauseCategoryByScript(Category, args.Boolean(1));
    return 0;
}

struct PauseMusic {
    static constexpr const char* kName = "PauseMusic";
    static int Body(XScriptArgs& args) { return PauseBody<SOUND_CATEGORY_MUSIC>(args); }
};
struct PauseSFX {
    static constexpr const char* kName = "PauseSFX";
    static int Body(XScriptArgs& args) { return PauseBody<SOUND_CATEGORY_SFX>(args); }
};
struct PauseUI {
    static constexpr const char* kName = "PauseUI";
    static int Body(XScriptArgs& args) { return PauseBody<SOUND_CATEGORY_UI>(args); }
};
struct PauseVO {
    static constexpr const char* kName = "PauseVO";
    static int Body(XScriptArgs& args) { return PauseBody<SOUND_CATEGORY_VO>(args); }
};

struct SetMusicVolume {
    static constexpr const char* kName = "SetMusicVolume";
    static int Body(XScriptArgs& args)
    {
        // The music option comes from the local player, whom the game does not have yet.
        if (g_pGameSound)
            g_pGameSound->SetMusicVolumeByScript(float(args.Number(1)), nullptr);
        return 0;
    }
};

struct SetXactVar {
    static constexpr const char* kName = "SetXactVar";
    static int Body(XScriptArgs& args)
    {
        if (g_pGameSound)
            g_pGameSound->SetXactVar(args.String(1), float(args.Number(2)));
        return 0;
    }
};

struct PlayObjectSound {
    static constexpr const char* kName = "PlayObjectSound";
    static int Body(XScriptArgs& args)
    {
        // The type id asked for and the type cast to must name the same class, because static_cast
        // checks nothing itself. This call works on the object alone and does not need the sound
        // manager.
        auto* object = static_cast<XSoundObjectGame*>(args.Object(1, TypeId::XSoundObjectGame));
        if (!object)
            return XScriptArgs::kFailed;
        object->Play();
        return 0;
    }
};

struct StopObjectSound {
    static constexpr const char* kName = "StopObjectSound";
    static int Body(XScriptArgs& args)
    {
        auto* object = static_cast<XSoundObjectGame*>(args.Object(1, TypeId::XSoundObjectGame));
        if (!object)
            return XScriptArgs::kFailed;
        object->Stop();
        return 0;
    }
};

}  // namespace

// A struct above can be called from scripts only once it has a line here.
void RegisterSoundScriptFunctions()
{
    RegisterScriptFunction<PlaySound>();
    RegisterScriptFunction<QueueSound>();
    RegisterScriptFunction<StopSound>();
    RegisterScriptFunction<StopSounds>();
    RegisterScriptFunction<IsSoundPlaying>();
    RegisterScriptFunction<PlayMusic>();
    RegisterScriptFunction<PauseMusic>();
    RegisterScriptFunction<SetMusicVolume>();
    RegisterScriptFunction<PauseSFX>();
    RegisterScriptFunction<PauseUI>();
    RegisterScriptFunction<PauseVO>();
    RegisterScriptFunction<SetXactVar>();
    RegisterScriptFunction<PlayObjectSound>();
    RegisterScriptFunction<StopObjectSound>();
}
