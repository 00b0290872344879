#pragma once
// The raw input events of the input layer: what a keyboard, a mouse, a game controller or a
// joystick reported, in the engine's own codes. Keys are the engine's scan codes (0..255, the
// numbering the key-name table uses); mouse buttons 0 left, 1 right, 2 middle, 3 the fourth.
// Game controllers report the XInput-shaped button bits and axes; other joysticks report their
// raw buttons, axes and first hat. Devices are named by the layer's device ids, which stay the
// same when a device is unplugged and plugged in again.

#include <cstdint>

namespace input {

// XInput-shaped button bits of a game controller.
constexpr uint16_t kPadDPadUp = 0x0001;
constexpr uint16_t kPadDPadDown = 0x0002;
constexpr uint16_t kPadDPadLeft = 0x0004;
constexpr uint16_t kPadDPadRight = 0x0008;
constexpr uint16_t kPadStart = 0x0010;
constexpr uint16_t kPadBack = 0x0020;
constexpr uint16_t kPadLeftThumb = 0x0040;
constexpr uint16_t kPadRightThumb = 0x0080;
constexpr uint16_t kPadLeftShoulder = 0x0100;
constexpr uint16_t kPadRightShoulder = 0x0200;
constexpr uint16_t kPadA = 0x1000;
constexpr uint16_t kPadB = 0x2000;
constexpr uint16_t kPadX = 0x4000;
constexpr uint16_t kPadY = 0x8000;

// Controller axes: the two sticks (-32768..32767, up positive) and the two triggers (0..255).
enum PadAxis : int {
    PAD_AXIS_LEFT_X = 0,
    PAD_AXIS_LEFT_Y = 1,
    PAD_AXIS_RIGHT_X = 2,
    PAD_AXIS_RIGHT_Y = 3,
    PAD_AXIS_LEFT_TRIGGER = 4,
    PAD_AXIS_RIGHT_TRIGGER = 5,
    PAD_AXIS_COUNT = 6,
};

// A joystick's hat: hundredths of a degree clockwise from up, kHatCentred when centred.
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

constexpr int kJoystickButtonCount = 32;
// Joystick axes in DirectInput's order: X, Y, Z, rotation X, rotation Y, rotation Z; raw
// values 0..65535 with 32768 at rest.
constexpr int kJoystickAxisCount = 6;

struct InputEvent {
    enum Kind : uint8_t {
        KeyDown,          // code
        KeyUp,            // code
        MouseMotion,      // dx, dy (device units, y down), wheel (notches, up positive)
        MouseButtonDown,  // code: the button
        MouseButtonUp,
        Text,             // code: one character (8 backspace, 13 return, else 32..126)
        PadAdded,         // device; code: 1 a game controller, 0 a plain joystick; value: vendor,
                          // value2: product
        PadRemoved,       // device
        PadButtonDown,    // device; code: a game controller's bit or a joystick's button index
        PadButtonUp,
        PadAxisMotion,    // device; code: axis; value: its value
        PadHat,           // device; value: the hat
        FocusLost,        // the keyboard and the mouse read as lost and cannot be acquired
        FocusGained,      // until the window has the focus again
    };
    Kind kind = KeyDown;
    uint32_t device = 0;
    int32_t code = 0;
    int32_t value = 0;
    int32_t value2 = 0;
    int32_t dx = 0;
    int32_t dy = 0;
};

} // namespace input
