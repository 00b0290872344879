#include "app/RenderWindowInputHook.h"

#include "app/CMainFrame.h"
#include "app/CPCApp.h"
#include "app/XEngineWin32.h"
#include "core/XGlobalManagers.h"
#include "game/flow/XGameMgrWin32.h"
#include "hud/XHudObjectMgr.h"
#include "hud/XInterfaceMgr.h"
#include "hud/XPuzzleHudBase.h"
#include "input/XControlMgrWin32.h"
#include "platform/app/Display.h"
#include "platform/app/Window.h"
#include "render/XGraphics.h"

#include <cmath>

namespace {

XMouseCapture g_capture;

bool InInterfaceMode()
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMenuMode();
}

// An open dialog of the main HUD continues on a click, so a world click goes to it: the
// player's interaction counter, which alone would let it through, never counts a dialog.
bool DialogTakesClicks()
{
    const auto* hud = dynamic_cast<const XHudObjectMgr*>(g_pMainHud);
    return hud && hud->IsDialogMode();
}

// An open puzzle HUD is answered by clicking its answers, and a HUD screen standing in front of
// the level (its results) by clicking its keys' lines, so a world click goes to them as well.
bool HudTakesClicks()
{
    if (!g_pInterfaceMgr)
        return false;
    const XSceneObject* screen = g_pInterfaceMgr->GetCurrentScreen();
    if (screen && screen != g_pMainHud && dynamic_cast<const XHudObjectMgr*>(screen))
        return true;
    const XObjectMgr* huds = g_pInterfaceMgr->GetHudContainer();
    if (!huds)
        return false;
    for (const TAutoPtr<XSceneObject>& child : huds->GetChildren()) {
        const auto* puzzle = XCast<XPuzzleHudBase>(child.Get());
        if (puzzle && puzzle->IsActive())
            return true;
    }
    return false;
}

void UpdateCursor(app::WindowHandle window)
{
    app::Point point = app::ScreenToClient(window, app::GetDisplay().GetCursorPos());
    if (g_pGraphics && !g_pGraphics->isNativeResolution && g_pGraphics->screenScaleX > 0.0f
        && g_pGraphics->screenScaleY > 0.0f) {
        point.x = static_cast<int>(std::floor(static_cast<float>(point.x) / g_pGraphics->screenScaleX));
        point.y = static_cast<int>(std::floor(static_cast<float>(point.y) / g_pGraphics->screenScaleY));
    }
    g_pInterfaceMgr->m_nMouseX = point.x;
    g_pInterfaceMgr->m_nMouseY = point.y;

    const bool loaded = g_pEngine && g_pEngine->m_bLoaded;
    const bool gamepad = g_pControlMgr && g_pControlMgr->IsGamepadActive();
    const bool moving = g_pApp && g_pApp->m_bMoving;
    const bool framedMenu = g_pApp && !g_pApp->m_bFullScreen && InInterfaceMode();
    if (!loaded || gamepad || moving || framedMenu) {
        app::GetDisplay().ClipCursor(nullptr);
    } else if (g_pApp) {
        app::Rect clip;
        g_pApp->GetClipRect(clip);
        app::GetDisplay().ClipCursor(&clip);
    }
}

void RaiseClick(int button)
{
    if (!g_pControlMgr || g_pControlMgr->m_MouseClickTimer[button].IsRunning())
        return;
    g_pControlMgr->m_bMouseClick[button] = true;
    g_pControlMgr->m_MouseClickTimer[button].Start();
}

void MarkButton(int button, bool down)
{
    if (g_pControlMgr)
        g_pControlMgr->m_bMouseDown[button] = down;
}

void EndCapture()
{
    if (!g_capture.active)
        return;
    app::GetDisplay().SetCursorPos(g_capture.screenPoint);
    if (g_pGraphics)
        g_pGraphics->ShowCursor(true);
    g_capture.active = false;
}

void StartCapture(app::WindowHandle window, intptr_t lParam, uintptr_t wParam)
{
    g_capture.clientPoint = app::Point{app::PointParamX(lParam), app::PointParamY(lParam)};
    g_capture.screenPoint = app::ClientToScreen(window, g_capture.clientPoint);
    g_capture.buttons = static_cast<uint32_t>(wParam);
    if (g_pGraphics)
        g_pGraphics->ShowCursor(false);
    g_capture.active = true;
}

app::WindowHandle MainFrame()
{
    return g_pMainFrame ? g_pMainFrame->GetSafeHandle() : app::WindowHandle();
}

} // namespace

XMouseCapture& GetMouseCapture()
{
    return g_capture;
}

void UpdateMouseLook()
{
    // The camera manager clears the recorded movement here when the current camera is the
    // global camera, once cameras exist.
}

bool RenderWindowInputHook(app::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                           intptr_t& result)
{
    result = 0;
    if (g_pInterfaceMgr)
        UpdateCursor(window);

    switch (message) {
    case app::WM_KEYDOWN:
        // The key event's own modifiers: at a low frame rate Ctrl may be up again by now.
        if (static_cast<uint32_t>(lParam) & app::MK_CONTROL) {
            const uint32_t key = static_cast<uint32_t>(wParam) >= 'a' && static_cast<uint32_t>(wParam) <= 'z'
                ? static_cast<uint32_t>(wParam) - ('a' - 'A')
                : static_cast<uint32_t>(wParam);
            if (g_pApp && key == 'F')
                app::PostThreadMessage(g_pApp->GetThreadId(), kMessageSendToMainFrame, app::WM_COMMAND,
                                       kCommandToggleFrameRate);
            else if (g_pApp && key == 'W')
                app::PostThreadMessage(g_pApp->GetThreadId(), kMessageSendToMainFrame, app::WM_COMMAND, kCommandCtrlW);
            return true;
        }
        if (wParam == app::VK_ESCAPE) {
            EndCapture();
            return true;
        }
        if (g_pControlMgr)
            g_pControlMgr->SetTypedKey(static_cast<int>(wParam));
        return false;
    case app::WM_KEYUP:
    case app::WM_LBUTTONDBLCLK:
    case app::WM_RBUTTONDBLCLK:
        return true;
    case app::WM_LBUTTONDOWN: {
        app::SetForegroundWindow(MainFrame());
        MarkButton(MOUSE_BUTTON_LEFT, true);
        const bool world = !InInterfaceMode();
        const int gameMode = g_pGameMgr ? g_pGameMgr->GetGameMode() : 0;
        // The local player's interaction counter gates world clicks; with no player it is 0.
        const int interactions = 0;
        if (world && gameMode != 2 && interactions <= 0 && !DialogTakesClicks() && !HudTakesClicks())
            return true;
        RaiseClick(MOUSE_BUTTON_LEFT);
        return true;
    }
    case app::WM_RBUTTONDOWN:
        MarkButton(MOUSE_BUTTON_RIGHT, true);
        if (InInterfaceMode())
            RaiseClick(MOUSE_BUTTON_RIGHT);
        return true;
    case app::WM_MBUTTONDOWN:
        MarkButton(MOUSE_BUTTON_MIDDLE, true);
        if (InInterfaceMode())
            RaiseClick(MOUSE_BUTTON_MIDDLE);
        // The capture starts only when the current camera is not the global camera; with no
        // cameras yet there is none to compare, so it starts.
        if (!g_capture.active)
            StartCapture(window, lParam, wParam);
        return true;
    case app::WM_LBUTTONUP: MarkButton(MOUSE_BUTTON_LEFT, false); return true;
    case app::WM_RBUTTONUP: MarkButton(MOUSE_BUTTON_RIGHT, false); return true;
    case app::WM_MBUTTONUP: MarkButton(MOUSE_BUTTON_MIDDLE, false); return true;
    case app::WM_MOUSEMOVE:
        if (g_capture.active && !g_capture.movementPending) {
            const app::Point cursor{app::PointParamX(lParam), app::PointParamY(lParam)};
            if (cursor.x != g_capture.clientPoint.x || cursor.y != g_capture.clientPoint.y) {
                app::GetDisplay().SetCursorPos(g_capture.screenPoint);
                g_capture.moveX = static_cast<float>(cursor.x - g_capture.clientPoint.x);
                g_capture.moveY = static_cast<float>(g_capture.clientPoint.y - cursor.y);
                uint32_t buttons = static_cast<uint32_t>(wParam) & ~(app::MK_SHIFT | app::MK_CONTROL);
                if (wParam & app::MK_SHIFT)
                    buttons = app::MK_RBUTTON;
                g_capture.buttons = buttons;
                g_capture.movementPending = true;
            }
        }
        return true;
    case app::WM_CAPTURECHANGED:
        EndCapture();
        app::SetForegroundWindow(MainFrame());
        return true;
    default:
        return false;
    }
}
