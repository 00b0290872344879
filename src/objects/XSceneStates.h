#pragma once
// The behaviour states of scene objects and the lookups from names to state and message ids.
// A scene object keeps a stack of these states; handler tables name them, and state 1
// (STATE_ANY_STATE) stands for every state there and as an event's target: it is never pushed.
// Names compare without regard to ASCII case; an unknown name gives 0.

#include "objects/XEnumNameTable.h"
#include "objects/XTraitEnums.h"

#include <cstdint>

enum STATE_ENUM : int32_t {
    STATE_NO_STATE,
    STATE_ANY_STATE,
    STATE_IDLE,
    STATE_RUN_ANIMATION,
    STATE_WAYPOINTS,
    STATE_LOCOMOTE_TO_WAYPOINT,
    STATE_DEATH,
    STATE_STUN,
    STATE_COMBAT_OVER,
    STATE_EXPOSED,
    STATE_WEBCRAWL,
    STATE_ANIM_SPAWN,
    STATE_SPAWN,
    STATE_SEARCH,
    STATE_SNAP_AND_SHOOT,
    STATE_RUN_AND_SHOOT,
    STATE_SNAP_AND_LOOK,
    STATE_BUNKER_COMBAT,
    STATE_LOOK_AT,
    STATE_ATTACK,
    STATE_GO_TO,
    STATE_STOPPING,
    STATE_AVOIDANCE,
    STATE_DESTROY_HOLOGRAM,
    STATE_SNIPE,
    STATE_TAUNT,
};
template <>
struct TEnumNames<STATE_ENUM> {
    static constexpr int first = 0;
    static constexpr const char* names[] = {"STATE_NO_STATE", "STATE_ANY_STATE", "STATE_IDLE",
        "STATE_RUN_ANIMATION", "STATE_WAYPOINTS", "STATE_LOCOMOTE_TO_WAYPOINT", "STATE_DEATH",
        "STATE_STUN", "STATE_COMBAT_OVER", "STATE_EXPOSED", "STATE_WEBCRAWL", "STATE_ANIM_SPAWN",
        "STATE_SPAWN", "STATE_SEARCH", "STATE_SNAP_AND_SHOOT", "STATE_RUN_AND_SHOOT",
        "STATE_SNAP_AND_LOOK", "STATE_BUNKER_COMBAT", "STATE_LOOK_AT", "STATE_ATTACK", "STATE_GO_TO",
        "STATE_STOPPING", "STATE_AVOIDANCE", "STATE_DESTROY_HOLOGRAM", "STATE_SNIPE", "STATE_TAUNT"};
};

int StateIdFromName(const char* name);
int MessageIdFromName(const char* name);
