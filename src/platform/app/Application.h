#pragma once
// The application object's base, in place of the framework's: it runs the application
// thread's message loop. Each round takes the display's events, the stop and raise requests
// (ProcessSignals.h), then every waiting message: thread messages go to OnThreadMessage,
// window messages to their windows. With nothing waiting it calls OnIdle, and when that has
// nothing more to do it sleeps until a message comes (or a short while, to look at the display
// and the signals again), so an idle program uses no processor. The loop ends at WM_QUIT,
// which is posted when the main window goes away.

#include "platform/app/ThreadMessages.h"
#include "platform/app/Window.h"

namespace app {

class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application() = default;

    // InitInstance, then the loop when it succeeded, then ExitInstance, whose result is the
    // program's exit code.
    virtual int Run();

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return m_exitCode; }
    // Answers whether it wants to be called again before the loop waits.
    virtual bool OnIdle(long count);
    // Answers whether the message was handled.
    virtual bool OnThreadMessage(const Message& message);
    // A stop request (SIGINT, SIGTERM) closes the main window.
    virtual void OnStopRequest();
    // A second start asked this one to come to the front.
    virtual void OnRaiseRequest();
    // Once every round of the loop, before the messages.
    virtual void OnLoopRound() {}

    // Handles one waiting message; false when it was WM_QUIT (posted again for the loop).
    bool PumpMessage();
    // One round of display events and requests (see above).
    void PumpDisplayAndRequests();

    Window* GetMainWnd() const { return m_pMainWnd; }
    void SetMainWnd(Window* window) { m_pMainWnd = window; }
    ThreadId GetThreadId() const { return m_threadId; }

protected:
    Window* m_pMainWnd = nullptr;
    ThreadId m_threadId = 0;
    int m_exitCode = 0;

private:
    void DispatchOne(const Message& message);
    void CheckMainWindow();

    bool m_quitPosted = false;
};

} // namespace app
