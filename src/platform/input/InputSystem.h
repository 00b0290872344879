#pragma once
// The input layer: the keyboard, the mouse and the game controllers and joysticks of the
// machine, read once a frame by the control manager. Two forms share everything but where the
// events come from: the headless one (InputSystemHeadless.h) is fed a scripted queue by tests
// and integration runs; the SDL2 one hears SDL's events on the thread that pumps them (the
// window layer's) and hands them over through a locked queue. InputSystem::Create is the one
// place that chooses.
//
// Threads: everything here runs on the game thread except the queue's Push. Pump applies the
// queued events to the device states; the reads answer from those states, so nothing is
// written by one thread while another reads it.
//
// Devices: one keyboard and one mouse always exist; controllers and joysticks come and go.
// A device that went away, or whose input was lost (focus), reads InputLost until Acquire
// succeeds again; Acquire never blocks. A controller that the SDL controller database knows
// is a game controller: it reads XInput-shaped state and gets the lowest free user index 0..3,
// which carries its rumble; any other joystick reads DirectInput-shaped state and never rumbles.

#include "platform/input/InputEvent.h"
#include "platform/input/InputEventQueue.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace input {

enum class InputBackend {
    Headless,
    Sdl,
};

// Device types by the low byte DirectInput gives them.
enum DeviceType : uint8_t {
    DEVICE_TYPE_MOUSE = 0x12,
    DEVICE_TYPE_KEYBOARD = 0x13,
    DEVICE_TYPE_GAMEPAD = 0x15,
};

constexpr uint32_t kKeyboardDevice = 1;
constexpr uint32_t kMouseDevice = 2;
constexpr int kUserIndexCount = 4;

struct DeviceInfo {
    uint32_t id = 0;
    DeviceType type = DEVICE_TYPE_KEYBOARD;
    // (product << 16) | vendor, as a product GUID's first 32 bits; 0 when unknown.
    uint32_t productId = 0;
    bool isGameController = false;
    int userIndex = -1;   // game controllers only, while attached
};

enum class ReadResult {
    Ok,
    InputLost,     // gone or lost: Acquire, then read again next poll
    NotAcquired,
    NoDevice,
};

struct MouseState {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;
    uint8_t buttons[4] = {};   // 0x80 while held
};

struct GamepadState {
    uint32_t packet = 0;       // changes whenever the state does
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

struct JoystickState {
    int32_t axes[kJoystickAxisCount] = {32768, 32768, 32768, 32768, 32768, 32768};
    uint32_t hat = kHatCentred;
    uint8_t buttons[kJoystickButtonCount] = {};   // 0x80 while held
};

class InputSystem {
public:
    static std::unique_ptr<InputSystem> Create(InputBackend backend);

    virtual ~InputSystem() = default;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    virtual bool IsHeadless() const = 0;

    // The queue any thread may push events into.
    InputEventQueue& GetQueue() { return m_queue; }
    // Game thread, once a poll: applies the queued events; a key, mouse button or pad control
    // changes once a pump, its later changes wait for the next pumps, in order.
    void Pump();

    // Every device attached now, keyboard and mouse first.
    std::vector<DeviceInfo> EnumerateDevices() const;
    // Controllers that arrived with new ids since the last call.
    std::vector<DeviceInfo> TakeArrivals();
    bool GetDeviceInfo(uint32_t id, DeviceInfo& out) const;

    // Makes the device readable again; false while it is away or refuses.
    bool Acquire(uint32_t id);
    void Unacquire(uint32_t id);

    // reads
    ReadResult ReadKeyboard(uint8_t keys[256]);
    // The motion and wheel since the last read, and the buttons held.
    ReadResult ReadMouse(MouseState& out);
    ReadResult ReadGamepad(uint32_t id, GamepadState& out);
    ReadResult ReadJoystick(uint32_t id, JoystickState& out);

    // Motor speeds of the game controller at that user index; false when none is there.
    bool SetRumble(int userIndex, uint16_t left, uint16_t right);

    // Characters typed since the last call (8 backspace, 13 return, else 32..126).
    std::vector<int> TakeText();

protected:
    InputSystem();

    // The backend's part of arrivals, departures and rumble.
    virtual void OnPadAdded(uint32_t, const InputEvent&) {}
    virtual void OnPadRemoved(uint32_t) {}
    virtual bool SendRumble(uint32_t device, uint16_t left, uint16_t right) = 0;
    // Whether Acquire may succeed now; the headless form can refuse for a test.
    virtual bool AllowAcquire(uint32_t) { return true; }

private:
    struct Device {
        DeviceInfo info;
        bool attached = true;
        bool acquired = true;
        bool lost = false;
        GamepadState pad;
        JoystickState joystick;
    };

    void Apply(const InputEvent& event);
    Device* Find(uint32_t id);
    const Device* Find(uint32_t id) const;
    ReadResult Check(Device* device);
    template <class State>
    ReadResult ReadPad(uint32_t id, State Device::* reading, State& out);
    int FreeUserIndex() const;

    InputEventQueue m_queue;
    std::vector<InputEvent> m_carried;   // changes held over from the last pump, in order
    std::map<uint32_t, Device> m_devices;
    std::vector<DeviceInfo> m_arrivals;
    std::array<uint8_t, 256> m_keys{};
    MouseState m_mouse;
    std::vector<int> m_text;
};

} // namespace input
