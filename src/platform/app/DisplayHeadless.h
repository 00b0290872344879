#pragma once
// The display that shows nothing. It keeps what it is asked (windows with their titles, places
// and show states, presented frames, the cursor) so tests can look, and takes events from
// tests that PumpEvents hands on as if they came from a screen. Its screen is 1280 x 720 at
// 60 frames a second unless set otherwise. Thread-safe.

#include "platform/app/Display.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace app {

class DisplayHeadless final : public Display {
public:
    struct NativeWindow {
        std::string title;
        Rect client;
        bool fullScreen = false;
        int showCmd = SW_HIDE;
        int raised = 0;
        int presents = 0;
        uint32_t lastColour = 0;
    };

    bool IsHeadless() const override { return true; }
    int GetSystemMetric(int index) const override;
    int GetRefreshRate() const override { return 60; }
    bool GetDisplayModes(std::vector<DisplayMode>& modes) const override;

    NativeWindowId CreateNativeWindow(const char* title, const Rect& client, bool fullScreen) override;
    void DestroyNativeWindow(NativeWindowId window) override;
    void SetTitle(NativeWindowId window, const char* title) override;
    void Place(NativeWindowId window, const Rect& client) override;
    void Show(NativeWindowId window, int showCmd) override;
    void Raise(NativeWindowId window) override;
    void Present(NativeWindowId window, uint32_t colour) override;
    void* GetSdlWindow(NativeWindowId) const override { return nullptr; }

    void ShowCursor(bool show) override;
    void ClipCursor(const Rect* screen) override;
    Point GetCursorPos() const override;
    void SetCursorPos(Point screen) override;
    bool IsKeyDown(uint32_t virtualKey) const override;
    bool IsKeyToggled(uint32_t virtualKey) const override;

    void PumpEvents(const std::function<void(const NativeEvent&)>& sink) override;

    // for tests
    void SetScreenSize(int width, int height);
    // The modes offered; 'readable' false stands for a display whose current mode cannot be
    // read. At first the screen's own size and the null graphics device's desktop size (a real
    // display always lists the mode it runs in), readable.
    void SetDisplayModes(std::vector<DisplayMode> modes, bool readable = true);
    void SetKeyDown(uint32_t virtualKey, bool down);
    void SetKeyToggled(uint32_t virtualKey, bool toggled);
    void InjectEvent(const NativeEvent& event);
    bool FindWindow(NativeWindowId window, NativeWindow& out) const;
    int CountWindows() const;
    bool IsCursorShown() const;
    bool IsCursorClipped(Rect* clip = nullptr) const;

private:
    mutable std::mutex m_mutex;
    std::map<NativeWindowId, NativeWindow> m_windows;
    NativeWindowId m_nextWindow = 1;
    std::deque<NativeEvent> m_events;
    int m_screenWidth = 1280;
    int m_screenHeight = 720;
    std::vector<DisplayMode> m_modes{{1280, 720}, {1280, 1024}};
    bool m_modesReadable = true;
    bool m_cursorShown = true;
    bool m_cursorClipped = false;
    Rect m_clip;
    Point m_cursor;
    std::map<uint32_t, bool> m_keysDown;
    std::map<uint32_t, bool> m_keysToggled;
};

} // namespace app
