#pragma once
// XGraphics, the engine's graphics device (g_pGraphics): created by the application before the
// main window, started (Create) on the game thread by the engine, deleted when the game thread
// exits. So far it knows the screen it draws to and shows frames of one clear colour; the
// render-state cache, resources and passes come with the rendering core. Game thread only,
// except LoadConfig, which the application thread calls before the game thread starts.

#include "core/XColor.h"
#include "platform/app/WindowHandle.h"

constexpr int kDesignWidth = 1280;
constexpr int kDesignHeight = 720;

// Where the device draws: the window it lies over and the size of its client area.
struct XGraphicsWindow {
    app::WindowHandle parent;
    int width = kDesignWidth;
    int height = kDesignHeight;
};

class XGraphics {
public:
    XGraphics() = default;
    XGraphics(const XGraphics&) = delete;
    XGraphics& operator=(const XGraphics&) = delete;
    virtual ~XGraphics();

    // In slot order.
    virtual bool Create(const XGraphicsWindow& window);
    virtual bool IsLoadingScreenActive() const { return false; }
    virtual void BeginScene(const XColorFloat& colour);
    virtual void EndScene() {}
    virtual void Present() {}
    virtual void ShowCursor(bool) {}
    virtual bool IsDisplayModeChanged() const { return false; }
    virtual bool RestoreDisplayMode() { return false; }
    virtual void LoadConfig() {}

    // The clear colour of the scene begun last, as 0xAARRGGBB.
    uint32_t GetClearColour() const { return m_clearColour; }

    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
    float m_fAspectRatio = 16.0f / 9.0f;
    bool isNativeResolution = false;
    float screenScaleX = 1.0f;
    float screenScaleY = 1.0f;

private:
    uint32_t m_clearColour = 0xFF000000u;
};
