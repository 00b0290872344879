#pragma once
// A peer's own twelve player variables in the player's order, bound to values a test picks and
// with no ranges of their own: what a forged GAME_OBJECT_STATE is written from.

#include "net/XDistributedObject.h"

#include <cstdint>

struct ForgedPlayerState {
    struct Values {
        int32_t direction, stance;
        float pitch, speed, snap, air;
    };

    explicit ForgedPlayerState(const Values& sent) : values(sent)
    {
        object.AddPlacementVariable(&placement);
        object.AddFloatVariable(&values.pitch);
        object.AddFloatVariable(&values.speed);
        object.AddIntegerVariable(&values.direction);
        object.AddIntegerVariable(&values.stance);
        object.AddFloatVariable(&values.snap);
        for (int i = 0; i < 4; ++i)
            object.AddBoolVariable(&flags[i]);
        object.AddFloatVariable(&values.air);
        object.AddBoolVariable(&flags[4]);
    }
    ForgedPlayerState(const ForgedPlayerState&) = delete;
    ForgedPlayerState& operator=(const ForgedPlayerState&) = delete;

    XPlacement placement;
    Values values;
    bool flags[5] = {};
    XDistributedObject object;
};
