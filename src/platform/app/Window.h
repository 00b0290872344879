#pragma once
// Windows, in place of the system's. A window belongs to the thread that created it: its
// procedure runs there (ThreadMessages.h). A top-level window without an owner is shown by the
// display (Display.h) as a native window; a child window is a rectangle in its parent's client
// area; a pop-up with an owner lies over its owner's native window and receives its keyboard
// and mouse input (the engine's render window over the view). Geometry, text and show state
// may be read and changed from any thread through the handle functions; the layer holds one
// lock for them. Rectangles of top-level and pop-up windows are in screen coordinates, of
// child windows in their parent's client coordinates.

#include "platform/app/Display.h"
#include "platform/app/ThreadMessages.h"
#include "platform/app/WindowHandle.h"
#include "platform/app/WindowMessages.h"

#include <string>

namespace app {

struct WindowCreate {
    const char* className = "";
    const char* title = "";
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;
    WindowHandle parent;  // the parent of a child, the owner of a pop-up
};

struct WindowPlacement {
    int showCmd = SW_SHOWNORMAL;
    Rect normalPosition;
};

class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Destroys the window when it still exists.
    virtual ~Window();

    // Registers the window on the calling thread and sends WM_CREATE; a result of -1 destroys
    // it again and Create answers false.
    bool Create(const WindowCreate& create);
    // Sends WM_DESTROY to the window, then destroys its children, then forgets the handle.
    void DestroyWindow();

    WindowHandle GetSafeHandle() const { return m_handle; }

    virtual intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // WM_CLOSE destroys the window; everything else answers 0.
    intptr_t DefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

private:
    WindowHandle m_handle;
};

// The window of a handle when it lives on the calling thread; null otherwise.
Window* FindWindowOnThisThread(WindowHandle window);
// 0 when the handle is stale.
ThreadId GetWindowThread(WindowHandle window);
bool IsWindow(WindowHandle window);
WindowHandle GetParent(WindowHandle window);

// geometry
bool GetWindowRect(WindowHandle window, Rect& out);
// {0, 0, width, height} of the client area.
bool GetClientRect(WindowHandle window, Rect& out);
Point ClientToScreen(WindowHandle window, Point point);
Point ScreenToClient(WindowHandle window, Point point);
// Moves and sizes (flags SWP_*). WM_MOVE and WM_SIZE go to the window: sent on its own thread,
// posted to it from another, so no thread waits on one that is busy.
bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags);
// The frame a window of this style needs around a client rectangle.
Rect AdjustWindowRectEx(const Rect& client, uint32_t style, uint32_t exStyle);

// show state
bool ShowWindow(WindowHandle window, int showCmd);
bool GetWindowPlacement(WindowHandle window, WindowPlacement& out);
bool SetWindowPlacement(WindowHandle window, const WindowPlacement& placement);
bool IsIconic(WindowHandle window);
bool SetForegroundWindow(WindowHandle window);
bool SetWindowText(WindowHandle window, const char* text);
std::string GetWindowText(WindowHandle window);

// Shows a frame of one colour (0xAARRGGBB) in the native window the window lies in.
bool PresentWindow(WindowHandle window, uint32_t colour);
// The native window the window lies in; 0 for a stale handle.
NativeWindowId GetNativeWindow(WindowHandle window);

// The display's events become window messages: close, activation, moves and minimising go to
// the native window's top-level window, keys and mouse to the pop-up lying over it. Call on
// the display's thread.
void PumpDisplayEvents();

} // namespace app
