/*
 * Keeps a table of windows and gives them handles, geometry, visibility and messages on top of a
 * Display. A handle names a slot and a generation, and Lookup turns it into a record or null,
 * which is how stale handles are noticed. Only a window without a parent or owner has a native
 * window; children and owned pop-ups use that of their top-level window. Moves and size changes
 * are written to the record under one lock and announced after it is released. PumpDisplayEvents
 * runs the other way, turning native events into messages.
 */
#include "platform/app/Window.h"

#include "platform/app/Display.h"

#include <mutex>
#include <vector>

namespace app {
namespace {

// One slot of the table. It is free when 'window' is null; the generation outlives the window so
// that a reused slot gives a new handle.
struct WindowRecord {
    Window* window = nullptr;
    uint32_t generation = 0;
    ThreadId thread = 0;
    WindowHandle parent;  // parent of a child, owner of a pop-up
    std::string className;
    std::string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    // The whole window with its frame: in screen coordinates for a top-level window or pop-up,
    // relative to the parent's client area for a child.
    Rect rect;
    int showCmd = SW_HIDE;
    NativeWindowId native = 0;
    WindowHandle inputTarget;  // top-level: the owned pop-up that takes its input
};

// Recursive because functions that hold it call others that take it, as SetForegroundWindow does
// with TopLevelOf.
std::recursive_mutex g_windowsMutex;
std::vector<WindowRecord> g_windows(1);  // slot 0 is never used: a zero handle is null

// The pointer holds only while g_windowsMutex is held: Create may grow the vector, which moves the
// records.
WindowRecord* Lookup(WindowHandle handle)
{
    const uint32_t slot = handle.Slot();
    if (slot == 0 || slot >= g_windows.size())
        return nullptr;
    WindowRecord& record = g_windows[slot];
    return record.window && record.generation == handle.Generation() ? &record : nullptr;
}

bool IsChild(const WindowRecord& record)
{
    return (record.style & WS_CHILD) != 0;
}

bool IsOverlay(const WindowRecord& record)
{
    return !IsChild(record) && record.parent;
}

bool IsNativeTopLevel(const WindowRecord& record)
{
    return !IsChild(record) && !record.parent;
}

Rect ClientInsets(uint32_t style, uint32_t exStyle)
{
    Rect insets;
    Display& display = GetDisplay();
    // In Windows WS_CAPTION includes the plain border's bit, so all its bits are compared. With a
    // frame of 3, a caption of 19 and an edge of 2, a captioned window with a client edge has
    // insets 5, 21, 5, 5.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const int frame = display.GetSystemMetric(SM_CXDLGFRAME);
        insets = {frame, display.GetSystemMetric(SM_CYCAPTION), frame, frame};
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        const int edge = display.GetSystemMetric(SM_CXEDGE);
        insets.left += edge;
        insets.top += edge;
        insets.right += edge;
        insets.bottom += edge;
    }
    return insets;
}

// The client area of a record in screen coordinates.
Rect ScreenClient(const WindowRecord& record)
{
    const Rect insets = ClientInsets(record.style, record.exStyle);
    Rect client{record.rect.left + insets.left, record.rect.top + insets.top, record.rect.right - insets.right,
                record.rect.bottom - insets.bottom};
    // A child's rectangle starts from its parent's client corner, so that corner is added, through
    // as many levels as there are. With the parent's client area at 100, 50, a child at 10, 5
    // without insets lands at 110, 55.
    if (IsChild(record)) {
        if (const WindowRecord* parent = Lookup(record.parent)) {
            const Rect origin = ScreenClient(*parent);
            client.left += origin.left;
            client.right += origin.left;
            client.top += origin.top;
            client.bottom += origin.top;
        }
    }
    return client;
}

bool FullScreenStyle(const WindowRecord& record)
{
    Display& display = GetDisplay();
    // On a 1920 by 1080 screen, 0, 0, 1920, 1080 without a caption qualifies; a right edge of 1919
    // does not.
    return (record.style & WS_CAPTION) != WS_CAPTION && record.rect.left <= 0 && record.rect.top <= 0
        && record.rect.right >= display.GetSystemMetric(SM_CXSCREEN)
        && record.rect.bottom >= display.GetSystemMetric(SM_CYSCREEN);
}

void Notify(WindowHandle window, ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // On the window's own thread the message is handled before this returns; for another thread it
    // is posted, so the caller does not wait for it.
    if (thread == GetCurrentThreadId())
        SendMessage(window, message, wParam, lParam);
    else
        PostMessage(window, message, wParam, lParam);
}

WindowHandle TopLevelOf(WindowHandle handle)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(handle);
    // Climbs through parents and owners; a stale link on the way ends the loop with a null record
    // and so a null handle.
    while (record && !IsNativeTopLevel(*record)) {
        handle = record->parent;
        record = Lookup(handle);
    }
    return record ? handle : WindowHandle();
}

} // namespace

Window::~Window()
{
    DestroyWindow();
}

// Fills a free slot, makes the native window or registers the pop-up for input, then lets
// WM_CREATE refuse. False when this object already has a window or WM_CREATE answers -1.
bool Window::Create(const WindowCreate& create)
{
    if (m_handle)
        return false;
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        uint32_t slot = 1;
        while (slot < g_windows.size() && g_windows[slot].window)
            ++slot;
        if (slot == g_windows.size())
            g_windows.emplace_back();
        WindowRecord& record = g_windows[slot];
        // Read before the record is reset. If slot 3 last had generation 4, the new handle is slot
        // 3, generation 5, and handles with 4 no longer match.
        const uint32_t generation = record.generation + 1;
        record = WindowRecord{};
        record.window = this;
        record.generation = generation;
        record.thread = GetCurrentThreadId();
        record.parent = create.parent;
        record.className = create.className ? create.className : "";
        record.title = create.title ? create.title : "";
        record.style = create.style;
        record.exStyle = create.exStyle;
        record.rect = create.rect;
        record.showCmd = (create.style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
        m_handle = WindowHandle::Make(slot, generation);
        if (IsNativeTopLevel(record)) {
            record.native = GetDisplay().CreateNativeWindow(record.title.c_str(), ScreenClient(record),
                                                            FullScreenStyle(record));
            if (record.showCmd != SW_HIDE)
                GetDisplay().Show(record.native, record.showCmd);
        } else if (IsOverlay(record)) {
            // The newest pop-up takes over the input of its top-level window from any earlier one.
            const WindowHandle top = TopLevelOf(record.parent);
            if (WindowRecord* owner = Lookup(top))
                owner->inputTarget = m_handle;
        }
    }
    // Sent with the lock released and the handle already set, so the procedure can call functions
    // on this window or create children in it.
    if (SendMessage(m_handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow();
        return false;
    }
    return true;
}

// Runs WM_DESTROY while the record can still be queried, then destroys the children, then frees
// the slot. Once that is done the handle is null and a further call does nothing, so the
// destructor may follow an explicit call.
void Window::DestroyWindow()
{
    if (!m_handle)
        return;
    const WindowHandle handle = m_handle;
    WindowProc(WM_DESTROY, 0, 0);
    std::vector<Window*> children;
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        // Collected first and destroyed after the unlock, because each DestroyWindow runs a window
        // procedure and changes the table.
        for (const WindowRecord& record : g_windows) {
            if (record.window && record.parent == handle && IsChild(record))
                children.push_back(record.window);
        }
    }
    for (Window* child : children)
        child->DestroyWindow();
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    if (WindowRecord* record = Lookup(handle)) {
        if (record->native)
            GetDisplay().DestroyNativeWindow(record->native);
        for (WindowRecord& other : g_windows) {
            if (other.window && other.inputTarget == handle)
                other.inputTarget = WindowHandle();
        }
        // Only the pointer is cleared: the generation must stay for Create to count on from.
        record->window = nullptr;
    }
    m_handle = WindowHandle();
}

intptr_t Window::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return DefWindowProc(message, wParam, lParam);
}

intptr_t Window::DefWindowProc(uint32_t message, uintptr_t, intptr_t)
{
    if (message == WM_CLOSE)
        DestroyWindow();
    return 0;
}

Window* FindWindowOnThisThread(WindowHandle window)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    // Windows of other threads count as not found, so DispatchMessage does not run a window
    // procedure on the wrong thread.
    return record && record->thread == GetCurrentThreadId() ? record->window : nullptr;
}

// 0 for a stale handle; thread ids start at 1, so IsWindow, PostMessage and SendMessage can take 0
// as no window.
ThreadId GetWindowThread(WindowHandle window)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    return record ? record->thread : 0;
}

bool IsWindow(WindowHandle window)
{
    return GetWindowThread(window) != 0;
}

WindowHandle GetParent(WindowHandle window)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    return record ? record->parent : WindowHandle();
}

bool GetWindowRect(WindowHandle window, Rect& out)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    if (!record)
        return false;
    out = record->rect;
    return true;
}

bool GetClientRect(WindowHandle window, Rect& out)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    if (!record)
        return false;
    const Rect client = ScreenClient(*record);
    // Insets wider than the window would give a negative size, so it stops at 0: a width of 4 with
    // 3 taken on each side is -2, reported as 0.
    out = Rect{0, 0, client.Width() > 0 ? client.Width() : 0, client.Height() > 0 ? client.Height() : 0};
    return true;
}

Point ClientToScreen(WindowHandle window, Point point)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    // A stale handle leaves the point as it was.
    if (const WindowRecord* record = Lookup(window)) {
        const Rect client = ScreenClient(*record);
        point.x += client.left;
        point.y += client.top;
    }
    return point;
}

Point ScreenToClient(WindowHandle window, Point point)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    if (const WindowRecord* record = Lookup(window)) {
        const Rect client = ScreenClient(*record);
        point.x -= client.left;
        point.y -= client.top;
    }
    return point;
}

bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, uint32_t flags)
{
    ThreadId thread = 0;
    bool moved = false, sized = false, shown = false;
    Rect client;
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        WindowRecord* record = Lookup(window);
        if (!record)
            return false;
        thread = record->thread;
        Rect rect = record->rect;
        // The far edges shift by the same distance, worked out before the near ones are
        // overwritten: left 10, right 110 and x 30 give right 130, then left 30.
        if (!(flags & SWP_NOMOVE)) {
            rect.right += x - rect.left;
            rect.bottom += y - rect.top;
            rect.left = x;
            rect.top = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            rect.right = rect.left + width;
            rect.bottom = rect.top + height;
        }
        // Compared with the old rectangle before it is replaced, so a call that changes nothing
        // sends no message.
        moved = rect.left != record->rect.left || rect.top != record->rect.top;
        sized = rect.Width() != record->rect.Width() || rect.Height() != record->rect.Height();
        record->rect = rect;
        if ((flags & SWP_SHOWWINDOW) && record->showCmd == SW_HIDE) {
            record->showCmd = SW_SHOWNORMAL;
            shown = true;
        }
        client = ScreenClient(*record);
        if (record->native) {
            GetDisplay().Place(record->native, client);
            if (shown)
                GetDisplay().Show(record->native, SW_SHOWNORMAL);
        }
    }
    // The lock is released by now, since Notify may run the window procedure. WM_MOVE carries the
    // client corner on the screen, WM_SIZE the client size.
    if (moved)
        Notify(window, thread, WM_MOVE, 0, MakePointParam(client.left, client.top));
    if (sized)
        Notify(window, thread, WM_SIZE, SIZE_RESTORED, MakePointParam(client.Width(), client.Height()));
    return true;
}

Rect AdjustWindowRectEx(const Rect& client, uint32_t style, uint32_t exStyle)
{
    const Rect insets = ClientInsets(style, exStyle);
    // The reverse of the subtraction in ScreenClient: with insets 3, 19, 3, 3 a client area of 640
    // by 480 needs a window of 646 by 502.
    return Rect{client.left - insets.left, client.top - insets.top, client.right + insets.right,
                client.bottom + insets.bottom};
}

// Returns whether the window was shown before, not whether the call worked; a stale handle also
// gives false.
bool ShowWindow(WindowHandle window, int showCmd)
{
    ThreadId thread = 0;
    int previous = SW_HIDE;
    Rect client;
    {
        std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
        WindowRecord* record = Lookup(window);
        if (!record)
            return false;
        thread = record->thread;
        previous = record->showCmd;
        // Commands are reduced to the state they lead to, so IsIconic and the next call's look at
        // the previous state compare with one value.
        int state = showCmd;
        if (showCmd == SW_MINIMIZE)
            state = SW_SHOWMINIMIZED;
        else if (showCmd == SW_RESTORE || showCmd == SW_SHOW)
            state = SW_SHOWNORMAL;
        record->showCmd = state;
        client = ScreenClient(*record);
        if (record->native)
            GetDisplay().Show(record->native, showCmd);
    }
    const bool wasMinimized = previous == SW_SHOWMINIMIZED;
    const bool isMinimized = showCmd == SW_MINIMIZE || showCmd == SW_SHOWMINIMIZED;
    if (isMinimized && !wasMinimized)
        Notify(window, thread, WM_SIZE, SIZE_MINIMIZED, 0);
    else if (!isMinimized && wasMinimized)
        Notify(window, thread, WM_SIZE, SIZE_RESTORED, MakePointParam(client.Width(), client.Height()));
    return previous != SW_HIDE;
}

bool GetWindowPlacement(WindowHandle window, WindowPlacement& out)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    if (!record)
        return false;
    // A hidden window is reported as normal, so a placement that is saved and set again shows it.
    out.showCmd = record->showCmd == SW_HIDE ? SW_SHOWNORMAL : record->showCmd;
    out.normalPosition = record->rect;
    return true;
}

bool SetWindowPlacement(WindowHandle window, const WindowPlacement& placement)
{
    const Rect& r = placement.normalPosition;
    // The rectangle goes first, so a WM_SIZE that ShowWindow sends on restoring has the new size.
    if (!SetWindowPos(window, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE))
        return false;
    ShowWindow(window, placement.showCmd);
    return true;
}

bool IsIconic(WindowHandle window)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    return record && record->showCmd == SW_SHOWMINIMIZED;
}

bool SetForegroundWindow(WindowHandle window)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    // A child or pop-up brings its top-level window forward, as it has no native window of its
    // own.
    const WindowRecord* record = Lookup(TopLevelOf(window));
    if (!record)
        return false;
    GetDisplay().Raise(record->native);
    return true;
}

bool SetWindowText(WindowHandle window, const char* text)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    WindowRecord* record = Lookup(window);
    if (!record)
        return false;
    record->title = text ? text : "";
    if (record->native)
        GetDisplay().SetTitle(record->native, record->title.c_str());
    return true;
}

std::string GetWindowText(WindowHandle window)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(window);
    return record ? record->title : std::string();
}

bool PresentWindow(WindowHandle window, uint32_t colour)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(TopLevelOf(window));
    if (!record)
        return false;
    GetDisplay().Present(record->native, colour);
    return true;
}

NativeWindowId GetNativeWindow(WindowHandle window)
{
    std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
    const WindowRecord* record = Lookup(TopLevelOf(window));
    return record ? record->native : 0;
}

void PumpDisplayEvents()
{
    // The lock covers only the search and the values copied from it; messages go out afterwards,
    // because ShowWindow may run a window procedure.
    GetDisplay().PumpEvents([](const NativeEvent& event) {
        WindowHandle top, target;
        Rect topClient, targetClient;
        {
            std::lock_guard<std::recursive_mutex> lock(g_windowsMutex);
            for (size_t slot = 1; slot < g_windows.size(); ++slot) {
                WindowRecord& record = g_windows[slot];
                if (record.window && record.native == event.window && IsNativeTopLevel(record)) {
                    top = WindowHandle::Make(static_cast<uint32_t>(slot), record.generation);
                    topClient = ScreenClient(record);
                    // event.x and event.y are the new client corner on the screen, so the whole
                    // rectangle shifts by the difference: a client left of 103 and an event.x of
                    // 203 add 100 to both sides. topClient stays old until all four edges are
                    // done.
                    if (event.kind == NativeEvent::Moved) {
                        record.rect.right += event.x - topClient.left;
                        record.rect.left += event.x - topClient.left;
                        record.rect.bottom += event.y - topClient.top;
                        record.rect.top += event.y - topClient.top;
                        topClient = ScreenClient(record);
                    }
                    // Keyboard and mouse go to the pop-up if one is registered and alive,
                    // otherwise to the top-level window.
                    target = Lookup(record.inputTarget) ? record.inputTarget : top;
                    targetClient = ScreenClient(*Lookup(target));
                    break;
                }
            }
        }
        if (!top)
            return;
        // Mouse positions arrive in the native window's client coordinates.
        const int x = event.x + topClient.left - targetClient.left;
        // With the native client area's top at 50, the pop-up's at 90 and event.y at 45, the
        // pop-up gets 45 + 50 - 90 = 5. Without a pop-up the two offsets cancel.
        const int y = event.y + topClient.top - targetClient.top;
        static const uint32_t kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static const uint32_t kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        static const uint32_t kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN};
        // Keeps the index inside the three-entry tables; anything else counts as the first button.
        const int button = event.button >= 0 && event.button < 3 ? event.button : 0;
        switch (event.kind) {
        case NativeEvent::Close: PostMessage(top, WM_CLOSE, 0, 0); break;
        // Goes through ShowWindow rather than a bare message, so that the recorded state that
        // IsIconic reads changes too.
        case NativeEvent::Minimized: ShowWindow(top, SW_SHOWMINIMIZED); break;
        case NativeEvent::Restored: ShowWindow(top, SW_RESTORE); break;
        case NativeEvent::Moved: PostMessage(top, WM_MOVE, 0, MakePointParam(topClient.left, topClient.top)); break;
        case NativeEvent::FocusGained: PostMessage(top, WM_ACTIVATE, WA_ACTIVE, 0); break;
        case NativeEvent::FocusLost: PostMessage(top, WM_ACTIVATE, WA_INACTIVE, 0); break;
        case NativeEvent::KeyDown: PostMessage(target, WM_KEYDOWN, event.key, event.modifiers); break;
        case NativeEvent::KeyUp: PostMessage(target, WM_KEYUP, event.key, event.modifiers); break;
        case NativeEvent::MouseMove: PostMessage(target, WM_MOUSEMOVE, event.modifiers, MakePointParam(x, y)); break;
        case NativeEvent::ButtonDown: PostMessage(target, kDown[button], event.modifiers, MakePointParam(x, y)); break;
        case NativeEvent::ButtonUp: PostMessage(target, kUp[button], event.modifiers, MakePointParam(x, y)); break;
        case NativeEvent::ButtonDoubleClick:
            PostMessage(target, kDouble[button], event.modifiers, MakePointParam(x, y));
            break;
        }
    });
}

} // namespace app
