#pragma once
// The display the windows are shown on: native windows, the cursor, the keyboard state, the
// refresh rate and the events that come from them. Two forms: a headless one that shows
// nothing and remembers what it was asked (CI, tests, a machine without a display), and one
// over SDL2. Display::Open is the one place that chooses. Calls may come from any thread;
// events are read on the thread that opened the display (the application thread), and the
// SDL form carries out window changes there too, at its next PumpEvents.

#include "platform/app/WindowMessages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace app {

using NativeWindowId = uint32_t;  // 0 is none

enum class DisplayKind {
    Automatic,  // SDL2 when a display can be opened, else headless
    Headless,
};

struct DisplayMode {
    int width = 0;
    int height = 0;
    bool operator==(const DisplayMode&) const = default;
};

struct NativeEvent {
    enum Kind {
        Close,
        Minimized,
        Restored,
        Moved,        // x, y: the new client origin in screen coordinates
        FocusGained,
        FocusLost,
        KeyDown,      // key: a virtual-key code
        KeyUp,
        MouseMove,    // x, y: client coordinates of the native window
        ButtonDown,   // button: 0 left, 1 right, 2 middle
        ButtonUp,
        ButtonDoubleClick,
    };
    Kind kind = Close;
    NativeWindowId window = 0;
    int x = 0;
    int y = 0;
    uint32_t key = 0;
    int button = 0;
    uint32_t modifiers = 0;  // MK_* of the buttons and keys held
};

class Display {
public:
    virtual ~Display() = default;

    // The display to use: 'kind', and for Automatic whether one can be opened. With
    // 'openGLWindows' its native windows are made for OpenGL, when it can be loaded.
    static std::unique_ptr<Display> Open(DisplayKind kind, bool openGLWindows = false);

    virtual bool IsHeadless() const = 0;
    // True once the connection to the display has broken: every window has been told to
    // close and the program should end with a failure status.
    virtual bool IsLost() const { return false; }
    virtual int GetSystemMetric(int index) const = 0;
    // Frames per second of the screen.
    virtual int GetRefreshRate() const = 0;
    // Every mode the primary display offers, in the system's order (modes that differ only in
    // depth or rate repeat); false, with none, when its current mode cannot be read.
    virtual bool GetDisplayModes(std::vector<DisplayMode>& modes) const = 0;

    // native windows; 'client' is the client area in screen coordinates
    virtual NativeWindowId CreateNativeWindow(const char* title, const Rect& client, bool fullScreen) = 0;
    virtual void DestroyNativeWindow(NativeWindowId window) = 0;
    virtual void SetTitle(NativeWindowId window, const char* title) = 0;
    virtual void Place(NativeWindowId window, const Rect& client) = 0;
    // SW_* values.
    virtual void Show(NativeWindowId window, int showCmd) = 0;
    virtual void Raise(NativeWindowId window) = 0;
    // Shows a frame of one colour (0xAARRGGBB) in the window.
    virtual void Present(NativeWindowId window, uint32_t colour) = 0;
    // The SDL_Window* of a native window, for a graphics backend that draws into it; null
    // headless, and before the display's thread made the window.
    virtual void* GetSdlWindow(NativeWindowId window) const = 0;

    // cursor and keys
    virtual void ShowCursor(bool show) = 0;
    // Confines the cursor to a rectangle in screen coordinates; null releases it.
    virtual void ClipCursor(const Rect* screen) = 0;
    virtual Point GetCursorPos() const = 0;
    virtual void SetCursorPos(Point screen) = 0;
    virtual bool IsKeyDown(uint32_t virtualKey) const = 0;
    // Caps Lock and the other keys that toggle.
    virtual bool IsKeyToggled(uint32_t virtualKey) const = 0;

    // Hands every event that arrived since the last call to 'sink'.
    virtual void PumpEvents(const std::function<void(const NativeEvent&)>& sink) = 0;
};

// The display windows are shown on: a headless one until SetDisplay installs another. The
// caller keeps the display alive while it is installed.
Display& GetDisplay();
void SetDisplay(Display* display);

} // namespace app
