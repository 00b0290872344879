#include "app/CGameView.h"

#include "app/CPCApp.h"
#include "core/XGlobalManagers.h"
#include "platform/os/DisplayLoss.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kWaitSliceMs = 250;
// A game thread that has not ended by then is stuck (in a script, a driver, a wait on a dead
// display): the program ends without it rather than waiting for ever.
constexpr auto kStopLimit = std::chrono::seconds(15);
// Over a lost display a thread caught inside a window-system call never returns from it.
constexpr auto kStopLimitDisplayLost = std::chrono::seconds(4);

} // namespace

CGameView::CGameView() = default;

CGameView::~CGameView()
{
    StopGameThread();
}

bool CGameView::StartGameThread()
{
    auto thread = std::make_unique<CGameThread>();
    thread->m_hViewWnd = GetSafeHandle();
    if (g_pApp) {
        thread->m_RunOptions = g_pApp->GetRunOptions();
    }
    if (!thread->CreateThread(true))
        return false;
    m_pGameThread = std::move(thread);
    return true;
}

void CGameView::ResumeGameThread()
{
    if (m_pGameThread)
        m_pGameThread->ResumeThread();
}

void CGameView::StopGameThread()
{
    if (!m_pGameThread)
        return;
    // The look-inversion flags of the local player go back into the settings here once the
    // player exists.
    // A posted request rather than a send: a thread still loading (or not yet resumed) takes
    // it when it reaches its loop, and this thread keeps handling its own messages meanwhile.
    m_pGameThread->ResumeThread();
    if (!m_pGameThread->HasEnded())
        app::PostThreadMessage(m_pGameThread->GetThreadId(), app::WM_CLOSE, 0, 0);
    const auto limit = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(os::IsDisplayLost() ? kStopLimitDisplayLost
                                                                                         : kStopLimit);
    };
    const auto pump = [] {
        if (g_pApp)
            g_pApp->PumpPendingMessages();
    };
    if (!WaitForThreadEnd(*m_pGameThread, limit, pump)) {
        std::fprintf(stderr, "qdv: the game thread did not stop within %d seconds; ending the program\n",
                     int(std::chrono::duration_cast<std::chrono::seconds>(limit()).count()));
        std::fflush(stderr);
        if (g_pApp)
            g_pApp->SaveSettingsWithoutGameThread();
        std::_Exit(1);   // its engine is in use: nothing more of it can be torn down
    }
    m_pGameThread.reset();
}

bool WaitForThreadEnd(app::WorkerThread& thread, const std::function<std::chrono::milliseconds()>& limit,
                      const std::function<void()>& meanwhile)
{
    const auto started = std::chrono::steady_clock::now();
    while (!thread.WaitForExit(kWaitSliceMs)) {
        if (std::chrono::steady_clock::now() - started >= limit())
            return false;
        meanwhile();
    }
    return true;
}

intptr_t CGameView::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case app::WM_CREATE:
        return StartGameThread() ? 0 : -1;
    case app::WM_DESTROY:
        StopGameThread();
        return 0;
    default:
        return DefWindowProc(message, wParam, lParam);
    }
}
