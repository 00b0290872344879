#pragma once
// CGameView, the child window the game is shown in. Its creation starts the game thread
// (held until the application resumes it); its destruction stops the game thread and waits
// for it, handling its own messages meanwhile, and deletes it. Application thread.

#include "app/CGameThread.h"
#include "platform/app/Window.h"

#include <chrono>
#include <functional>
#include <memory>

class CGameView final : public app::Window {
public:
    CGameView();
    ~CGameView() override;

    intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    CGameThread* GetGameThread() const { return m_pGameThread.get(); }
    void ResumeGameThread();
    // Stops the game thread and deletes it; nothing when there is none.
    void StopGameThread();
    // A new game thread (project reload): held until ResumeGameThread.
    bool StartGameThread();

private:
    std::unique_ptr<CGameThread> m_pGameThread;
};

// Waits for 'thread' to end, calling 'meanwhile' between slices of the wait; false once 'limit'
// (asked again at each slice) has passed without it.
bool WaitForThreadEnd(app::WorkerThread& thread, const std::function<std::chrono::milliseconds()>& limit,
                      const std::function<void()>& meanwhile);
