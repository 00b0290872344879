#pragma once
// The keyboard state of this moment, as the display reports it (not the events of a frame):
// the control manager asks it to choose the case of typed letters.

#include "platform/app/Display.h"

// True while a Shift key is held.
inline bool IsShiftKeyDown()
{
    return app::GetDisplay().IsKeyDown(app::VK_SHIFT);
}

inline bool IsCapsLockOn()
{
    return app::GetDisplay().IsKeyToggled(app::VK_CAPITAL);
}
