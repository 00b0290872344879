#pragma once
// The gamepad controls that actions bind to, their XInput button bits and the prompt names the
// interface shows for them; the 13 actions of a control set with their data names; the binding
// codes of the keyboard and mouse. The names are data of the object files and the prompts:
// keep them exactly. Constant data, any thread.

#include "objects/XEnumNameTable.h"
#include "objects/XTraitEnums.h"

#include <cstdint>

// XGAMEPAD_CONTROL and its names are the object model's (objects/XTraitEnums.h), which
// control-set records read; one definition serves both.
constexpr int32_t XGAMEPAD_CONTROL_COUNT = XGAMEPAD_CONTROL_BIG_BUTTON + 1;

// A control event with this bit reports a release.
constexpr int32_t kControlReleased = 0x8000;

constexpr int kActionCount = 13;
constexpr int kBindingSlotCount = 30;
// Binding codes: 0..255 keys, then the mouse buttons.
constexpr int kBindingMouseLeft = 256;
constexpr int kBindingMouseRight = 257;
constexpr int kBindingMouseMiddle = 258;

// Binding slots the movement and the pause read.
constexpr int kSlotMoveForward = 13;
constexpr int kSlotMoveBack = 14;
constexpr int kSlotMoveLeft = 15;
constexpr int kSlotMoveRight = 16;
constexpr int kSlotPause = 29;

// The button bit of a control; 0 for None, the triggers and anything out of range.
uint16_t ControlButtonBit(int control);
// "[A]" .. "[RB]" for controls 1..16; null for the others.
const char16_t* GetGamepadPromptName(int control);
// "Action Accept" .. "Hologram"; null out of range.
const char* GetActionName(int action);
// The control the event reports first among newly set bits, in the order DPad Up, Down, Left,
// Right, Start, Back, the thumbs, the shoulders, A, B, X, Y; 0 when 'bits' is 0.
int FirstControlOfBits(uint16_t bits);
