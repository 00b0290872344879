#pragma once
// The requests that reach the program as signals: SIGINT and SIGTERM ask it to stop, SIGUSR1
// (sent by a second start, see InstanceLock.h) asks it to bring its window to the front. The
// handlers only set flags; the application thread takes them in its message loop.

namespace app {

void InstallRequestSignals();
// Each answers true once per request that arrived since the last call.
bool TakeStopRequest();
bool TakeRaiseRequest();
// The same requests from inside the process.
void RequestStop();
void RequestRaise();

} // namespace app
