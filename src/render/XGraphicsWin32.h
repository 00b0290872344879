#pragma once
// XGraphicsWin32, the device over the window layer. It reads the video settings file
// "kelsu.cfg" of the user folder (int32 width, int32 height, an optional full-screen byte),
// owns the render window that lies over the view and takes its input, and shows its frames
// through the display. The render window's procedure first offers every message to the input
// hook the shell installs; its WM_CLOSE calls the close hook (the engine stops), releases the
// cursor clip and ends the game thread's message loop. The loading-screen flag records the
// thread that shows the loading screen.

#include "render/XGraphics.h"

#include <cstdint>
#include <memory>

// Answers true when it handled the message; 'result' is then the window's answer.
using RenderWindowInputHookFn = bool (*)(app::WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam, intptr_t& result);
using RenderWindowCloseHookFn = void (*)();

class XGraphicsWin32 final : public XGraphics {
public:
    XGraphicsWin32();
    ~XGraphicsWin32() override;

    static void SetRenderWindowHooks(RenderWindowInputHookFn input, RenderWindowCloseHookFn close);

    // Creates the render window (hidden, owned by the window's parent) on the calling thread.
    bool Create(const XGraphicsWindow& window) override;
    bool IsLoadingScreenActive() const override { return loadingScreenActive; }
    void Present() override;
    void ShowCursor(bool show) override;
    // Reads "kelsu.cfg"; a missing file, or one of another size than 8 or 9 bytes, or a size
    // that is not positive, leaves the defaults.
    void LoadConfig() override;

    void BeginLoadingScreen();
    void ShowLoadingScreen();
    void EndLoadingScreen();

    app::WindowHandle GetRenderWindow() const;

    // What LoadConfig found.
    bool HasConfig() const { return m_bHasConfig; }
    int GetConfigWidth() const { return m_nConfigWidth; }
    int GetConfigHeight() const { return m_nConfigHeight; }
    bool GetConfigFullScreen() const { return m_bConfigFullScreen; }

    uint32_t loadingThreadId = 0;
    bool loadingScreenActive = false;

private:
    class RenderWindow;

    std::unique_ptr<RenderWindow> m_pRenderWindow;
    bool m_bHasConfig = false;
    int m_nConfigWidth = 0;
    int m_nConfigHeight = 0;
    bool m_bConfigFullScreen = true;
};
