/*
 * Turns queued input events into per-device state and answers reads from that state. Pump drains
 * the queue, holds back changes that come too soon, and passes the rest to Apply, which alone
 * writes keys, buttons, axes and focus. Apply does not look at whether a device is acquired; only
 * the reads do, through Check. Pads keep their map entry after they leave, so a returning id finds
 * its old entry with its state reset. Backends add their part through the virtual hooks.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>

namespace input {

// Declared here so that this file needs no backend header; a signature changed at the definition
// must be changed here too.
std::unique_ptr<InputSystem> CreateInputSystemHeadless();
std::unique_ptr<InputSystem> CreateInputSystemSdl();

std::unique_ptr<InputSystem> InputSystem::Create(InputBackend backend)
{
    switch (backend) {
    case InputBackend::Sdl:
        // A null result from the SDL factory leaves the switch and falls back to the headless
        // form.
        if (auto sdl = CreateInputSystemSdl())
            return sdl;
        break;
    case InputBackend::Headless: break;
    }
    return CreateInputSystemHeadless();
}

// The Device defaults are attached and acquired, so both devices can be read from the start
// without an Acquire.
InputSystem::InputSystem()
{
    Device keyboard;
    keyboard.info.id = kKeyboardDevice;
    keyboard.info.type = DEVICE_TYPE_KEYBOARD;
    m_devices[kKeyboardDevice] = keyboard;
    Device mouse;
    mouse.info.id = kMouseDevice;
    mouse.info.type = DEVICE_TYPE_MOUSE;
    m_devices[kMouseDevice] = mouse;
}

namespace {

// What a press or a release is of: a key, a mouse button or one control of one pad; 0 for the
// events that are neither.
uint64_t PressSubject(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp: return 0x100000000ull | static_cast<uint32_t>(event.code & 0xFFFF);
    case InputEvent::MouseButtonDown:
    case InputEvent::MouseButtonUp: return 0x200000000ull | static_cast<uint32_t>(event.code & 0xFFFF);
    case InputEvent::PadButtonDown:
    case InputEvent::PadButtonUp:
        return 0x400000000ull | (static_cast<uint64_t>(event.device) << 16) | static_cast<uint32_t>(event.code & 0xFFFF);
    default: return 0;
    }
}

bool IsRelease(const InputEvent& event)
{
    return event.kind == InputEvent::KeyUp || event.kind == InputEvent::MouseButtonUp
        || event.kind == InputEvent::PadButtonUp;
}

} // namespace

void InputSystem::Pump()
{
    // The reads see states, not events: a press let go before the next poll would never be
    // seen down, nor a release pressed again be seen up. So a key, button or pad control
    // changes once a pump at most: a later change (and what follows it for the same one)
    // waits for the next pump, and every press and release is read for one poll at least.
    std::vector<InputEvent> events;
    // Held-over events go in front of the new ones to keep their order. The swap also empties
    // m_carried, which the loop below fills again for the next pump.
    events.swap(m_carried);
    for (const InputEvent& event : m_queue.TakeAll())
        events.push_back(event);
    struct Change {
        uint64_t subject;
        bool release;
        bool waiting;
    };
    // One entry for each subject met in this pump, holding the direction of its first change. For
    // down, up, down of one key in a single queue, this pump applies the down, the next the up,
    // and the third the last down.
    std::vector<Change> changes;
    for (const InputEvent& event : events) {
        const uint64_t subject = PressSubject(event);
        if (subject != 0) {
            auto it = std::find_if(changes.begin(), changes.end(),
                                   [subject](const Change& change) { return change.subject == subject; });
            if (it == changes.end()) {
                changes.push_back({subject, IsRelease(event), false});
            } else if (it->waiting || it->release != IsRelease(event)) {
                it->waiting = true;
                m_carried.push_back(event);
                continue;
            }
        }
        Apply(event);
    }
}

InputSystem::Device* InputSystem::Find(uint32_t id)
{
    auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : &it->second;
}

const InputSystem::Device* InputSystem::Find(uint32_t id) const
{
    auto it = m_devices.find(id);
    return it == m_devices.end() ? nullptr : &it->second;
}

// Gives the lowest index no device holds, or -1 when all four are taken. With pads at 0 and 1,
// removing the first frees 0 for the next arrival.
int InputSystem::FreeUserIndex() const
{
    for (int index = 0; index < kUserIndexCount; ++index) {
        const bool taken = std::any_of(m_devices.begin(), m_devices.end(),
                                       [index](const auto& entry) { return entry.second.info.userIndex == index; });
        if (!taken)
            return index;
    }
    return -1;
}

// The first switch handles keyboard, mouse, text, focus and pads coming or going, and returns. Pad
// controls go on to the second part, which needs an attached pad.
void InputSystem::Apply(const InputEvent& event)
{
    switch (event.kind) {
    case InputEvent::KeyDown:
    case InputEvent::KeyUp:
        if (event.code >= 0 && event.code < 256)
            m_keys[static_cast<size_t>(event.code)] = event.kind == InputEvent::KeyDown ? 0x80 : 0;
        return;
    case InputEvent::MouseMotion:
        m_mouse.dx += event.dx;
        m_mouse.dy += event.dy;
        m_mouse.wheel += event.value;
        return;
    case InputEvent::MouseButtonDown:
    case InputEvent::MouseButtonUp:
        if (event.code >= 0 && event.code < 4)
            m_mouse.buttons[event.code] = event.kind == InputEvent::MouseButtonDown ? 0x80 : 0;
        return;
    case InputEvent::Text:
        // Characters past 256 are dropped until TakeText empties the list.
        if (m_text.size() < 256)
            m_text.push_back(event.code);
        return;
    case InputEvent::FocusLost:
        // What was held when the focus went is let go, as the window sees no key-up for it.
        m_keys.fill(0);
        // This also discards motion and wheel not yet read.
        m_mouse = MouseState();
        for (uint32_t id : {kKeyboardDevice, kMouseDevice}) {
            Device& device = m_devices[id];
            device.acquired = false;
            device.lost = true;
        }
        return;
    case InputEvent::FocusGained:
        // Only the lost mark goes. The devices stay unacquired, so reads change from InputLost to
        // NotAcquired until Acquire is called.
        for (uint32_t id : {kKeyboardDevice, kMouseDevice})
            m_devices[id].lost = false;
        return;
    case InputEvent::PadAdded: {
        // The ids of the keyboard and the mouse are reserved; a pad under one of them would
        // overwrite that device.
        if (event.device == kKeyboardDevice || event.device == kMouseDevice)
            return;
        Device* device = Find(event.device);
        const bool known = device != nullptr;
        if (!device) {
            // A new entry starts out acquired, so a first arrival can be read at once, unlike a
            // returning one.
            device = &m_devices[event.device];
            device->info.id = event.device;
            device->info.type = DEVICE_TYPE_GAMEPAD;
        } else {
            // Back again: readable once the owner acquires it.
            device->acquired = false;
        }
        device->attached = true;
        device->pad = GamepadState();
        device->joystick = JoystickState();
        device->info.isGameController = event.code != 0;
        // Vendor 0x045E with product 0x028E gives 0x028E045E.
        device->info.productId = (static_cast<uint32_t>(event.value2 & 0xFFFF) << 16)
            | static_cast<uint32_t>(event.value & 0xFFFF);
        device->info.userIndex = device->info.isGameController ? FreeUserIndex() : -1;
        OnPadAdded(event.device, event);
        // The list gets a copy made at arrival; a later removal does not change it.
        if (!known)
            m_arrivals.push_back(device->info);
        return;
    }
    case InputEvent::PadRemoved:
        if (Device* device = Find(event.device); device && device->info.type == DEVICE_TYPE_GAMEPAD) {
            device->attached = false;
            device->acquired = false;
            // Gives the user index back, so that FreeUserIndex can hand it out again.
            device->info.userIndex = -1;
            device->pad = GamepadState();
            device->joystick = JoystickState();
            OnPadRemoved(event.device);
        }
        return;
    default: break;
    }

    Device* device = Find(event.device);
    if (!device || device->info.type != DEVICE_TYPE_GAMEPAD || !device->attached)
        return;
    GamepadState& pad = device->pad;
    JoystickState& joystick = device->joystick;
    const bool controller = device->info.isGameController;
    switch (event.kind) {
    case InputEvent::PadButtonDown:
    case InputEvent::PadButtonUp: {
        const bool down = event.kind == InputEvent::PadButtonDown;
        if (controller) {
            // For a game controller the code is the bit mask itself, while for a plain joystick it
            // is a button index.
            const uint16_t bit = static_cast<uint16_t>(event.code);
            pad.buttons = down ? (pad.buttons | bit) : (pad.buttons & ~bit);
        } else if (event.code >= 0 && event.code < kJoystickButtonCount) {
            joystick.buttons[event.code] = down ? 0x80 : 0;
        }
        break;
    }
    case InputEvent::PadAxisMotion:
        if (controller) {
            // Clamped before narrowing, since a cast alone would wrap: 32768 would become -32768
            // on a stick, and 256 would become 0 on a trigger. The axis code decides which of the
            // two is used.
            const int16_t stick = static_cast<int16_t>(std::clamp(event.value, -32768, 32767));
            const uint8_t trigger = static_cast<uint8_t>(std::clamp(event.value, 0, 255));
            switch (event.code) {
            case PAD_AXIS_LEFT_X: pad.thumbLX = stick; break;
            case PAD_AXIS_LEFT_Y: pad.thumbLY = stick; break;
            case PAD_AXIS_RIGHT_X: pad.thumbRX = stick; break;
            case PAD_AXIS_RIGHT_Y: pad.thumbRY = stick; break;
            case PAD_AXIS_LEFT_TRIGGER: pad.leftTrigger = trigger; break;
            case PAD_AXIS_RIGHT_TRIGGER: pad.rightTrigger = trigger; break;
            default: return;
            }
        } else if (event.code >= 0 && event.code < kJoystickAxisCount) {
            joystick.axes[event.code] = std::clamp(event.value, 0, 65535);
        }
        break;
    case InputEvent::PadHat:
        // kHatCentred travels as -1 in the signed field and turns back into 0xFFFFFFFF here.
        joystick.hat = static_cast<uint32_t>(event.value);
        break;
    default: return;
    }
    // Goes up even if the event repeated the old value; an unknown controller axis returns before
    // this.
    ++pad.packet;
}

std::vector<DeviceInfo> InputSystem::EnumerateDevices() const
{
    std::vector<DeviceInfo> devices;
    // The map runs in ascending id order, which puts the keyboard (1) and the mouse (2) before
    // pads with higher ids.
    for (const auto& [id, device] : m_devices) {
        if (device.attached)
            devices.push_back(device.info);
    }
    return devices;
}

std::vector<DeviceInfo> InputSystem::TakeArrivals()
{
    std::vector<DeviceInfo> arrivals;
    arrivals.swap(m_arrivals);
    return arrivals;
}

// Also answers for a detached pad, whose entry stays in the map.
bool InputSystem::GetDeviceInfo(uint32_t id, DeviceInfo& out) const
{
    const Device* device = Find(id);
    if (!device)
        return false;
    out = device->info;
    return true;
}

bool InputSystem::Acquire(uint32_t id)
{
    Device* device = Find(id);
    if (!device)
        return false;
    // Asked before the state checks, so the backend hears of attempts on a known device even when
    // it is detached or lost.
    const bool allowed = AllowAcquire(id);
    if (!device->attached || device->lost || !allowed)
        return false;
    device->acquired = true;
    return true;
}

void InputSystem::Unacquire(uint32_t id)
{
    if (Device* device = Find(id))
        device->acquired = false;
}

ReadResult InputSystem::Check(Device* device)
{
    if (!device)
        return ReadResult::NoDevice;
    // Comes before the acquired test because losing focus or unplugging clears that flag too, and
    // the caller would otherwise see NotAcquired.
    if (!device->attached || device->lost)
        return ReadResult::InputLost;
    return device->acquired ? ReadResult::Ok : ReadResult::NotAcquired;
}

ReadResult InputSystem::ReadKeyboard(uint8_t keys[256])
{
    const ReadResult result = Check(Find(kKeyboardDevice));
    if (result == ReadResult::Ok)
        std::copy(m_keys.begin(), m_keys.end(), keys);
    return result;
}

ReadResult InputSystem::ReadMouse(MouseState& out)
{
    const ReadResult result = Check(Find(kMouseDevice));
    if (result == ReadResult::Ok) {
        out = m_mouse;
        // Cleared only after a successful read, so a failed one loses no motion. A second read
        // with no Pump between gives zero motion but the same buttons.
        m_mouse.dx = m_mouse.dy = m_mouse.wheel = 0;
    }
    return result;
}

// Shared by both pad reads; the member pointer picks which state is copied. The keyboard and mouse
// ids answer NoDevice. The game controller flag is not checked, so the caller picks the read that
// suits the device.
template <class State>
ReadResult InputSystem::ReadPad(uint32_t id, State Device::* reading, State& out)
{
    Device* device = Find(id);
    if (device && device->info.type != DEVICE_TYPE_GAMEPAD)
        device = nullptr;
    const ReadResult result = Check(device);
    if (result == ReadResult::Ok)
        out = device->*reading;
    return result;
}

ReadResult InputSystem::ReadGamepad(uint32_t id, GamepadState& out)
{
    return ReadPad(id, &Device::pad, out);
}

ReadResult InputSystem::ReadJoystick(uint32_t id, JoystickState& out)
{
    return ReadPad(id, &Device::joystick, out);
}

bool InputSystem::SetRumble(int userIndex, uint16_t left, uint16_t right)
{
    // Keeps out -1, which a fifth game controller carries when no index was free.
    if (userIndex < 0 || userIndex >= kUserIndexCount)
        return false;
    for (auto& [id, device] : m_devices) {
        if (device.attached && device.info.isGameController && device.info.userIndex == userIndex)
            return SendRumble(id, left, right);
    }
    return false;
}

std::vector<int> InputSystem::TakeText()
{
    std::vector<int> text;
    text.swap(m_text);
    return text;
}

} // namespace input
