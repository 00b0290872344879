/*
 * Scripts input by building events and pushing them into the base class's queue, where they wait
 * for Pump like events from real devices. Nothing changes at the call itself. A press and its
 * release queued together need two pumps, because the base applies one change of a control per
 * pump. The acquire and rumble hooks count, refuse or record what the base asks of them, so a test
 * can check it afterwards.
 */
#include "platform/input/InputSystemHeadless.h"

namespace input {

std::unique_ptr<InputSystem> CreateInputSystemHeadless()
{
    return std::make_unique<InputSystemHeadless>();
}

namespace {

// Leaves dx, dy and value2 at 0; callers that need them set them afterwards.
InputEvent Make(InputEvent::Kind kind, uint32_t device = 0, int code = 0, int value = 0)
{
    InputEvent event;
    event.kind = kind;
    event.device = device;
    event.code = code;
    event.value = value;
    return event;
}

} // namespace

void InputSystemHeadless::PressKey(int code) { Feed(Make(InputEvent::KeyDown, kKeyboardDevice, code)); }
void InputSystemHeadless::ReleaseKey(int code) { Feed(Make(InputEvent::KeyUp, kKeyboardDevice, code)); }

void InputSystemHeadless::MoveMouse(int dx, int dy, int wheel)
{
    // The wheel travels in the event's value field.
    InputEvent event = Make(InputEvent::MouseMotion, kMouseDevice, 0, wheel);
    event.dx = dx;
    event.dy = dy;
    Feed(event);
}

void InputSystemHeadless::PressMouseButton(int button) { Feed(Make(InputEvent::MouseButtonDown, kMouseDevice, button)); }
void InputSystemHeadless::ReleaseMouseButton(int button) { Feed(Make(InputEvent::MouseButtonUp, kMouseDevice, button)); }
void InputSystemHeadless::Type(int character) { Feed(Make(InputEvent::Text, kKeyboardDevice, character)); }

void InputSystemHeadless::AttachController(uint32_t device, uint16_t vendor, uint16_t product)
{
    // Code 1 marks a game controller; the joystick form below passes 0. Device ids 1 and 2 belong
    // to the keyboard and the mouse, and an arrival under them is ignored.
    InputEvent event = Make(InputEvent::PadAdded, device, 1, vendor);
    event.value2 = product;
    Feed(event);
}

void InputSystemHeadless::AttachJoystick(uint32_t device, uint16_t vendor, uint16_t product)
{
    InputEvent event = Make(InputEvent::PadAdded, device, 0, vendor);
    event.value2 = product;
    Feed(event);
}

void InputSystemHeadless::Detach(uint32_t device) { Feed(Make(InputEvent::PadRemoved, device)); }
void InputSystemHeadless::PressPad(uint32_t device, int buttonOrBit) { Feed(Make(InputEvent::PadButtonDown, device, buttonOrBit)); }
void InputSystemHeadless::ReleasePad(uint32_t device, int buttonOrBit) { Feed(Make(InputEvent::PadButtonUp, device, buttonOrBit)); }
void InputSystemHeadless::MovePadAxis(uint32_t device, int axis, int value) { Feed(Make(InputEvent::PadAxisMotion, device, axis, value)); }

void InputSystemHeadless::SetHat(uint32_t device, uint32_t hundredthsOfDegree)
{
    // 9000 means right; kHatCentred survives the signed cast, as the base casts it back.
    Feed(Make(InputEvent::PadHat, device, 0, static_cast<int32_t>(hundredthsOfDegree)));
}

// Carries no device, because the base applies focus to the keyboard and the mouse together.
void InputSystemHeadless::LoseFocus() { Feed(Make(InputEvent::FocusLost)); }
void InputSystemHeadless::GainFocus() { Feed(Make(InputEvent::FocusGained)); }

int InputSystemHeadless::GetAcquireAttempts(uint32_t device) const
{
    // Uses find because operator[] would insert an entry, which a const method cannot do.
    auto it = m_attempts.find(device);
    return it == m_attempts.end() ? 0 : it->second;
}

bool InputSystemHeadless::SendRumble(uint32_t device, uint16_t left, uint16_t right)
{
    // Reached through SetRumble only for an attached game controller, so a request for an empty
    // index leaves no record.
    m_rumbles.push_back(Rumble{device, left, right});
    return true;
}

bool InputSystemHeadless::AllowAcquire(uint32_t device)
{
    // Refused attempts count too. After RefuseAcquire(1, 2), two calls to Acquire(1) fail, the
    // third gets through here, and the count is 3.
    ++m_attempts[device];
    int& refusals = m_refusals[device];
    if (refusals > 0) {
        --refusals;
        return false;
    }
    return true;
}

} // namespace input
