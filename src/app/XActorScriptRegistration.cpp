/*
 * Gives scripts functions that turn, place and show actors, ask about the party and act on the
 * local player. Each struct pairs a script name with a static Body, and
 * RegisterActorScriptFunctions hands them to the registry. A Body reads its arguments by 1-based
 * index and returns how many results it pushed, or kFailed when an object it must have is missing.
 * The party and the local player are looked up afresh in each call and tested for null, so scripts
 * may call in while neither exists.
 */
#include "app/XActorScriptRegistration.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XActorObject.h"
#include "game/actors/XHumanoid.h"
#include "camera/XCameraGlobal.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/XScriptArgs.h"
#include "game/actors/XPlayerProfile.h"
#include "input/XControllerState.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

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
        // With two arguments the turn is flat. A third argument keeps it flat only as the boolean
        // true; false or a value of another type gives the full turn.
        const bool flat = args.Count() < 3 || (args.IsBoolean(3) && args.Boolean(3));
        actor->FaceTowards(other->GetPosition(), flat);
        // Comes after the turn, so that it runs with the new facing in place.
        actor->OnTeleport();
        return 0;
    }
};

struct GetNumPlayers {
    static constexpr const char* kName = "GetNumPlayers";
    static int Body(XScriptArgs& args)
    {
        // Without a party the count is 0, so the script gets a number either way.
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
        // A missing or non-string name becomes null and skips the search. That ends like an
        // unknown name, with no result pushed, and does not fail the call.
        const char* name = args.Count() >= 1 && args.IsString(1) ? args.String(1) : nullptr;
        XHumanoid* humanoid = g_pParty && name ? g_pParty->FindHumanoid(name) : nullptr;
        if (!humanoid)
            return 0;
        args.PushObject(humanoid);
        return 1;
    }
};

// Works on the humanoid given as argument 1, which need not be the local player.
struct SetPlayerVisible {
    static constexpr const char* kName = "SetPlayerVisible";
    static int Body(XScriptArgs& args)
    {
        auto* humanoid = static_cast<XHumanoid*>(args.Object(1, TypeId::XHumanoid));
        if (!humanoid)
            return XScriptArgs::kFailed;
        const bool visible = args.Boolean(2);
        // The attached objects are set one by one with the same two flags that the humanoid itself
        // gets below.
        for (XPlacedObject* attached : humanoid->GetAttachedObjects())
            attached->SetVisible(visible, true);
        humanoid->SetVisible(visible, true);
        return 0;
    }
};

// The player's camera keeps its eye and looks along the destination's facing.
void AimCameraAlong(XPlayerUser& player, const Mat4& destination)
{
    // A player without a camera is left as it is; the move made before this call still stands.
    XCameraGlobal* camera = player.GetPlayerCamera();
    if (!camera)
        return;
    const CAMERA_VIEW& view = camera->GetView();
    // The present distance from eye to look-at point is kept. If the two points coincide there is
    // no distance to keep, and 10 is used so that the new look-at point differs from the eye.
    float d = (view.at - view.center).Length();
    if (d == 0.0f)
        d = 10.0f;
    Vec3 forward = destination.GetRow(1);
    // The tiny term, the smallest normal float, avoids a division by zero for a zero row and is
    // lost in rounding otherwise: a length of 2 gives a factor of 0.5.
    forward = forward * (1.0f / (forward.Length() + 1.1754944e-38f));
    // The look-at point lies against row 1 of the destination: with the eye at the origin, a row
    // of (0, 1, 0) and d = 10 it becomes (0, -10, 0).
    camera->SetEyeAndLookAt(view.center, view.center - forward * d);
    camera->ResetHeading();
}

// Actors go through PlaceAtPoint, and a user's player has its camera turned as well. Other placed
// objects take the destination's matrix with its scale removed.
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
            // A copy, because the axes are changed below and the destination must keep its own
            // matrix.
            Mat4 placed = target;
            // Rows 0 to 2 are the axes and are brought to unit length, so the destination's scale
            // is not carried over: (0, 0, 2) becomes (0, 0, 1). Row 3, the position, is not
            // touched.
            for (int row = 0; row < 3; ++row) {
                const Vec3 axis = placed.GetRow(row);
                placed.SetRow(row, axis * (1.0f / (axis.Length() + 1.1754944e-38f)));
            }
            object->SetTransformKeepScale(placed);
            // Reads the matrix back from the object after the line above has set it, instead of
            // passing the unscaled copy.
            object->Teleport(object->GetWorldMatrix());
        }
        // The mere presence of a third argument counts, not its value: even false sets the target
        // waypoint to -1.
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
        // The set name is read only with exactly three arguments; with a fourth one it stays null,
        // as it does when the third is not a string.
        const char* set = args.Count() == 3 && args.IsString(3) ? args.String(3) : nullptr;
        object->WarpToWaypoint(waypoint, set);
        object->OnTeleport();
        return 0;
    }
};

// ---- the local player ------------------------------------------------------------------------

// A number argument as an integer: missing or not a number is 0, cut toward zero, and held
// within the 32-bit range (no conversion of a value it cannot hold).
int32_t IntegerArgument(const XScriptArgs& args, int index)
{
    // Cuts before the range test: 2.9 becomes 2 and -2.9 becomes -2.
    const double value = args.Count() >= index ? std::trunc(args.Number(index)) : 0.0;
    // NaN is the one value unequal to itself. It must be caught here, since it would fail both
    // comparisons below and reach the cast, which is undefined for it.
    if (!(value == value))
        return 0;
    // A double holds both limits exactly, so the comparisons are exact: 3000000000 answers
    // 2147483647, and only values strictly between the limits are cast.
    return value >= double(INT32_MAX) ? INT32_MAX : value <= double(INT32_MIN) ? INT32_MIN : int32_t(value);
}

// The same as a float, held within the float range.
float FloatArgument(const XScriptArgs& args, int index)
{
    const double value = args.Count() >= index ? args.Number(index) : 0.0;
    // std::clamp would hand NaN through, so it is turned into 0 first.
    if (!(value == value))
        return 0.0f;
    // Clamped while still a double, so the cast cannot overflow: 1e300 and infinity both become
    // FLT_MAX.
    return float(std::clamp(value, -double(FLT_MAX), double(FLT_MAX)));
}

struct GetHologramLevel {
    static constexpr const char* kName = "GetHologramLevel";
    static int Body(XScriptArgs& args)
    {
        XPlayerUser* player = XPlayerUser::Local();
        args.PushNumber(player ? player->GetHologramLevel() : 0);
        return 1;
    }
};

struct HasHologramBattery {
    static constexpr const char* kName = "HasHologramBattery";
    static int Body(XScriptArgs& args)
    {
        XPlayerUser* player = XPlayerUser::Local();
        // Without a player the answer is false and the argument is not read. With one, a missing
        // argument asks about number 0.
        args.PushBoolean(player && player->HasHologramBattery(IntegerArgument(args, 1)));
        return 1;
    }
};

struct AddExperiencePoints {
    static constexpr const char* kName = "AddExperiencePoints";
    static int Body(XScriptArgs& args)
    {
        if (XPlayerUser* player = XPlayerUser::Local())
            player->AddXP(FloatArgument(args, 1));
        return 0;
    }
};

struct AddPointsToScore {
    static constexpr const char* kName = "AddPointsToScore";
    static int Body(XScriptArgs& args)
    {
        if (XPlayerUser* player = XPlayerUser::Local())
            player->AddScore(SCORE_CATEGORY_NONE, IntegerArgument(args, 1), false);
        return 0;
    }
};

// Flips no flag here and ignores its arguments: the player's UpdateGunVisibility decides, and then
// the gun, if there is one, gets the player through SetOwner.
struct ToggleWeaponVisibility {
    static constexpr const char* kName = "ToggleWeaponVisibility";
    static int Body(XScriptArgs&)
    {
        XPlayerUser* player = XPlayerUser::Local();
        if (!player)
            return 0;
        player->UpdateGunVisibility();
        if (XGun* gun = player->GetGun())
            gun->SetOwner(player, false);
        return 0;
    }
};

struct EnablePlayerControl {
    static constexpr const char* kName = "EnablePlayerControl";
    static int Body(XScriptArgs& args)
    {
        // Only the boolean true enables control. A call without arguments, or with a number such
        // as 1, disables it.
        if (XPlayerUser* player = XPlayerUser::Local())
            player->EnableControl(args.Count() >= 1 && args.IsBoolean(1) && args.Boolean(1), false);
        return 0;
    }
};

struct GetPlayer {
    static constexpr const char* kName = "GetPlayer";
    static int Body(XScriptArgs& args)
    {
        // One result is counted even when there is no local player, unlike GetPartyHumanoid, which
        // then returns none.
        args.PushObject(XPlayerUser::Local());
        return 1;
    }
};

// A strength of 0 to 1 as a 16-bit motor speed.
uint16_t MotorSpeed(float value)
{
    // The clamp keeps the product within 16 bits and the cast drops the fraction: 0.5 gives 32767,
    // while 1 or more gives 65535.
    const float scaled = std::clamp(value, 0.0f, 1.0f) * 65535.0f;
    return uint16_t(scaled);
}

struct SetRumble {
    static constexpr const char* kName = "SetRumble";
    static int Body(XScriptArgs& args)
    {
        const uint16_t first = MotorSpeed(FloatArgument(args, 1));
        const uint16_t second = MotorSpeed(FloatArgument(args, 2));
        // The party test sits in the loop condition, so without a party the body does not run and
        // the call still succeeds.
        for (int i = 0; g_pParty && i < g_pParty->GetPlayers().GetCount(); ++i) {
            // Party players that are not an XPlayerUser become null here and are skipped below.
            auto* player = dynamic_cast<XPlayerUser*>(g_pParty->GetPlayers()[i]);
            XPlayerProfile* profile = player ? player->GetProfile() : nullptr;
            XControllerState* state = player ? player->GetControllerState() : nullptr;
            // A player with vibration off is passed over, not set to 0, so the motor speeds
            // already in its state stay.
            if (!profile || !profile->IsVibrationOn() || !state)
                continue;
            state->leftMotor = first;
            state->rightMotor = second;
        }
        return 0;
    }
};

struct GetControlSet {
    static constexpr const char* kName = "GetControlSet";
    static int Body(XScriptArgs& args)
    {
        XPlayerUser* player = XPlayerUser::Local();
        XPlayerProfile* profile = player ? player->GetProfile() : nullptr;
        // 0 also stands for no player or no profile, so a script cannot tell these from a control
        // set whose id is 0.
        args.PushNumber(profile ? profile->GetControlSetId() : 0);
        return 1;
    }
};

struct ShouldPlayTutorial {
    static constexpr const char* kName = "ShouldPlayTutorial";
    static int Body(XScriptArgs& args)
    {
        XPlayerUser* player = XPlayerUser::Local();
        // True while the player's area flag 0 is clear; without a player the answer is false.
        args.PushBoolean(player && !player->GetAreaFlag(0));
        return 1;
    }
};

}  // namespace

// A struct above reaches scripts only through its line here, so a new function needs both.
void RegisterActorScriptFunctions()
{
    RegisterScriptFunction<Face>();
    RegisterScriptFunction<GetNumPlayers>();
    RegisterScriptFunction<GetNumHumanoids>();
    RegisterScriptFunction<GetPartyHumanoid>();
    RegisterScriptFunction<SetPlayerVisible>();
    RegisterScriptFunction<SetPosition>();
    RegisterScriptFunction<SetPositionToWaypoint>();
    RegisterScriptFunction<GetHologramLevel>();
    RegisterScriptFunction<HasHologramBattery>();
    RegisterScriptFunction<AddExperiencePoints>();
    RegisterScriptFunction<AddPointsToScore>();
    RegisterScriptFunction<ToggleWeaponVisibility>();
    RegisterScriptFunction<EnablePlayerControl>();
    RegisterScriptFunction<GetPlayer>();
    RegisterScriptFunction<SetRumble>();
    RegisterScriptFunction<GetControlSet>();
    RegisterScriptFunction<ShouldPlayTutorial>();
}
