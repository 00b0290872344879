/*
 * Runs the application thread's loop: display events and requests first, then waiting messages,
 * then idle work or a wait. Losing the main window feeds back into the loop as a posted WM_QUIT,
 * which carries the exit code and is the loop's one way out.
 */
#include "platform/app/Application.h"

#include "platform/app/Display.h"
#include "platform/app/ProcessSignals.h"

namespace app {

int Application::Run()
{
    m_threadId = GetCurrentThreadId();
    if (!InitInstance())
        return ExitInstance();
    long idleCount = 0;
    for (;;) {
        PumpDisplayAndRequests();
        Message message;
        bool quit = false;
        bool handled = false;
        // WM_QUIT stops the drain at once; messages still waiting then are not dispatched here.
        while (PeekMessage(message, true)) {
            handled = true;
            if (message.message == WM_QUIT) {
                m_exitCode = static_cast<int>(message.wParam);
                quit = true;
                break;
            }
            DispatchOne(message);
        }
        if (quit)
            break;
        CheckMainWindow();
        if (handled)
            idleCount = 0;
        // OnIdle sees 0 in a round that handled messages, then 1, 2 and so on through quiet
        // rounds.
        if (OnIdle(idleCount++))
            continue;
        // The SDL display has no way to wake this wait, so it is looked at often.
        WaitMessage(GetDisplay().IsHeadless() ? 20 : 4);
    }
    EndThreadMessages();
    // After a lost display a quit code of 0 becomes 1, while a code of 3 stays 3.
    if (GetDisplay().IsLost() && m_exitCode == 0)
        m_exitCode = 1;
    return ExitInstance();
}

bool Application::OnIdle(long)
{
    return false;
}

bool Application::OnThreadMessage(const Message&)
{
    return false;
}

void Application::OnStopRequest()
{
    // Posted, so that the close is handled as an ordinary message in the loop.
    if (m_pMainWnd && m_pMainWnd->GetSafeHandle())
        PostMessage(m_pMainWnd->GetSafeHandle(), WM_CLOSE, 0, 0);
}

void Application::OnRaiseRequest()
{
    if (!m_pMainWnd || !m_pMainWnd->GetSafeHandle())
        return;
    const WindowHandle window = m_pMainWnd->GetSafeHandle();
    SetForegroundWindow(window);
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
}

bool Application::PumpMessage()
{
    Message message;
    // True also covers an empty queue, so a caller cannot take it as proof that a message was
    // handled.
    if (!PeekMessage(message, true))
        return true;
    if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    DispatchOne(message);
    return true;
}

void Application::PumpDisplayAndRequests()
{
    PumpDisplayEvents();
    if (TakeStopRequest())
        OnStopRequest();
    if (TakeRaiseRequest())
        OnRaiseRequest();
    OnLoopRound();
}

void Application::DispatchOne(const Message& message)
{
    if (!message.window)
        OnThreadMessage(message);
    else
        DispatchMessage(message);
    // Checked after each message because a handler may have destroyed the main window.
    CheckMainWindow();
}

void Application::CheckMainWindow()
{
    // The loop ends with the main window, as the framework's does.
    if (m_pMainWnd && !m_pMainWnd->GetSafeHandle() && !m_quitPosted) {
        // The handle stays gone on later checks; this flag keeps them from posting a second
        // WM_QUIT.
        m_quitPosted = true;
        PostQuitMessage(0);
    }
}

} // namespace app
