/*
 * Builds the top-level window, fits the game view inside it and keeps the engine's separate render
 * window lying over that view. Creating the frame creates the view, and that starts the game
 * thread, so moves and sizes can arrive before a render window exists. Window messages enter
 * through WindowProc; sizes and moves end in AlignRenderWindow, while activation and dragging are
 * left as flags on the application object.
 */
#include "app/CMainFrame.h"

#include "app/CPCApp.h"
#include "app/RenderWindowInputHook.h"
#include "app/XFrameRateDisplay.h"
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "platform/app/Display.h"
#include "render/XGraphicsWin32.h"

#include <algorithm>

CMainFrame::CMainFrame()
{
    g_pMainFrame = this;
}

CMainFrame::~CMainFrame()
{
    // Runs while m_View and the overrides of this class still exist; members and base are
    // destroyed only after this body.
    DestroyWindow();
    // A frame constructed later has taken over the pointer, and its registration must survive this
    // one's end.
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

bool CMainFrame::CreateFrame(bool fullScreen)
{
    app::WindowCreate create;
    create.className = "KelsuGameWindow";
    create.title = "GameView";
    if (fullScreen) {
        app::Display& display = app::GetDisplay();
        create.style = app::WS_POPUP;
        create.exStyle = app::WS_EX_TOPMOST;
        create.rect = app::Rect{0, 0, display.GetSystemMetric(app::SM_CXSCREEN), display.GetSystemMetric(app::SM_CYSCREEN)};
    } else {
        create.style = app::WS_POPUP | app::WS_CAPTION | app::WS_SYSMENU | app::WS_MINIMIZEBOX;
    }
    return Create(create);
}

int CMainFrame::OnCreate()
{
    const int width = g_pApp ? g_pApp->m_nClientWidth : 1280;
    const int height = g_pApp ? g_pApp->m_nClientHeight : 720;
    m_rcClient = app::AdjustWindowRectEx(app::Rect{0, 0, width, height}, 0, app::WS_EX_CLIENTEDGE);
    app::WindowCreate view;
    view.className = g_pApp ? g_pApp->m_strViewClass.GetText() : "";
    view.style = app::WS_CHILD | app::WS_VISIBLE;
    view.parent = GetSafeHandle();
    // A view that cannot start its game thread fails here too, and -1 from WM_CREATE refuses the
    // frame in turn.
    return m_View.Create(view) ? 0 : -1;
}

void CMainFrame::OnSize(int width, int height)
{
    m_nClientWidth = width;
    m_nClientHeight = height;
    // The view shrinks with the frame but never outgrows m_rcClient: if that is 1280 wide, a frame
    // width of 1000 gives 1000, and 1920 still gives 1280.
    if (m_View.GetSafeHandle())
        app::SetWindowPos(m_View.GetSafeHandle(), 0, 0, std::min(m_rcClient.Width(), width),
                          std::min(m_rcClient.Height(), height), app::SWP_NOMOVE | app::SWP_NOZORDER);
    AlignRenderWindow();
}

void CMainFrame::AlignRenderWindow()
{
    XGraphicsWin32* graphics = static_cast<XGraphicsWin32*>(g_pGraphics);
    // The game thread makes the engine after the view exists and clears the pointer on its exit,
    // so either end of the run lands here.
    if (!g_pEngine || !graphics || !m_View.GetSafeHandle())
        return;
    const app::WindowHandle renderWindow = graphics->GetRenderWindow();
    app::Rect client;
    app::GetClientRect(m_View.GetSafeHandle(), client);
    if (g_pApp && g_pApp->m_bFullScreen)
        app::SetWindowPos(renderWindow, 0, 0, client.Width(), client.Height(), app::SWP_NOMOVE | app::SWP_NOZORDER);
    // The render window is placed in screen coordinates, hence the conversion; its size stays as
    // it was, since SWP_NOSIZE ignores the zeros.
    const app::Point origin = app::ClientToScreen(m_View.GetSafeHandle(), app::Point{0, 0});
    app::SetWindowPos(renderWindow, origin.x, origin.y, 0, 0, app::SWP_NOSIZE | app::SWP_NOZORDER | app::SWP_NOACTIVATE);
}

void CMainFrame::OnActivate(uintptr_t wParam, intptr_t lParam)
{
    XGraphicsWin32* graphics = static_cast<XGraphicsWin32*>(g_pGraphics);
    const app::WindowHandle other = app::WindowHandle::FromValue(static_cast<uint64_t>(lParam));
    // Losing activation to the render window still counts as active; otherwise focusing the game's
    // own picture would minimize a full-screen frame.
    const bool renderWindow = graphics && other && other == graphics->GetRenderWindow();
    const bool active = (wParam & 0xFFFF) != app::WA_INACTIVE || renderWindow;
    if (!active && g_pApp && g_pApp->m_bFullScreen)
        app::ShowWindow(GetSafeHandle(), app::SW_MINIMIZE);
    if (g_pApp)
        g_pApp->m_bActive = active;
}

intptr_t CMainFrame::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case app::WM_CREATE:
        return OnCreate();
    case app::WM_SIZE:
        OnSize(app::PointParamX(lParam), app::PointParamY(lParam));
        return 0;
    case app::WM_MOVE:
        app::GetDisplay().ClipCursor(nullptr);
        AlignRenderWindow();
        return 0;
    case app::WM_ACTIVATE:
        OnActivate(wParam, lParam);
        return 0;
    case app::WM_SETCURSOR:
        // The game cursor is the display's own cursor.
        return 1;
    case app::WM_ENTERSIZEMOVE:
        if (g_pApp)
            g_pApp->m_bMoving = true;
        app::GetDisplay().ClipCursor(nullptr);
        return 0;
    case app::WM_EXITSIZEMOVE:
        if (g_pApp)
            g_pApp->m_bMoving = false;
        return 0;
    case app::WM_COMMAND:
        // The low word holds the command; the high word, which tells a menu from an accelerator,
        // is masked off.
        if ((wParam & 0xFFFF) == kCommandToggleFrameRate) {
            // Ctrl+F; the setting keeps the choice for the next start.
            XFrameRateDisplay::Toggle();
            if (g_pApp)
                g_pApp->SetShellSetting("FrameRate", XFrameRateDisplay::IsShown());
            return 0;
        }
        return DefWindowProc(message, wParam, lParam);
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}
