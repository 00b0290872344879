#pragma once
// CGameThread, the thread that owns the engine: it creates it, starts it with the render
// window, loads it, and then runs one engine frame each time its idle handler gets the engine
// lock. It never waits for the lock; when it has nothing to do it waits for a message a short
// while, and while running it keeps to the display's refresh rate when "VSync" is on, so it
// does not spin a processor. Its exit destroys the engine and the engine services.
//
// A thread message WM_CLOSE asks it to stop: the render window's close when it exists (which
// turns the engine off and ends the loop), else the loop ends at once.

#include "app/XRunOptions.h"
#include "platform/app/WindowHandle.h"
#include "platform/app/WorkerThread.h"

#include <chrono>

class CGameThread final : public app::WorkerThread {
public:
    CGameThread() = default;

    app::WindowHandle m_hViewWnd;
    // The frame limit (closes the program after that many frames), the fixed step, the seed
    // and the frame-state trace go to the engine it makes.
    XRunOptions m_RunOptions;

protected:
    bool InitInstance() override;
    bool OnIdle(long count) override;
    int ExitInstance() override;
    void OnThreadMessage(const app::Message& message) override;

private:
    void PaceFrame();

    bool m_bFrameLimitReached = false;
    std::chrono::steady_clock::time_point m_NextFrame{};
};

// Deletes what the engine does not own: the text batch, the resource manager's content, the
// graphics device.
void ShutdownEngineServices();
