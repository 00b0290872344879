#pragma once
// The requests that reach the program from outside: SIGINT and SIGTERM ask it to stop; a
// datagram on the instance lock's raise channel (sent by a second start, see InstanceLock.h)
// asks it to bring its window to the front. The signal handlers only set flags; the
// application thread takes the requests in its message loop.

namespace app {

void InstallRequestSignals();
// Each answers true once per request that arrived since the last call.
bool TakeStopRequest();
bool TakeRaiseRequest();
// The same requests from inside the process.
void RequestStop();
void RequestRaise();
// The non-blocking socket whose datagrams are raise requests; -1 for none.
void SetRaiseChannel(int descriptor);

} // namespace app
