/*
 * Maps control and action numbers to button bits, prompts and names through constant tables, and
 * turns button bits back into a control. The lookups test their index before touching a table, so
 * a number out of range gives 0 or null.
 */
#include "input/XGamepadControl.h"

namespace {

// Indexed by control. The last entry repeats the 0x8000 of control 4, so kEventOrder leaves it out
// and that bit reports as 4.
constexpr uint16_t kBits[XGAMEPAD_CONTROL_COUNT] = {
    0, 0x1000, 0x2000, 0x4000, 0x8000, 0, 0, 0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020,
    0x0040, 0x0080, 0x0100, 0x0200, 0x8000,
};

constexpr const char16_t* kPrompts[] = {
    u"[A]", u"[B]", u"[X]", u"[Y]", u"[LT]", u"[RT]", u"[UP]", u"[DN]", u"[L]", u"[R]", u"[ST]",
    u"[BK]", u"[LJ]", u"[RJ]", u"[LB]", u"[RB]",
};

constexpr const char* kActions[kActionCount] = {
    "Action Accept", "Camera Zoom", "Fire Primary", "Fire Secondary", "Snap", "Snap Left",
    "Snap Right", "Snap Up", "Switch Left", "Switch Right", "Stance", "Jump", "Hologram",
};

// Controls in the order events report them; their bits ascend.
constexpr int kEventOrder[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4};

} // namespace

uint16_t ControlButtonBit(int control)
{
    return control >= 0 && control < XGAMEPAD_CONTROL_COUNT ? kBits[control] : 0;
}

const char16_t* GetGamepadPromptName(int control)
{
    return control >= 1 && control <= 16 ? kPrompts[control - 1] : nullptr;
}

const char* GetActionName(int action)
{
    return action >= 0 && action < kActionCount ? kActions[action] : nullptr;
}

int FirstControlOfBits(uint16_t bits)
{
    // With bits 0x1001 the result is 7, because 0x0001 is tested before 0x1000.
    for (int control : kEventOrder) {
        if (bits & kBits[control])
            return control;
    }
    return 0;
}
