// libFuzzer target: arbitrary text as the source of an object's script, run as its handler
// "handleFuzz" with the engine's script functions registered, under a small instruction budget and memory limit
// so a loop ends. Nothing the text does may crash the program or reach outside the state.

#include "script/XCoreScriptFunctions.h"

#include "script/ScriptTestWorld.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool registered = (RegisterCoreScriptFunctions(), true);
    (void)registered;
    scripttest::World world;
    world.System().SetInstructionBudget(20000);
    world.System().SetMemoryLimit(size_t(1) << 20);
    std::string source(reinterpret_cast<const char*>(data), size);
    world.SetScripts({{"Fuzz", source + "\nif handleFuzz == nil then function handleFuzz(self) end end\n"}});
    XSceneObject* object = world.Object("Fuzz");
    world.Object("Other");
    if (object->GetScript()) {
        object->GetScript()->CallHandler("handleFuzz");
        object->GetScript()->CallHandlerWithNumber("handleFuzz", 3);
    }
    return 0;
}
