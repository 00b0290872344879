/*
 * Shows the windows through SDL2 and keeps SDL's window calls on the thread that opened the
 * display. Callers get ids, and their requests become steps that Run executes at once on that
 * thread or queues for PumpEvents. PumpEvents first runs the queued steps, then translates SDL's
 * events for the sink, then refreshes the cursor and Caps Lock state that other threads read.
 * Should the X connection break, a flag turns further requests into no-ops and the pump sends each
 * window one Close. OpenSdlDisplay decides whether this display can be used and starts SDL's video
 * before constructing it.
 */
#include "platform/os/DisplayLoss.h"
#include "platform/app/DisplaySdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace app {
namespace {

// Maps an SDL key to the virtual-key code the windows expect. Letters arrive from SDL in lower
// case while virtual keys use upper case: 'a' (97) becomes 97 - 97 + 65 = 65, 'A'. A result of 0
// means the key has no mapping, and Translate drops its event.
uint32_t VirtualKeyOf(SDL_Keycode key)
{
    if (key >= 'a' && key <= 'z')
        return static_cast<uint32_t>(key - 'a' + 'A');
    if (key >= '0' && key <= '9')
        return static_cast<uint32_t>(key);
    switch (key) {
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    // Left and right modifier keys share one virtual key, so the side is lost from here on.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    default: break;
    }
    // Both sets number F1 to F12 in sequence, so the offset carries over: SDLK_F5 is 4 past
    // SDLK_F1 and gives VK_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
    if (key >= 32 && key < 127)
        return static_cast<uint32_t>(key);
    return 0;
}

int ButtonIndex(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return 0;
    }
}

class DisplaySdl final : public Display {
public:
    // Needs SDL's video subsystem to be running already; OpenSdlDisplay starts it and the
    // destructor gives it back. The constructing thread becomes the display's thread. m_openGL
    // ends up true only when the library was asked for and also loaded, so a failed load leaves
    // plain windows.
    explicit DisplaySdl(bool openGL)
        : m_thread(std::this_thread::get_id())
        , m_openGL(openGL && SDL_GL_LoadLibrary(nullptr) == 0)
    {
        SDL_DisplayMode mode{};
        // When the desktop mode cannot be read, the member defaults of 1280 x 720 at 60 stand. SDL
        // reports a rate of 0 when it does not know it, and 60 is kept then too.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            m_screenWidth = mode.w;
            m_screenHeight = mode.h;
            if (mode.refresh_rate > 0)
                m_refreshRate = mode.refresh_rate;
        }
    }

    ~DisplaySdl() override
    {
        // Over a lost connection every X call would fail again; what is left goes with the
        // process.
        if (m_lost.load())
            return;
        // Torn down in reverse of the setup: windows first, then the GL library if this object
        // loaded it, and the video subsystem they depend on last.
        for (auto& [id, window] : m_windows)
            SDL_DestroyWindow(window.sdl);
        if (m_openGL)
            SDL_GL_UnloadLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool IsHeadless() const override { return false; }
    bool IsLost() const override { return m_lost.load(); }

    int GetSystemMetric(int index) const override
    {
        // Read without the lock because the screen size is written only in the constructor.
        switch (index) {
        case SM_CXSCREEN: return m_screenWidth;
        case SM_CYSCREEN: return m_screenHeight;
        default: return 0;  // the window manager draws the frames; the client is the window
        }
    }

    int GetRefreshRate() const override { return m_refreshRate; }

    bool GetDisplayModes(std::vector<DisplayMode>& modes) const override
    {
        modes.clear();
        SDL_DisplayMode current{};
        // The values read here are not used; the call only tells whether the display can be
        // queried. A single mode that fails below is skipped without failing the whole list.
        if (SDL_GetCurrentDisplayMode(0, &current) != 0)
            return false;
        const int count = SDL_GetNumDisplayModes(0);
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(0, i, &mode) == 0)
                modes.push_back(DisplayMode{mode.w, mode.h});
        }
        return true;
    }

    NativeWindowId CreateNativeWindow(const char* title, const Rect& client, bool fullScreen) override
    {
        // The lock is still held when Run takes it again, which is one reason the mutex is
        // recursive.
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        const NativeWindowId id = m_nextWindow++;
        // The record exists before the SDL window does, so the id is valid at once on any thread.
        // Its sdl pointer stays null until the step has run, and also if SDL cannot create the
        // window.
        m_windows[id] = Native{nullptr, title ? title : "", client, fullScreen};
        Run([this, id] {
            Native& native = m_windows[id];
            // Windows start hidden and appear through Show. The OpenGL flag has to be given at
            // creation, which is why the choice is made once for the whole display.
            const Uint32 flags = SDL_WINDOW_HIDDEN | (native.fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) |
                                 (m_openGL ? SDL_WINDOW_OPENGL : 0);
            // An empty client area is raised to 1 x 1: a 0 x 300 client makes a 1 x 300 window.
            native.sdl = SDL_CreateWindow(native.title.c_str(), native.client.left, native.client.top,
                                          native.client.Width() > 0 ? native.client.Width() : 1,
                                          native.client.Height() > 0 ? native.client.Height() : 1, flags);
            WatchConnection(native.sdl);
        });
        return id;
    }

    void DestroyNativeWindow(NativeWindowId id) override
    {
        // Run drops its step once the connection is lost, so the record is erased here directly
        // and no SDL call is made.
        if (m_lost.load()) {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            m_windows.erase(id);
            return;
        }
        Run([this, id] {
            if (auto it = m_windows.find(id); it != m_windows.end()) {
                // The loss is tested again because a step run earlier in the same pump may have
                // broken the connection after this one was queued.
                if (it->second.sdl && !m_lost.load())
                    SDL_DestroyWindow(it->second.sdl);
                m_windows.erase(it);
            }
        });
    }

    void SetTitle(NativeWindowId id, const char* title) override
    {
        // Copied now, since the step may run at a later pump, when the caller's string may be
        // gone.
        std::string text = title ? title : "";
        Run([this, id, text] {
            if (SDL_Window* window = Find(id))
                SDL_SetWindowTitle(window, text.c_str());
        });
    }

    void Place(NativeWindowId id, const Rect& client) override
    {
        Run([this, id, client] {
            SDL_Window* window = Find(id);
            // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain full-screen bit, so this test
            // matches either kind. A full-screen window keeps the place SDL gave it.
            if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP))
                return;
            SDL_SetWindowPosition(window, client.left, client.top);
            // An empty rectangle moves the window but leaves its size alone.
            if (client.Width() > 0 && client.Height() > 0)
                SDL_SetWindowSize(window, client.Width(), client.Height());
        });
    }

    void Show(NativeWindowId id, int showCmd) override
    {
        Run([this, id, showCmd] {
            SDL_Window* window = Find(id);
            if (!window)
                return;
            switch (showCmd) {
            case SW_HIDE: SDL_HideWindow(window); break;
            case SW_MINIMIZE:
            case SW_SHOWMINIMIZED:
                // A window that is already minimized is not asked again.
                if (!(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED))
                    SDL_MinimizeWindow(window);
                break;
            case SW_RESTORE:
                // Shown first, because the window may be hidden as well as minimized.
                SDL_ShowWindow(window);
                SDL_RestoreWindow(window);
                break;
            default: SDL_ShowWindow(window); break;
            }
        });
    }

    void Raise(NativeWindowId id) override
    {
        Run([this, id] {
            if (SDL_Window* window = Find(id)) {
                // Raising alone would not bring back a minimized window, so it is restored first.
                if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED)
                    SDL_RestoreWindow(window);
                SDL_RaiseWindow(window);
            }
        });
    }

    void Present(NativeWindowId id, uint32_t colour) override
    {
        Run([this, id, colour] {
            SDL_Window* window = Find(id);
            // Fetched anew for each frame because SDL invalidates a window's surface when the
            // window is resized. The surface belongs to the window and must not be freed here.
            SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
            if (!surface)
                return;
            // The alpha byte is ignored: 0xFF336699 fills with red 0x33, green 0x66 and blue 0x99.
            SDL_FillRect(surface, nullptr,
                         SDL_MapRGB(surface->format, (colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
            SDL_UpdateWindowSurface(window);
        });
    }

    void* GetSdlWindow(NativeWindowId id) const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_windows.find(id);
        return it != m_windows.end() ? it->second.sdl : nullptr;
    }

    void ShowCursor(bool show) override
    {
        Run([show] { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); });
    }

    void ClipCursor(const Rect* screen) override
    {
        const bool grab = screen != nullptr;
        Run([this, grab] {
            for (auto& [id, native] : m_windows) {
                // A record can be in the map before its SDL window is made, so null pointers are
                // passed over.
                if (native.sdl)
                    SDL_SetWindowGrab(native.sdl, grab ? SDL_TRUE : SDL_FALSE);
            }
        });
    }

    Point GetCursorPos() const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_cursor;
    }

    void SetCursorPos(Point screen) override
    {
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // Stored at once so that GetCursorPos answers the new position even when the warp
            // itself waits for the next pump. A later pump replaces it with what SDL reports.
            m_cursor = screen;
        }
        Run([screen] { SDL_WarpMouseGlobal(screen.x, screen.y); });
    }

    bool IsKeyDown(uint32_t virtualKey) const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Answers from the keys Translate has recorded, so the state is as fresh as the last pump.
        return m_keysDown.count(virtualKey) != 0;
    }

    bool IsKeyToggled(uint32_t virtualKey) const override
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Caps Lock is the one toggle tracked here; other keys answer false.
        return virtualKey == VK_CAPITAL && m_capsLock;
    }

    // Must be called on the display's thread, since it runs SDL window calls and polls SDL's
    // events. The sink is called without m_mutex held.
    void PumpEvents(const std::function<void(const NativeEvent&)>& sink) override
    {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // Taking the whole queue in one swap keeps other threads' lock waits short. Steps
            // queued while these run are left for the next pump.
            work.swap(m_work);
        }
        for (const auto& step : work) {
            // Locked per step, not for the whole batch, so other threads get a turn between steps.
            // The steps rely on this lock when they use Find or m_windows.
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            step();
        }
        if (m_lost.load()) {
            ReportLoss(sink);
            return;
        }
        SDL_Event event;
        // The poll itself can discover the broken connection, so the flag is tested after it and
        // before the event is translated.
        while (SDL_PollEvent(&event) && !m_lost.load())
            Translate(event, sink);
        if (m_lost.load()) {
            ReportLoss(sink);
            return;
        }
        int x = 0, y = 0;
        // Mouse events give window coordinates, while GetCursorPos promises screen coordinates, so
        // the position is asked for separately.
        const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
        (void)buttons;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_cursor = Point{x, y};
        m_capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    }

private:
    // What is known of one window. Title, client and fullScreen hold the creation request until
    // the step on the display's thread uses it; later title and place changes go straight to SDL
    // and are not written back.
    struct Native {
        SDL_Window* sdl = nullptr;
        std::string title;
        Rect client;
        bool fullScreen = false;
    };

    // Xlib ends the process when its connection breaks, from inside whatever call noticed,
    // with the game thread still running. This exit handler returns instead: Xlib then answers
    // every later call on the connection at once, and the next pump closes the windows so the
    // program shuts down in order.
    static void OnConnectionLost(::Display*, void* self)
    {
        // Can be reached from inside an SDL call made by a step, with m_mutex held, so it only
        // sets flags and leaves closing the windows to the pump.
        static_cast<DisplaySdl*>(self)->m_lost.store(true);
        os::MarkDisplayLost();
    }

    // Xlib's own handler would end the process before the exit handler is reached.
    static int OnIoError(::Display*) { return 0; }

    void WatchConnection(SDL_Window* window)
    {
        // The handlers are installed once, with the first window that exposes an X11 connection. A
        // failed creation passes null and leaves the next window to try.
        if (m_watching || !window)
            return;
        SDL_SysWMinfo info;
        // SDL requires the version to be filled in before SDL_GetWindowWMInfo, which otherwise
        // refuses the struct.
        SDL_VERSION(&info.version);
        // Under another subsystem, such as Wayland, there is no Xlib connection to watch and
        // nothing is installed.
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
            XSetIOErrorHandler(&DisplaySdl::OnIoError);
            XSetIOErrorExitHandler(info.info.x11.display, &DisplaySdl::OnConnectionLost, this);
            m_watching = true;
        }
    }

    // Once: every window is told to close, as a session's end would.
    void ReportLoss(const std::function<void(const NativeEvent&)>& sink)
    {
        if (m_lossReported)
            return;
        // Set before the sink is called, so a pump started from within a Close handler does not
        // report again.
        m_lossReported = true;
        std::fprintf(stderr, "qdv: the connection to the display was lost; shutting down\n");
        std::vector<NativeWindowId> windows;
        {
            // The ids are copied and the lock released before the sink runs, because a Close
            // handler may destroy its window and so change m_windows.
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            for (auto& [id, native] : m_windows)
                windows.push_back(id);
        }
        for (NativeWindowId id : windows)
            sink(NativeEvent{NativeEvent::Close, id});
    }

    // On the display's thread the work runs at once; from another it waits for the next pump.
    // Over a lost connection only the bookkeeping runs.
    void Run(std::function<void()> step)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Steps queued before the loss are discarded along with this one.
        if (m_lost.load()) {
            m_work.clear();
            return;
        }
        // The step runs with the lock held, just as it would from PumpEvents, so it can touch
        // m_windows either way.
        if (std::this_thread::get_id() == m_thread)
            step();
        else
            m_work.push_back(std::move(step));
    }

    // The caller must hold m_mutex. Null covers both an unknown id and a window SDL has not made,
    // so steps need only one test.
    SDL_Window* Find(NativeWindowId id)
    {
        auto it = m_windows.find(id);
        return it == m_windows.end() ? nullptr : it->second.sdl;
    }

    // SDL numbers its windows independently of our ids, so the event's number is matched against
    // each window. The result 0 means that none of ours fits.
    NativeWindowId IdOf(Uint32 sdlWindowId)
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (auto& [id, native] : m_windows) {
            if (native.sdl && SDL_GetWindowID(native.sdl) == sdlWindowId)
                return id;
        }
        return 0;
    }

    // Takes the buttons from the caller because motion events carry their own button state, while
    // the keys are read from SDL's current modifier state.
    uint32_t Modifiers(Uint32 mouseButtons)
    {
        const SDL_Keymod keys = SDL_GetModState();
        uint32_t modifiers = 0;
        if (mouseButtons & SDL_BUTTON_LMASK)
            modifiers |= MK_LBUTTON;
        if (mouseButtons & SDL_BUTTON_RMASK)
            modifiers |= MK_RBUTTON;
        if (mouseButtons & SDL_BUTTON_MMASK)
            modifiers |= MK_MBUTTON;
        if (keys & KMOD_SHIFT)
            modifiers |= MK_SHIFT;
        if (keys & KMOD_CTRL)
            modifiers |= MK_CONTROL;
        return modifiers;
    }

    void Translate(const SDL_Event& event, const std::function<void(const NativeEvent&)>& sink)
    {
        NativeEvent out;
        switch (event.type) {
        case SDL_WINDOWEVENT:
            out.window = IdOf(event.window.windowID);
            switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE: out.kind = NativeEvent::Close; break;
            case SDL_WINDOWEVENT_MINIMIZED: out.kind = NativeEvent::Minimized; break;
            case SDL_WINDOWEVENT_RESTORED: out.kind = NativeEvent::Restored; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = NativeEvent::FocusGained; break;
            case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = NativeEvent::FocusLost; break;
            case SDL_WINDOWEVENT_MOVED:
                out.kind = NativeEvent::Moved;
                out.x = event.window.data1;
                out.y = event.window.data2;
                break;
            // Other window events, such as size changes and exposure, are not passed on.
            default: return;
            }
            break;
        case SDL_QUIT:
            // The last window's close already came as a window event; a quit request from the
            // system (a session ending) closes every window.
            for (auto& [id, native] : m_windows)
                sink(NativeEvent{NativeEvent::Close, id});
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            out.window = IdOf(event.key.windowID);
            out.kind = event.type == SDL_KEYDOWN ? NativeEvent::KeyDown : NativeEvent::KeyUp;
            out.key = VirtualKeyOf(event.key.keysym.sym);
            if (out.key == 0)
                return;
            if (event.key.keysym.mod & KMOD_SHIFT)
                out.modifiers |= MK_SHIFT;
            if (event.key.keysym.mod & KMOD_CTRL)
                out.modifiers |= MK_CONTROL;
            // The braces of this case end the lock before the sink is called below. The key state
            // is recorded even when the event matches no window and is then dropped.
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            if (event.type == SDL_KEYDOWN)
                m_keysDown.insert(out.key);
            else
                m_keysDown.erase(out.key);
            break;
        }
        case SDL_MOUSEMOTION:
            out.window = IdOf(event.motion.windowID);
            out.kind = NativeEvent::MouseMove;
            out.x = event.motion.x;
            out.y = event.motion.y;
            out.modifiers = Modifiers(event.motion.state);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.window = IdOf(event.button.windowID);
            // Release is tested first, so letting go after a double click is still ButtonUp. Only
            // a click count of exactly 2 is a double click; a third quick press is a plain
            // ButtonDown.
            out.kind = event.type == SDL_MOUSEBUTTONUP ? NativeEvent::ButtonUp
                : event.button.clicks == 2             ? NativeEvent::ButtonDoubleClick
                                                       : NativeEvent::ButtonDown;
            out.x = event.button.x;
            out.y = event.button.y;
            out.button = ButtonIndex(event.button.button);
            // SDL's button events carry no state of the other buttons, so it is asked for here.
            out.modifiers = Modifiers(SDL_GetMouseState(nullptr, nullptr));
            break;
        default: return;
        }
        // Events that belong to none of our windows have id 0 and end here.
        if (out.window)
            sink(out);
    }

    const std::thread::id m_thread;
    mutable std::recursive_mutex m_mutex;
    // Windows made for OpenGL take the OpenGL backend's context; the one-colour frames of the
    // null backend work on them too. GL is loaded only when asked: its driver stays out of
    // programs that do not draw with it.
    const bool m_openGL;
    std::map<NativeWindowId, Native> m_windows;
    NativeWindowId m_nextWindow = 1;
    // Steps from other threads, run in the order they were queued, so a window created and then
    // placed by one thread exists before it is placed.
    std::vector<std::function<void()>> m_work;
    int m_screenWidth = 1280;
    int m_screenHeight = 720;
    int m_refreshRate = 60;
    Point m_cursor;
    std::set<uint32_t> m_keysDown;
    bool m_capsLock = false;
    // Atomic because it is set from inside Xlib's handler and read on any thread, in places
    // without the lock.
    std::atomic<bool> m_lost{false};
    bool m_watching = false;
    bool m_lossReported = false;
};

} // namespace

std::unique_ptr<Display> OpenSdlDisplay(bool openGLWindows)
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With neither variable set to something, SDL is not touched at all and no message is printed.
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        return nullptr;
    const char* named = x11 && *x11 ? x11 : wayland;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "qdv: could not open the display \"%s\" (%s); running headless\n", named,
                     SDL_GetError());
        return nullptr;
    }
    // When no display answers SDL settles for a driver that shows nothing; the headless
    // display does that job and says so. A driver asked for by name is kept.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    // If SDL picks a driver other than x11 or wayland unasked, the display is refused; the same
    // driver named in SDL_VIDEODRIVER is accepted.
    if ((!asked || !*asked) && (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
        std::fprintf(stderr, "qdv: could not open the display \"%s\" (SDL offered the \"%s\" driver); running headless\n",
                     named, driver ? driver : "");
        // Balances the SDL_InitSubSystem above, since no DisplaySdl is made whose destructor would
        // do it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<DisplaySdl>(openGLWindows);
}

} // namespace app
