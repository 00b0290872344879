/*
 * Keeps a display's state in memory behind one mutex. Window, cursor and mode calls update or read
 * records that can be looked up afterwards, while injected events wait in a queue until PumpEvents
 * takes them. Each method defined here locks for itself and none calls another while holding the
 * lock, which matters because the mutex is not recursive. Calls on an unknown window id change
 * nothing.
 */
#include "platform/app/DisplayHeadless.h"

#include <algorithm>
#include <utility>

namespace app {

bool DisplayHeadless::GetDisplayModes(std::vector<DisplayMode>& modes) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared before the check, so a failed read leaves the caller an empty list and not stale
    // modes.
    modes.clear();
    if (!m_modesReadable)
        return false;
    modes = m_modes;
    return true;
}

void DisplayHeadless::SetDisplayModes(std::vector<DisplayMode> modes, bool readable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modes = std::move(modes);
    m_modesReadable = readable;
}

int DisplayHeadless::GetSystemMetric(int index) const
{
    // The screen size can change through SetScreenSize, so it is read under the lock; the frame
    // sizes are fixed and unlisted metrics give 0.
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (index) {
    case SM_CXSCREEN: return m_screenWidth;
    case SM_CYSCREEN: return m_screenHeight;
    case SM_CXDLGFRAME: return 3;
    case SM_CYCAPTION: return 19;
    case SM_CXEDGE: return 2;
    default: return 0;
    }
}

NativeWindowId DisplayHeadless::CreateNativeWindow(const char* title, const Rect& client, bool fullScreen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids count up from 1 and a destroyed window's id is not handed out again, so a stale id finds
    // no record and 0 stays free to mean none.
    const NativeWindowId id = m_nextWindow++;
    // The members left out keep their defaults: hidden, not raised, nothing presented.
    m_windows[id] = NativeWindow{title ? title : "", client, fullScreen};
    return id;
}

void DisplayHeadless::DestroyNativeWindow(NativeWindowId window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_windows.erase(window);
}

void DisplayHeadless::SetTitle(NativeWindowId window, const char* title)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null title is stored as an empty one, since a std::string cannot be built from null.
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.title = title ? title : "";
}

void DisplayHeadless::Place(NativeWindowId window, const Rect& client)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.client = client;
}

void DisplayHeadless::Show(NativeWindowId window, int showCmd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_windows.find(window); it != m_windows.end())
        it->second.showCmd = showCmd;
}

void DisplayHeadless::Raise(NativeWindowId window)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_windows.find(window); it != m_windows.end())
        ++it->second.raised;
}

void DisplayHeadless::Present(NativeWindowId window, uint32_t colour)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_windows.find(window); it != m_windows.end()) {
        ++it->second.presents;
        it->second.lastColour = colour;
    }
}

void DisplayHeadless::ShowCursor(bool show)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursorShown = show;
}

void DisplayHeadless::ClipCursor(const Rect* screen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursorClipped = screen != nullptr;
    if (screen) {
        m_clip = *screen;
        // Right and bottom are exclusive: with left 100 and right 200, a cursor at x 250 moves to
        // 199. The inner max serves empty rectangles: with left and right both 100 the upper bound
        // is 100 and not 99, because std::clamp needs its bounds in order.
        m_cursor.x = std::clamp(m_cursor.x, m_clip.left, std::max(m_clip.left, m_clip.right - 1));
        m_cursor.y = std::clamp(m_cursor.y, m_clip.top, std::max(m_clip.top, m_clip.bottom - 1));
    }
}

Point DisplayHeadless::GetCursorPos() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cursor;
}

void DisplayHeadless::SetCursorPos(Point screen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cursor = screen;
}

bool DisplayHeadless::IsKeyDown(uint32_t virtualKey) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_keysDown.find(virtualKey);
    // A key that was not set before counts as up. The lookup uses find because operator[] would
    // insert and is not available on a const map.
    return it != m_keysDown.end() && it->second;
}

bool DisplayHeadless::IsKeyToggled(uint32_t virtualKey) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_keysToggled.find(virtualKey);
    return it != m_keysToggled.end() && it->second;
}

void DisplayHeadless::PumpEvents(const std::function<void(const NativeEvent&)>& sink)
{
    std::deque<NativeEvent> events;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The queue is emptied in one swap and the lock dropped before the sink runs, so a sink
        // may call back into this display without deadlock. Events injected meanwhile wait for the
        // next call.
        events.swap(m_events);
    }
    for (const NativeEvent& event : events)
        sink(event);
}

void DisplayHeadless::SetScreenSize(int width, int height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_screenWidth = width;
    m_screenHeight = height;
}

void DisplayHeadless::SetKeyDown(uint32_t virtualKey, bool down)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keysDown[virtualKey] = down;
}

void DisplayHeadless::SetKeyToggled(uint32_t virtualKey, bool toggled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keysToggled[virtualKey] = toggled;
}

void DisplayHeadless::InjectEvent(const NativeEvent& event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
}

bool DisplayHeadless::FindWindow(NativeWindowId window, NativeWindow& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    // The caller gets a copy it can inspect without the lock; on a miss 'out' is left untouched.
    out = it->second;
    return true;
}

int DisplayHeadless::CountWindows() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_windows.size());
}

bool DisplayHeadless::IsCursorShown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_cursorShown;
}

bool DisplayHeadless::IsCursorClipped(Rect* clip) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After a release the last rectangle is still handed out; only the result tells whether it is
    // in force.
    if (clip)
        *clip = m_clip;
    return m_cursorClipped;
}

} // namespace app
