// The SDL2 input layer. An event watch hears SDL's events as the thread that pumps them (the
// window layer's) receives them, turns them into the layer's events and pushes them into the
// locked queue; the game thread applies them at its next poll. Controllers are opened and
// closed by the watch as they come and go; the rumble, sent from the game thread, finds them
// under the same lock. SDL's joystick lock, when both are held, is always taken first: SDL
// holds it while it announces devices to the watch.

#include "platform/input/InputSystem.h"
#include "platform/input/ScanCodes.h"

#include <SDL.h>

#include <map>
#include <mutex>
#include <string>

namespace input {
namespace {

// Buttons outside the list, such as the guide button, give 0, which is no button's bit.
uint16_t ControllerBit(uint8_t button)
{
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return kPadA;
    case SDL_CONTROLLER_BUTTON_B: return kPadB;
    case SDL_CONTROLLER_BUTTON_X: return kPadX;
    case SDL_CONTROLLER_BUTTON_Y: return kPadY;
    case SDL_CONTROLLER_BUTTON_BACK: return kPadBack;
    case SDL_CONTROLLER_BUTTON_START: return kPadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return kPadLeftThumb;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return kPadRightThumb;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return kPadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return kPadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kPadDPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kPadDPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kPadDPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kPadDPadRight;
    default: return 0;
    }
}

// Hundredths of a degree, clockwise from up: right-down is 135 degrees, so 13500. Up is itself 0,
// which is why the centred hat needs a value of its own; a combination that no case names counts
// as centred too.
uint32_t HatOf(uint8_t hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kHatCentred;
    }
}

// SDL counts left 1, middle 2, right 3 while the engine puts right before middle, so subtracting
// one would swap the two. Unlisted buttons give -1, since 0 already means the left button.
int MouseButtonOf(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    default: return -1;
    }
}

class InputSystemSdl final : public InputSystem {
public:
    InputSystemSdl()
    {
        // The watch comes first: the subsystem announces the pads attached now as it starts.
        SDL_AddEventWatch(&InputSystemSdl::Watch, this);
        // Added may run inside this call, before the constructor returns. It finds the base class,
        // m_mutex, m_pads and m_nextId ready because they are initialised before this body starts.
        m_started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }

    ~InputSystemSdl() override
    {
        // Unhooked first, so that nothing SDL announces during the closing below comes back into
        // an object that is going away.
        SDL_DelEventWatch(&InputSystemSdl::Watch, this);
        SDL_LockJoysticks();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The handles have to be closed while the subsystem still runs, hence before
            // SDL_QuitSubSystem. Entries of pads unplugged earlier are still in the map, and Close
            // does nothing harmful to them.
            for (auto& [id, pad] : m_pads)
                Close(pad);
            m_pads.clear();
        }
        SDL_UnlockJoysticks();
        // SDL counts the starts of a subsystem, so only a start that succeeded may be matched by a
        // quit; otherwise another user's start would be undone.
        if (m_started)
            SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        // SDL keeps its error text per thread and frees it only for threads of its own; the
        // thread that made and ends this layer is the engine's.
        SDL_TLSCleanup();
    }

    bool IsHeadless() const override { return false; }

protected:
    // False for an id that has no open game controller, which covers unplugged pads and plain
    // joysticks.
    bool SendRumble(uint32_t device, uint16_t left, uint16_t right) override
    {
        SDL_LockJoysticks();
        bool sent = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_pads.find(device);
            if (it != m_pads.end() && it->second.controller) {
                Pad& pad = it->second;
                sent = true;
                if (pad.left != left || pad.right != right) {
                    pad.left = left;
                    pad.right = right;
                    // A held rumble lasts until changed, as the engine expects; SDL's longest
                    // is 65 s.
                    sent = SDL_GameControllerRumble(pad.controller, left, right, 0xFFFF) == 0;
                }
            }
        }
        SDL_UnlockJoysticks();
        return sent;
    }

private:
    // An entry outlives its device: unplugging closes the handles but leaves the entry and its
    // guid in the map, where Added looks for them when a pad comes back.
    struct Pad {
        SDL_GameController* controller = nullptr;
        // For a game controller this is borrowed from 'controller' and goes with it; for a plain
        // joystick it is the handle to close.
        SDL_Joystick* joystick = nullptr;
        // SDL gives a fresh instance number at each plugging in, so it can't serve as the lasting
        // id that the engine sees.
        SDL_JoystickID instance = -1;
        // Tells the kind of device and not the single unit: two pads of one model can carry the
        // same text.
        std::string guid;
        bool attached = false;
        uint16_t left = 0;
        uint16_t right = 0;
    };

    // One handle is closed and not both, because closing a controller releases its joystick as
    // well.
    static void Close(Pad& pad)
    {
        if (pad.controller)
            SDL_GameControllerClose(pad.controller);
        else if (pad.joystick)
            SDL_JoystickClose(pad.joystick);
        // Cleared so that a second Close on the same entry finds nothing to release, and so that
        // IdOfInstance and SendRumble pass the entry over.
        pad.controller = nullptr;
        pad.joystick = nullptr;
        pad.attached = false;
        pad.instance = -1;
    }

    // Static because SDL calls a plain function; 'self' is the pointer handed over with
    // SDL_AddEventWatch. SDL ignores what a watch returns.
    static int SDLCALL Watch(void* self, SDL_Event* event)
    {
        static_cast<InputSystemSdl*>(self)->Hear(*event);
        return 0;
    }

    // The id of the pad with that instance, 0 when none.
    uint32_t IdOfInstance(SDL_JoystickID instance) const
    {
        // Callers hold m_mutex. Ids start at 16, so 0 can't be mistaken for a pad.
        for (const auto& [id, pad] : m_pads) {
            if (pad.attached && pad.instance == instance)
                return id;
        }
        return 0;
    }

    // Opens the device before taking m_mutex: SDL's open calls take the joystick lock, which must
    // not be asked for while m_mutex is held. The index is good only for opening; afterwards the
    // instance number identifies the pad.
    void Added(int index)
    {
        // The text is 32 hexadecimal digits and a terminator, so 64 characters are ample.
        char text[64] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), text, sizeof(text));
        Pad opened;
        opened.guid = text;
        // A device SDL has a button mapping for is opened as a controller, the others as bare
        // joysticks. That choice later decides which family of events the pad is heard through.
        if (SDL_IsGameController(index)) {
            opened.controller = SDL_GameControllerOpen(index);
            opened.joystick = opened.controller ? SDL_GameControllerGetJoystick(opened.controller) : nullptr;
        } else {
            opened.joystick = SDL_JoystickOpen(index);
        }
        if (!opened.joystick)
            return;
        opened.instance = SDL_JoystickInstanceID(opened.joystick);
        opened.attached = true;

        std::unique_lock<std::mutex> lock(m_mutex);
        if (IdOfInstance(opened.instance) != 0) {
            // Released before Close for the same lock order. SDL counts openings of one device, so
            // this gives back only the extra one and the pad in the map stays open.
            lock.unlock();
            Close(opened);   // already open: the subsystem announced it twice
            return;
        }
        // The same kind of pad plugged in again takes back its id.
        uint32_t id = 0;
        // The map is walked in id order, so the lowest free match wins: with two pads of one model
        // on 16 and 17, both unplugged, the first to return gets 16 whichever it was.
        for (auto& [known, pad] : m_pads) {
            if (!pad.attached && pad.guid == opened.guid) {
                id = known;
                break;
            }
        }
        if (id == 0)
            id = m_nextId++;
        // Replaces the whole entry, so the remembered rumble strengths start again from 0 along
        // with the new handle.
        m_pads[id] = opened;

        InputEvent out;
        out.kind = InputEvent::PadAdded;
        out.device = id;
        // Tells the reader how to take the codes that follow: 1 for engine button bits and named
        // axes, 0 for the joystick's raw numbers.
        out.code = opened.controller ? 1 : 0;
        out.value = SDL_JoystickGetVendor(opened.joystick);
        out.value2 = SDL_JoystickGetProduct(opened.joystick);
        GetQueue().Push(out);
    }

    void Removed(SDL_JoystickID instance)
    {
        // Taken before m_mutex because Close calls into SDL while m_mutex is held. An instance
        // that was not opened here is ignored.
        SDL_LockJoysticks();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (const uint32_t id = IdOfInstance(instance)) {
                Close(m_pads[id]);
                InputEvent out;
                out.kind = InputEvent::PadRemoved;
                out.device = id;
                GetQueue().Push(out);
            }
        }
        SDL_UnlockJoysticks();
    }

    // Pads opened as game controllers report through the controller events only.
    uint32_t PadOf(SDL_JoystickID instance, bool controllerEvent)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const uint32_t id = IdOfInstance(instance);
        // SDL reports a game controller's press twice, as a joystick event and as a controller
        // event. The flag must agree with how the pad was opened; the other report gets 0 and Hear
        // drops it, so one press counts once.
        if (id == 0 || (m_pads[id].controller != nullptr) != controllerEvent)
            return 0;
        return id;
    }

    // Cases that return have pushed their event or want none. Cases that break are pad events and
    // share the device test at the end, so they must set out.device first.
    void Hear(const SDL_Event& event)
    {
        InputEvent out;
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // SDL's repeats of a held key are not filtered, so they arrive as further KeyDown
            // events.
            out.kind = event.type == SDL_KEYDOWN ? InputEvent::KeyDown : InputEvent::KeyUp;
            out.device = kKeyboardDevice;
            out.code = KeyCodeOfUsage(event.key.keysym.scancode);
            if (out.code != 0)
                GetQueue().Push(out);
            // Backspace and Return type their characters as the window's character messages do.
            if (event.type == SDL_KEYDOWN
                && (event.key.keysym.sym == SDLK_BACKSPACE || event.key.keysym.sym == SDLK_RETURN)) {
                // 'out' still names the keyboard as its device. Return thus gives a KeyDown with
                // its key code, then a Text with 13.
                out.kind = InputEvent::Text;
                out.code = event.key.keysym.sym == SDLK_BACKSPACE ? 8 : 13;
                GetQueue().Push(out);
            }
            return;
        case SDL_TEXTINPUT:
            // The text is UTF-8 and only printable ASCII passes. Bytes of other characters are 128
            // or more, so "aé" (61 C3 A9) pushes just 97. The unsigned cast keeps those bytes from
            // turning negative.
            for (const char* c = event.text.text; *c; ++c) {
                const unsigned char ch = static_cast<unsigned char>(*c);
                if (ch >= 32 && ch <= 126) {
                    out.kind = InputEvent::Text;
                    out.device = kKeyboardDevice;
                    out.code = ch;
                    GetQueue().Push(out);
                }
            }
            return;
        case SDL_MOUSEMOTION:
            out.kind = InputEvent::MouseMotion;
            out.device = kMouseDevice;
            out.dx = event.motion.xrel;
            out.dy = event.motion.yrel;
            GetQueue().Push(out);
            return;
        case SDL_MOUSEWHEEL:
            out.kind = InputEvent::MouseMotion;
            out.device = kMouseDevice;
            // With the direction flipped SDL reports the opposite sign, so a y of -1 becomes 1 and
            // the wheel reads the same under either setting.
            out.value = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
            GetQueue().Push(out);
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.kind = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::MouseButtonDown : InputEvent::MouseButtonUp;
            out.device = kMouseDevice;
            out.code = MouseButtonOf(event.button.button);
            if (out.code >= 0)
                GetQueue().Push(out);
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.kind = InputEvent::FocusLost;
                GetQueue().Push(out);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.kind = InputEvent::FocusGained;
                GetQueue().Push(out);
            }
            return;
        // 'which' is a device index here but an instance number in the removal below and in the
        // other pad events; the two are not interchangeable.
        case SDL_JOYDEVICEADDED: Added(event.jdevice.which); return;
        case SDL_JOYDEVICEREMOVED: Removed(event.jdevice.which); return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            out.kind = event.type == SDL_CONTROLLERBUTTONDOWN ? InputEvent::PadButtonDown : InputEvent::PadButtonUp;
            out.device = PadOf(event.cbutton.which, true);
            out.code = ControllerBit(event.cbutton.button);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            out.kind = InputEvent::PadAxisMotion;
            out.device = PadOf(event.caxis.which, true);
            const int value = event.caxis.value;
            switch (event.caxis.axis) {
            // SDL's sticks grow downwards; the engine's, as XInput's, upwards.
            case SDL_CONTROLLER_AXIS_LEFTX: out.code = PAD_AXIS_LEFT_X; out.value = value; break;
            // -1 - value turns -32768..32767 exactly into 32767..-32768. Plain negation would make
            // 32768 of the lowest value, past the 16-bit range; the price is that a stick at rest
            // reads -1.
            case SDL_CONTROLLER_AXIS_LEFTY: out.code = PAD_AXIS_LEFT_Y; out.value = -1 - value; break;
            case SDL_CONTROLLER_AXIS_RIGHTX: out.code = PAD_AXIS_RIGHT_X; out.value = value; break;
            case SDL_CONTROLLER_AXIS_RIGHTY: out.code = PAD_AXIS_RIGHT_Y; out.value = -1 - value; break;
            case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
                out.code = PAD_AXIS_LEFT_TRIGGER;
                // Scales 0..32767 to 0..255, rounding down: half a pull, 16384, gives 127, and 255
                // comes only at 32767.
                out.value = value <= 0 ? 0 : value * 255 / 32767;
                break;
            case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
                out.code = PAD_AXIS_RIGHT_TRIGGER;
                out.value = value <= 0 ? 0 : value * 255 / 32767;
                break;
            default: return;
            }
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            out.kind = event.type == SDL_JOYBUTTONDOWN ? InputEvent::PadButtonDown : InputEvent::PadButtonUp;
            out.device = PadOf(event.jbutton.which, false);
            // The joystick's own button number, not a bit as in the controller case.
            out.code = event.jbutton.button;
            break;
        case SDL_JOYAXISMOTION:
            out.kind = InputEvent::PadAxisMotion;
            out.device = PadOf(event.jaxis.which, false);
            out.code = event.jaxis.axis;
            // Moves -32768..32767 to 0..65535, so a centred axis reads 32768.
            out.value = event.jaxis.value + 32768;
            break;
        case SDL_JOYHATMOTION:
            // One hat per pad is passed on; PadHat carries no hat number that could tell a second
            // one apart.
            if (event.jhat.hat != 0)
                return;
            out.kind = InputEvent::PadHat;
            out.device = PadOf(event.jhat.which, false);
            out.value = static_cast<int32_t>(HatOf(event.jhat.value));
            break;
        default: return;
        }
        // PadOf gave 0 for an unknown pad or for the wrong family of events.
        if (out.device != 0)
            GetQueue().Push(out);
    }

    // Guards m_pads and m_nextId, which the pumping thread changes and the game thread's rumble
    // reads.
    std::mutex m_mutex;
    // Keyed by the engine's id. Entries are not erased before the destructor, so an id stays tied
    // to one guid.
    std::map<uint32_t, Pad> m_pads;
    uint32_t m_nextId = 16;
    bool m_started = false;
};

} // namespace

std::unique_ptr<InputSystem> CreateInputSystemSdl()
{
    // The window layer pumps SDL's events; without its video there is no one to hear.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    return std::make_unique<InputSystemSdl>();
}

} // namespace input
