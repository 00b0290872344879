#include "app/CGameThread.h"
#include "core/XTrace.h"

#include "app/CPCApp.h"
#include "app/XEngineLock.h"
#include "app/XEngineWin32.h"
#include "app/XManagerLifecycle.h"
#include "core/XGlobalManagers.h"
#include "core/XMemory.h"
#include "input/XControlMgrWin32.h"
#include "platform/app/Display.h"
#include "platform/app/Window.h"
#include "platform/gfx/GfxImageFile.h"
#include "platform/os/File.h"
#include "platform/input/InputSystemHeadless.h"
#include "render/XFontSystem.h"
#include "render/XGraphicsWin32.h"
#include "render/XMeshTable.h"
#include "fx/XParticleMgr.h"
#include "resources/XResourceMgr.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// How long an idle game thread waits for a message before it looks again.
constexpr uint32_t kIdleWaitMs = 10;

XGraphicsWin32* Graphics()
{
    return static_cast<XGraphicsWin32*>(g_pGraphics);
}

// Without a display nothing tells the render window of a mouse button: the script's button
// presses and releases of 'frame' reach it as the display's would, at the cursor, so a scripted
// click is a click (the window's input hook raises the control manager's click flags); the
// script's cursor placements come first, so a click lands where it was put.
void SendScriptedButtons(const XInputScript& script, int frame)
{
    const app::WindowHandle window = Graphics() ? Graphics()->GetRenderWindow() : app::WindowHandle();
    if (!app::IsWindow(window))
        return;
    static const uint32_t kDown[] = {app::WM_LBUTTONDOWN, app::WM_RBUTTONDOWN, app::WM_MBUTTONDOWN};
    static const uint32_t kUp[] = {app::WM_LBUTTONUP, app::WM_RBUTTONUP, app::WM_MBUTTONUP};
    for (const XInputScriptEvent& event : script.GetEvents()) {
        if (event.frame != frame || event.kind != XInputScriptEvent::MOUSE_POINT)
            continue;
        // As the display would: the cursor moves, and the window hears of it.
        app::GetDisplay().SetCursorPos(app::ClientToScreen(window, app::Point{event.x, event.y}));
        app::SendMessage(window, app::WM_MOUSEMOVE, 0, app::MakePointParam(event.x, event.y));
    }
    for (const XInputScriptEvent& event : script.GetEvents()) {
        const bool down = event.kind == XInputScriptEvent::MOUSE_DOWN;
        if (event.frame != frame || (!down && event.kind != XInputScriptEvent::MOUSE_UP) || event.code < 0
            || event.code > 2)
            continue;
        const app::Point cursor = app::ScreenToClient(window, app::GetDisplay().GetCursorPos());
        const uint32_t message = down ? kDown[event.code] : kUp[event.code];
        app::SendMessage(window, message, 0, app::MakePointParam(cursor.x, cursor.y));
    }
}

// The frame just drawn, as a TGA file at 'path' (replaced whole or left as it was).
void WritePicture(const std::string& path)
{
    GfxSurface* backBuffer = nullptr;
    std::vector<uint8_t> bytes;
    if (g_pGfxDevice && GfxSucceeded(g_pGfxDevice->GetRenderTarget(0, &backBuffer)) && backBuffer) {
        GfxEncodeSurfaceAsTga(backBuffer, bytes);
        backBuffer->Release();
    }
    if (bytes.empty()) {
        std::fprintf(stderr, "qdv: the picture was not written: the back buffer could not be read\n");
        return;
    }
    os::FileHandle file = os::OpenFile(path.c_str(), os::FileMode::Replace);
    const bool written = file && os::WriteFile(file, bytes.data(), bytes.size());
    if (!file || !os::CloseFile(file, written) || !written) {
        std::fprintf(stderr, "qdv: the picture could not be written to \"%s\"\n", path.c_str());
        return;
    }
    TraceMessage("picture written to %s", path.c_str());
}

} // namespace

bool CGameThread::InitInstance()
{
    g_pApp->CreateEngine();
    g_pEngine->SetFixedFrameStep(m_RunOptions.fixedFrameStep);
    if (m_RunOptions.seeded)
        g_pEngine->SetRunSeed(m_RunOptions.seed);
    g_pEngine->SetTraceFrameState(m_RunOptions.traceFrameState);
    g_pEngine->SetSteamOptions(m_RunOptions.steamEnabled, m_RunOptions.steamLanguage.c_str());
    g_pEngine->SetNetworkOptions(m_RunOptions.networkPort, m_RunOptions.networkBrowse.c_str());
    XEngineNetSession::Mode session = XEngineNetSession::MODE_NONE;
    if (XEngineNetSession::ParseMode(m_RunOptions.networkSession.c_str(), session))
        g_pEngine->SetNetworkSession(session, m_RunOptions.networkPlayers);
    else
        TraceMessage("run option NetSession ignored: \"%s\" is neither host nor join", m_RunOptions.networkSession.c_str());
    g_pEngine->SetNetworkFragLimit(m_RunOptions.networkFragLimit);
    g_pEngine->SetStartAtFrontEnd(m_RunOptions.startArea.empty());
    bool loaded = false;
    try {
        loaded =
            g_pEngine->InitWithWindow(XGraphicsWindow{m_hViewWnd, g_pApp->m_nClientWidth, g_pApp->m_nClientHeight});
    } catch (QDV_EXCEPTION_TYPE kind) {
        XEngine::ReportException(kind, nullptr);
    }

    app::Rect client;
    app::GetClientRect(m_hViewWnd, client);
    const app::Point origin = app::ClientToScreen(m_hViewWnd, app::Point{0, 0});
    if (Graphics()) {
        const int width = g_pApp->m_bFullScreen ? client.Width() : g_pApp->m_nClientWidth;
        const int height = g_pApp->m_bFullScreen ? client.Height() : g_pApp->m_nClientHeight;
        app::SetWindowPos(Graphics()->GetRenderWindow(), origin.x, origin.y, width, height,
                          app::SWP_SHOWWINDOW | app::SWP_NOZORDER);
    }

    try {
        if (loaded)
            loaded = g_pEngine->Load();
    } catch (QDV_EXCEPTION_TYPE kind) {
        // A failed load is told to the user and the program closes (CPCApp::OnEngineReady)
        // rather than leaving a window that never runs a frame.
        XEngine::ReportException(kind, nullptr);
        loaded = false;
    }
    if (loaded) {
        app::PostThreadMessage(g_pApp->GetThreadId(), kMessageEngineReady, 0, 0);
        return true;
    }
    SetExitCode(-1);
    app::PostThreadMessage(g_pApp->GetThreadId(), kMessageEngineReady, 1, 0);
    return false;
}

bool CGameThread::OnIdle(long)
{
    if (m_bFrameLimitReached) {
        app::WaitMessage(kIdleWaitMs);
        return true;
    }
    os::CriticalSection& lock = GetEngineLock();
    if (!lock.TryEnter()) {
        // The application thread holds the engine for a moment: give it the processor.
        app::WaitMessage(1);
        return true;
    }
    const bool running = g_pEngine && g_pEngine->m_bRunning;
    if (running && !m_RunOptions.inputScript.IsEmpty() && g_pControlMgr) {
        // The presses of the frame about to run, polled at its start.
        if (input::InputSystemHeadless* layer = g_pControlMgr->GetScriptedInput()) {
            const int frame = g_pEngine->GetClocks().m_nTickCount + 1;
            m_RunOptions.inputScript.FeedFrame(frame, *layer);
            if (app::GetDisplay().IsHeadless())
                SendScriptedButtons(m_RunOptions.inputScript, frame);
        }
    }
    if (g_pEngine)
        g_pEngine->Tick();
    const int frames = g_pEngine ? g_pEngine->GetClocks().m_nTickCount : 0;
    if (running && !m_RunOptions.picturePath.empty()) {
        const std::vector<int>& listed = m_RunOptions.pictureFrames;
        if (std::binary_search(listed.begin(), listed.end(), frames))
            WritePicture(PicturePathOfFrame(m_RunOptions.picturePath, frames));
        if (m_RunOptions.frameCount > 0 && frames >= m_RunOptions.frameCount)
            WritePicture(m_RunOptions.picturePath);
    }
    const bool areaFailed = g_pEngine && g_pEngine->m_bAreaLoadFailed.exchange(false);
    lock.Leave();

    if (areaFailed) {
        // As a failed load: the load-error text, then the program closes with status 1.
        SetExitCode(-1);
        app::PostThreadMessage(g_pApp->GetThreadId(), kMessageEngineReady, 1, 0);
        return true;
    }

    if (!running) {
        app::WaitMessage(kIdleWaitMs);
        return true;
    }
    if (m_RunOptions.frameCount > 0 && frames >= m_RunOptions.frameCount) {
        m_bFrameLimitReached = true;
        g_pApp->RequestClose();
        return true;
    }
    PaceFrame();
    return true;
}

void CGameThread::PaceFrame()
{
    if (!g_pEngine || !g_pEngine->m_bVSync)
        return;
    const int rate = app::GetDisplay().GetRefreshRate();
    const auto period = std::chrono::nanoseconds(1000000000LL / (rate > 0 ? rate : 60));
    const auto now = std::chrono::steady_clock::now();
    if (m_NextFrame < now - period)
        m_NextFrame = now;  // after a stall, pace from now rather than catch up
    m_NextFrame += period;
    if (m_NextFrame > now)
        std::this_thread::sleep_until(m_NextFrame);
}

void CGameThread::OnThreadMessage(const app::Message& message)
{
    if (message.message != app::WM_CLOSE)
        return;
    const app::WindowHandle renderWindow = Graphics() ? Graphics()->GetRenderWindow() : app::WindowHandle();
    if (app::IsWindow(renderWindow))
        app::SendMessage(renderWindow, app::WM_CLOSE, 0, 0);
    else
        app::PostQuitMessage(0);
}

int CGameThread::ExitInstance()
{
    XEngineWin32* engine = g_pEngine;
    if (engine) {
        g_pEngine = nullptr;
        delete engine;
        TraceMessage("delete XEngineWin32");
    }
    ShutdownEngineServices();
    return WorkerThread::ExitInstance();
}

void ShutdownEngineServices()
{
    DeleteManager(g_pTextBatch, "XFontSystem");
    XResourceMgr::GetInstance().Shutdown();
    TraceMessage("shut down XResourceMgr");
    // The particle manager and the mesh table go with the resources.
    DeleteManager(g_pParticleMgr, "XParticleMgr");
    DeleteManager(g_pMeshTable, "XMeshTable");
    DeleteManager(g_pGraphics, "XGraphicsWin32");
}
