// The program's entry point. The statics come in the order the program relies on: the engine
// lock (made on first use), the crash handler, then the application object, which is destroyed
// first at exit.

#include "app/CPCApp.h"
#include "app/KelsuCrashHandler.h"

namespace {

KelsuCrashHandler g_crashHandler;
CPCApp g_theApp;

} // namespace

int main(int argc, char** argv)
{
    g_theApp.SetCommandLine(argc, argv);
    return g_theApp.Run();
}
