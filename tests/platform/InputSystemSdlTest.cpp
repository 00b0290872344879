// The SDL2 input layer on SDL's dummy video driver: events pushed into SDL's queue reach the
// layer's watch as the window layer's pump would hand them over, and a virtual joystick
// stands in for a game controller.

#include "platform/input/InputSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>

using namespace input;

namespace {

// Brings up SDL's video subsystem and the SDL input layer for each test, and takes them down in
// reverse order.
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the subsystem starts, because SDL picks its video driver at that
        // moment. With the dummy driver no display is needed.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        system = InputSystem::Create(InputBackend::Sdl);
        ASSERT_NE(system, nullptr);
        // A headless system would take no SDL events, and the tests would then fail for a reason
        // that has nothing to do with them.
        ASSERT_FALSE(system->IsHeadless());
    }
    void TearDown() override
    {
        // The layer listens to SDL's events, so it goes before the subsystem is shut down.
        system.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // SDL calls event watches during the push, on the pushing thread, and copies the event, so a
    // local copy is enough.
    static void Push(SDL_Event event) { SDL_PushEvent(&event); }

    // Sets both the scancode, which names the place of the key, and the keycode, which names its
    // meaning in the layout; the rest of the event stays zero.
    static SDL_Event Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        return event;
    }

    std::unique_ptr<InputSystem> system;
};

} // namespace

TEST_F(SdlInputTest, KeysTextAndMouseArriveThroughTheWatch)
{
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w));
    Push(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The middle character is two UTF-8 bytes, C3 A9. The text expected below doesn't have it, so
    // a character outside ASCII must be dropped whole, without stray bytes.
    std::strcpy(text.text.text, "h\xC3\xA9!");
    Push(text);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 7;
    motion.motion.yrel = -2;
    Push(motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    Push(wheel);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    Push(button);
    system->Pump();

    uint8_t keys[256] = {};
    ASSERT_EQ(system->ReadKeyboard(keys), ReadResult::Ok);
    // 17 is the engine's code for W and 14 the one for Backspace; 0x80 means down.
    EXPECT_EQ(keys[17], 0x80);
    EXPECT_EQ(keys[14], 0x80);
    // The 8 comes from the Backspace key press, which SDL doesn't report as text, and it keeps its
    // place ahead of the typed characters. W adds nothing, since a key press alone is not text.
    EXPECT_EQ(system->TakeText(), (std::vector<int>{8, 'h', '!'}));
    MouseState mouse;
    ASSERT_EQ(system->ReadMouse(mouse), ReadResult::Ok);
    EXPECT_EQ(mouse.dx, 7);
    EXPECT_EQ(mouse.dy, -2);
    EXPECT_EQ(mouse.wheel, -1);
    // The right button is index 1 in the engine's order, whatever number SDL gives it.
    EXPECT_EQ(mouse.buttons[1], 0x80);

    Push(Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(focus);
    system->Pump();
    EXPECT_EQ(system->ReadKeyboard(keys), ReadResult::InputLost);
    // While the window is without focus the keyboard can't be taken back; after the focus returns,
    // the same call has to succeed.
    EXPECT_FALSE(system->Acquire(kKeyboardDevice));
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(focus);
    system->Pump();
    EXPECT_TRUE(system->Acquire(kKeyboardDevice));
}

TEST_F(SdlInputTest, VirtualControllerComesAndGoes)
{
    // The axis and button counts are those of a full game controller, so each SDL controller
    // control has a place on the virtual device.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_PumpEvents();
    system->Pump();
    const std::vector<DeviceInfo> arrivals = system->TakeArrivals();
    // Counts on no other controller being attached to the machine that runs the test.
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].type, DEVICE_TYPE_GAMEPAD);
    EXPECT_TRUE(arrivals[0].isGameController);
    EXPECT_EQ(arrivals[0].userIndex, 0);
    const uint32_t id = arrivals[0].id;

    SDL_Joystick* joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks() && !joystick; ++i) {
        if (SDL_JoystickIsVirtual(i))
            joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(i));
    }
    ASSERT_NE(joystick, nullptr);
    // Setting a virtual control only stores the value; the update below makes SDL compare it with
    // the last state and send the events.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);   // pushed up
    SDL_JoystickUpdate();
    SDL_PumpEvents();
    system->Pump();
    GamepadState pad;
    ASSERT_EQ(system->ReadGamepad(id, pad), ReadResult::Ok);
    EXPECT_EQ(pad.buttons & kPadA, kPadA);
    // SDL's axis grows downwards and the engine's upwards. Turning -32768 round gives 32768, which
    // doesn't fit in 16 bits, so the reading stops at 32767.
    EXPECT_EQ(pad.thumbLY, 32767);

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    SDL_PumpEvents();
    system->Pump();
    EXPECT_EQ(system->ReadGamepad(id, pad), ReadResult::InputLost);
}

TEST_F(SdlInputTest, EventsHeardOnAnotherThreadArriveWhole)
{
    // The window layer pumps SDL on its own thread; the game thread reads meanwhile.
    std::thread pumping([] {
        for (int i = 0; i < 500; ++i) {
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.xrel = 1;
            // The watch runs inside this call, on this thread, while the main thread pumps and
            // reads.
            SDL_PushEvent(&motion);
            SDL_FlushEvent(SDL_MOUSEMOTION);   // SDL's own queue is not the layer's
        }
    });
    int total = 0;
    MouseState mouse;
    for (int i = 0; i < 200; ++i) {
        system->Pump();
        // A read uses up the motion it returns, so the deltas can be added without counting any
        // twice.
        if (system->ReadMouse(mouse) == ReadResult::Ok)
            total += mouse.dx;
    }
    // The last pump must come after the join, or motion pushed in between would be missing from
    // the total.
    pumping.join();
    system->Pump();
    ASSERT_EQ(system->ReadMouse(mouse), ReadResult::Ok);
    EXPECT_EQ(total + mouse.dx, 500);
}
