#pragma once
// Thread message queues, in place of the system's. Every thread that calls one of these gets
// a queue on first use. A message is posted to a thread (no window) or to a window, and goes to
// the queue of the thread that created the window. SendMessage to a window of another thread
// waits until that thread has handled it and returns its result; while it waits, the sender
// handles messages sent to itself, so two threads sending to each other do not lock up. A
// thread that ends calls EndThreadMessages: its pending and later sends answer 0 at once and
// posts to it fail, so nobody waits for a thread that is gone.

#include "platform/app/WindowHandle.h"

#include <cstdint>

namespace app {

using ThreadId = uint32_t;

// This thread's id (never 0), which other threads post to.
ThreadId GetCurrentThreadId();

struct Message {
    WindowHandle window;  // null for a thread message
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// posting and sending
// False when the thread or window does not exist or its thread has ended.
bool PostThreadMessage(ThreadId thread, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// On the window's own thread the window procedure runs at once. 0 for a stale window.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// WM_QUIT with the exit code reaches this thread once every message posted before it is out.
void PostQuitMessage(int exitCode);

// receiving (the calling thread's queue)
// Handles waiting sent messages, then takes (or, without 'remove', copies) the oldest posted
// message. False when none is waiting.
bool PeekMessage(Message& out, bool remove);
// Waits for a posted message; false when it is WM_QUIT (its exit code in wParam).
bool GetMessage(Message& out);
// Waits at most 'timeoutMs' for a posted or sent message; true when one is waiting.
bool WaitMessage(uint32_t timeoutMs);
// Calls the window procedure of a window message; 0 for thread messages and stale windows.
intptr_t DispatchMessage(const Message& message);

// The calling thread is done with messages (see above). A later call starts a fresh queue.
void EndThreadMessages();

} // namespace app
