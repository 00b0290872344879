#pragma once
// XGraphicsWin32 starts the graphics device up and keeps what belongs to the player's machine:
// the render window (class "QDVEngine") that lies over the view and takes its input, the
// desktop's display mode (switched for full-screen play and restored when the render window
// closes), the video settings file "kelsu.cfg" and the loading-screen flag. The render
// window's procedure first offers every message to the input hook the shell installs; its
// WM_CLOSE calls the close hook (the engine stops), releases the cursor clip, restores the
// display mode and ends the game thread's message loop. Start-up failures are shown in a stop
// box and make Create return false. LoadConfig runs on the application thread before the
// game thread starts; everything else on the game thread.

#include "core/XString.h"
#include "platform/app/ThreadMessages.h"
#include "platform/gfx/GfxBackendOptions.h"
#include "render/XGraphics.h"

#include <cstdint>
#include <memory>

// Answers true when it handled the message; 'result' is then the window's answer.
using RenderWindowInputHookFn = bool (*)(app::WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam, intptr_t& result);
using RenderWindowCloseHookFn = void (*)();

class XGraphicsWin32 final : public XGraphics {
public:
    // The backend it starts and the options it is created with (the run's backend choice).
    // When OpenGL cannot start, the driver's reason is shown and the null backend takes over;
    // when the driver loses its context, the reason is shown and the game closes as it does
    // when the render window closes.
    explicit XGraphicsWin32(GfxBackend backend, const GfxBackendOptions& options = {});
    ~XGraphicsWin32() override;

    static void SetRenderWindowHooks(RenderWindowInputHookFn input, RenderWindowCloseHookFn close);
    // The engine's wide-screen switch, which Create sets (the engine records it and sets the
    // published device's ratio); nothing without one.
    using WideScreenSetter = void (*)(bool wide);
    void SetWideScreenSetter(WideScreenSetter setter) { m_wideScreenSetter = setter; }

    bool Create(const XGraphicsWindow& window) override;
    bool IsLoadingScreenActive() const override { return loadingScreenActive; }
    // Presents the device's frame and shows it in the render window.
    void Present() override;
    void ShowCursor(bool show) override;
    bool GetDisplayMode(int& width, int& height) override;
    bool SetDisplayMode(int width, int height) override;
    bool IsDisplayModeChanged() const override { return displayModeChanged; }
    bool RestoreDisplayMode() override;
    // Reads "kelsu.cfg" from the per-user folder. A file of another size than 8 or 9 bytes, or
    // with a size that is not positive, is ignored.
    void LoadConfig() override;

    // The folder "kelsu.cfg" lives in (the engine gives it the Steam services' user folder);
    // without one there is no video settings file.
    void SetUserFolder(const char* folder) { m_strUserFolder = folder; }
    const XString& GetUserFolder() const { return m_strUserFolder; }
    // What LoadConfig found, for the application's main-window size and full-screen flag;
    // without a usable file the application keeps its defaults.
    bool HasConfig() const { return m_bHasConfig; }
    int GetConfigWidth() const { return m_nConfigWidth; }
    int GetConfigHeight() const { return m_nConfigHeight; }
    bool GetConfigFullScreen() const { return m_bConfigFullScreen; }

    // loading screen
    void BeginLoadingScreen();
    void ShowLoadingScreen();
    void EndLoadingScreen();

    app::WindowHandle GetRenderWindow() const;
    // The render window's close message: stops the engine and restores what start-up changed.
    void OnRenderWindowClose();

    bool IsPureDevice() const { return pureDevice; }
    // The backend's system once LoadConfig or Create has started it.
    GfxSystem* GetSystem() const { return m_pSystem; }
    // The backend in use: the one asked for, or the null one it fell back to.
    GfxBackend GetBackend() const { return m_backend; }
    bool IsCursorShown() const { return m_bCursorShown; }

private:
public:
    app::ThreadId loadingThreadId = 0;
    bool loadingScreenActive = false;

private:
    class RenderWindow;

    // The system of the backend, falling back to the null one.
    GfxSystem* CreateSystem();
    void FallBackToNull();

    GfxBackend m_backend;
    GfxBackendOptions m_backendOptions;
    bool m_deviceLost = false;
    std::unique_ptr<RenderWindow> m_pRenderWindow;
    bool pureDevice = false;
    bool displayModeChanged = false;
    int savedDisplayWidth = 0;
    int savedDisplayHeight = 0;
    bool m_bCursorShown = true;

    WideScreenSetter m_wideScreenSetter = nullptr;
    XString m_strUserFolder;
    bool m_bHasConfig = false;
    int m_nConfigWidth = 0;
    int m_nConfigHeight = 0;
    bool m_bConfigFullScreen = true;
};

// The start-up texts.
constexpr const char* kGraphicsText32Bit = "The display must be in 32-bit True Color mode.";
constexpr const char* kGraphicsTextRegisterClass = "Failed to register XGraphics window class.";
constexpr const char* kGraphicsTextInitialize = "Failed to initialize D3D. Please upgrade to a newer version of DirectX.";
constexpr const char* kGraphicsTextCreateWindow = "Failed to create XGraphics window.";
constexpr const char* kGraphicsTextCreateDevice = "Failed to create the Direct3D device.";
