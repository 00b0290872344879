#include "render/XGraphicsWin32.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "core/XPath.h"
#include "core/XTrace.h"
#include "platform/app/Display.h"
#include "platform/app/Window.h"

#include <cstring>

namespace {

RenderWindowInputHookFn g_inputHook = nullptr;
RenderWindowCloseHookFn g_closeHook = nullptr;

} // namespace

class XGraphicsWin32::RenderWindow final : public app::Window {
public:
    explicit RenderWindow(XGraphicsWin32& owner) : m_owner(owner) {}

    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        intptr_t result = 0;
        if (g_inputHook && g_inputHook(GetSafeHandle(), message, wParam, lParam, result))
            return result;
        if (message == app::WM_CLOSE) {
            m_owner.OnRenderWindowClose();
            app::PostQuitMessage(0);
        }
        return DefWindowProc(message, wParam, lParam);
    }

private:
    XGraphicsWin32& m_owner;
};

XGraphicsWin32::XGraphicsWin32(GfxBackend backend, const GfxBackendOptions& options)
    : m_backend(backend)
    , m_backendOptions(options)
{
}

GfxSystem* XGraphicsWin32::CreateSystem()
{
    GfxSystem* system = GfxSystem::Create(m_backend, m_backendOptions);
    if (system || m_backend == GfxBackend::Null)
        return system;
    // A window of one colour beats none: the player learns why and the game still runs.
    XString text;
    text.Format("OpenGL could not start: %s", GfxLastSystemError().c_str());
    MessageBox(MESSAGE_BOX_WARNING, text.GetText());
    m_backend = GfxBackend::Null;
    return GfxSystem::Create(m_backend, m_backendOptions);
}

void XGraphicsWin32::FallBackToNull()
{
    delete m_pSystem;
    m_backend = GfxBackend::Null;
    m_pSystem = GfxSystem::Create(m_backend, m_backendOptions);
}

XGraphicsWin32::~XGraphicsWin32() = default;

void XGraphicsWin32::SetRenderWindowHooks(RenderWindowInputHookFn input, RenderWindowCloseHookFn close)
{
    g_inputHook = input;
    g_closeHook = close;
}

app::WindowHandle XGraphicsWin32::GetRenderWindow() const
{
    return m_pRenderWindow ? m_pRenderWindow->GetSafeHandle() : app::WindowHandle();
}

bool XGraphicsWin32::Create(const XGraphicsWindow& window)
{
    // The system object answers the desktop questions too, so it comes first: a backend that
    // cannot start is the "initialize" failure.
    // LoadConfig may have made it already, to read the desktop.
    if (!m_pSystem)
        m_pSystem = CreateSystem();
    if (!m_pSystem) {
        MessageBox(MESSAGE_BOX_ERROR, kGraphicsTextInitialize);
        return false;
    }
    GfxDisplayMode desktop;
    if (!m_pSystem->GetDisplayMode(desktop) || desktop.bitsPerPixel < 32) {
        MessageBox(MESSAGE_BOX_ERROR, kGraphicsText32Bit);
        return false;
    }
    // The window layer needs no class registration: the class name travels with the window.

    GfxCaps caps;
    m_pSystem->GetDeviceCaps(0, GFX_DEVTYPE_HAL, caps);
    pureDevice = caps.vertexShaderVersion >= GfxVertexShaderVersion(1, 1);

    SetScreenSize(window.width, window.height);
    // The engine records the wide screen and sets the published device's ratio; this object's
    // own ratio is set too, for a device made before it is published.
    if (m_wideScreenSetter)
        m_wideScreenSetter(true);
    SetAspectRatio(16.0f / 9.0f);

    m_pRenderWindow = std::make_unique<RenderWindow>(*this);
    app::WindowCreate create;
    create.className = "QDVEngine";
    create.style = app::WS_POPUP;
    create.rect = app::Rect{0, 0, window.width, window.height};
    create.parent = app::GetParent(window.parent) ? app::GetParent(window.parent) : window.parent;
    if (!m_pRenderWindow->Create(create)) {
        m_pRenderWindow.reset();
        MessageBox(MESSAGE_BOX_ERROR, kGraphicsTextCreateWindow);
        return false;
    }

    GfxPresentParameters parameters;
    parameters.backBufferWidth = static_cast<uint32_t>(window.width);
    parameters.backBufferHeight = static_cast<uint32_t>(window.height);
    parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
    parameters.swapEffect = GFX_SWAPEFFECT_DISCARD;
    parameters.deviceWindow = GetRenderWindow().Value();
    parameters.windowed = true;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = GFX_FMT_D24S8;
    parameters.flags = GFX_PRESENTFLAG_DISCARD_DEPTHSTENCIL;
    parameters.presentationInterval = GFX_PRESENT_INTERVAL_DEFAULT;

    uint32_t adapter = 0;
    GfxDeviceType type = GFX_DEVTYPE_HAL;
    for (uint32_t i = 0; i < m_pSystem->GetAdapterCount(); ++i)
        if (m_pSystem->GetAdapterDescription(i).find("PerfHUD") != std::string::npos) {
            adapter = i;
            type = GFX_DEVTYPE_REF;
            break;
        }
    uint32_t flags = GFX_CREATE_HARDWARE_VERTEXPROCESSING | GFX_CREATE_MULTITHREADED;
    if (pureDevice)
        flags |= GFX_CREATE_PUREDEVICE;
    GfxDevice* device = nullptr;
    GfxResult created = m_pSystem->CreateDevice(adapter, type, flags, parameters, &device);
    if (GfxFailed(created) && m_backend != GfxBackend::Null) {
        // The backend has shown the driver's reason; the null device takes over.
        FallBackToNull();
        created = m_pSystem ? m_pSystem->CreateDevice(0, GFX_DEVTYPE_HAL, flags, parameters, &device) : GFX_E_FAIL;
    }
    if (GfxFailed(created)) {
        MessageBox(MESSAGE_BOX_ERROR, kGraphicsTextCreateDevice);
        return false;
    }
    GfxRelease(g_pGfxDevice);
    g_pGfxDevice = device;
    TraceMessage("graphics: %s", m_pSystem->GetAdapterDescription(0).c_str());

    SetViewport(window.width, window.height, 0, 0);
    device->Clear(GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0, 1.0f, 0);
    device->Present();
    device->Clear(GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, 0, 1.0f, 0);
    device->Present();
    ResetDeviceStates();
    // There is no screen saver setting to switch off on this platform.
    return XGraphics::Create(window);
}

void XGraphicsWin32::Present()
{
    if (!g_pGfxDevice || m_deviceLost)
        return;
    if (g_pGfxDevice->Present() == GFX_E_DEVICELOST) {
        // The device reported the driver's words once; nothing can be drawn any more, so the
        // game closes the way it does when its window closes.
        m_deviceLost = true;
        OnRenderWindowClose();
        app::PostQuitMessage(0);
        return;
    }
    // The null device draws nothing: the window shows the frame's clear colour.
    if (m_backend == GfxBackend::Null)
        app::PresentWindow(GetRenderWindow(), GetClearColour());
}

void XGraphicsWin32::ShowCursor(bool show)
{
    m_bCursorShown = show;
    app::GetDisplay().ShowCursor(show);
}

bool XGraphicsWin32::GetDisplayMode(int& width, int& height)
{
    GfxDisplayMode mode;
    if (!m_pSystem || !m_pSystem->GetDisplayMode(mode))
        return false;
    width = static_cast<int>(mode.width);
    height = static_cast<int>(mode.height);
    return true;
}

bool XGraphicsWin32::SetDisplayMode(int width, int height)
{
    if (!m_pSystem || width <= 0 || height <= 0)
        return false;
    if (!m_pSystem->ChangeDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), true))
        return false;
    displayModeChanged = m_pSystem->ChangeDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height), false);
    return displayModeChanged;
}

bool XGraphicsWin32::RestoreDisplayMode() { return SetDisplayMode(savedDisplayWidth, savedDisplayHeight); }

void XGraphicsWin32::LoadConfig()
{
    XPath path;
    if (m_strUserFolder.IsEmpty() || !path.Set(m_strUserFolder.GetText()) || !path.AppendFolder("kelsu.cfg"))
        return;
    XFile file;
    if (!file.Open(path, true, false)) {
        ReportUnreadableFile(path);
        return;
    }
    const int64_t size = file.GetSize();
    if (size != 8 && size != 9)
        return;
    uint8_t bytes[9] = {};
    try {
        file.Read(bytes, static_cast<size_t>(size));
    } catch (QDV_EXCEPTION_TYPE) {
        return;  // a file that cannot be read leaves the defaults
    }
    int32_t width = 0, height = 0;
    std::memcpy(&width, bytes, 4);
    std::memcpy(&height, bytes + 4, 4);
    // A zero or negative size would make a window nobody can use: the file is ignored.
    if (width <= 0 || height <= 0)
        return;
    m_bHasConfig = true;
    m_nConfigWidth = width;
    m_nConfigHeight = height;
    bool fullScreen = true;
    if (size == 9)
        fullScreen = bytes[8] != 0;
    m_bConfigFullScreen = fullScreen;
    if (!fullScreen)
        return;
    if (!m_pSystem)
        m_pSystem = CreateSystem();
    if (!GetDisplayMode(savedDisplayWidth, savedDisplayHeight))
        return;
    if (width != savedDisplayWidth && height != savedDisplayHeight)
        SetDisplayMode(width, height);
}

void XGraphicsWin32::BeginLoadingScreen()
{
    loadingThreadId = app::GetCurrentThreadId();
    loadingScreenActive = true;
}

void XGraphicsWin32::ShowLoadingScreen()
{
    // The interface manager's "Loading_Screen" HUD screen is asked for here once the
    // interface framework exists.
    BeginLoadingScreen();
}

void XGraphicsWin32::EndLoadingScreen()
{
    if (IsLoadingScreenActive())
        loadingScreenActive = false;
}

void XGraphicsWin32::OnRenderWindowClose()
{
    if (g_closeHook)
        g_closeHook();  // the engine stops its world, run and loaded flags
    app::GetDisplay().ClipCursor(nullptr);
    if (IsDisplayModeChanged())
        RestoreDisplayMode();
}
