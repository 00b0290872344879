#include "render/XGraphicsWin32.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "game/flow/XSteamWorksMgr.h"
#include "platform/app/Display.h"
#include "platform/app/Window.h"

namespace {

RenderWindowInputHookFn g_inputHook = nullptr;
RenderWindowCloseHookFn g_closeHook = nullptr;

} // namespace

class XGraphicsWin32::RenderWindow final : public app::Window {
public:
    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override
    {
        intptr_t result = 0;
        if (g_inputHook && g_inputHook(GetSafeHandle(), message, wParam, lParam, result))
            return result;
        if (message == app::WM_CLOSE) {
            if (g_closeHook)
                g_closeHook();
            app::GetDisplay().ClipCursor(nullptr);
            app::PostQuitMessage(0);
        }
        return DefWindowProc(message, wParam, lParam);
    }
};

XGraphicsWin32::XGraphicsWin32() = default;

XGraphicsWin32::~XGraphicsWin32() = default;

void XGraphicsWin32::SetRenderWindowHooks(RenderWindowInputHookFn input, RenderWindowCloseHookFn close)
{
    g_inputHook = input;
    g_closeHook = close;
}

bool XGraphicsWin32::Create(const XGraphicsWindow& window)
{
    XGraphics::Create(window);
    m_fAspectRatio = 16.0f / 9.0f;
    m_pRenderWindow = std::make_unique<RenderWindow>();
    app::WindowCreate create;
    create.className = "QDVEngine";
    create.style = app::WS_POPUP;
    create.rect = app::Rect{0, 0, window.width, window.height};
    create.parent = app::GetParent(window.parent) ? app::GetParent(window.parent) : window.parent;
    if (!m_pRenderWindow->Create(create)) {
        m_pRenderWindow.reset();
        return false;
    }
    return true;
}

app::WindowHandle XGraphicsWin32::GetRenderWindow() const
{
    return m_pRenderWindow ? m_pRenderWindow->GetSafeHandle() : app::WindowHandle();
}

void XGraphicsWin32::Present()
{
    app::PresentWindow(GetRenderWindow(), GetClearColour());
}

void XGraphicsWin32::ShowCursor(bool show)
{
    app::GetDisplay().ShowCursor(show);
}

void XGraphicsWin32::LoadConfig()
{
    XPath path;
    if (!XSteamWorksMgr::GetUserFolder(path) || !path.Append("\\kelsu.cfg"))
        return;
    XFile file;
    if (!file.Open(path, true, false))
        return;
    try {
        const int64_t size = file.GetSize();
        if (size != 8 && size != 9)
            return;
        int32_t width = 0, height = 0;
        file.ReadPod(width);
        file.ReadPod(height);
        bool fullScreen = true;
        if (size == 9) {
            uint8_t flag = 1;
            file.ReadPod(flag);
            fullScreen = flag != 0;
        }
        if (width <= 0 || height <= 0)
            return;
        m_bHasConfig = true;
        m_nConfigWidth = width;
        m_nConfigHeight = height;
        m_bConfigFullScreen = fullScreen;
    } catch (QDV_EXCEPTION_TYPE) {
        // A read error leaves the defaults.
    }
}

void XGraphicsWin32::BeginLoadingScreen()
{
    loadingThreadId = app::GetCurrentThreadId();
    loadingScreenActive = true;
}

void XGraphicsWin32::ShowLoadingScreen()
{
    BeginLoadingScreen();
}

void XGraphicsWin32::EndLoadingScreen()
{
    if (IsLoadingScreenActive())
        loadingScreenActive = false;
}
