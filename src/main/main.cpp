// The program's entry point. The statics come in the order the program relies on: the engine
// lock (made on first use), the crash handler, then the application object, which is destroyed
// first at exit.

#include "app/CPCApp.h"
#include "app/KelsuCrashHandler.h"
#include "platform/os/DisplayLoss.h"

#include <cstdio>
#include <cstdlib>

namespace {

KelsuCrashHandler g_crashHandler;
CPCApp g_theApp;

} // namespace

int main(int argc, char** argv)
{
    g_theApp.SetCommandLine(argc, argv);
    const int status = g_theApp.Run();
    if (os::IsDisplayLost()) {
        // The program has shut down and written its settings. The window system's libraries
        // close their displays from their own exit handlers, which on a dead connection wait
        // for ever on its lock: the program ends without them.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
