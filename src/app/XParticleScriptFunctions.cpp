/*
 * Lets scripts fetch a particle definition by name, as a handle.
 */
#include "app/XParticleScriptFunctions.h"

#include "fx/XParticle.h"
#include "script/ScriptFunctionRegistration.h"

namespace {

struct GetParticle {
    static constexpr const char* kName = "GetParticle";
    static int Body(XScriptArgs& args)
    {
        const char* name = args.String(1);
        XParticle* definition = name ? XParticle::LoadByName(name) : nullptr;
        // A missing name, a failed load and an empty handle all meet in the test below, which
        // gives the script no result.
        const XObjectHandle handle = definition ? definition->GetScriptHandle() : XObjectHandle();
        if (!handle)
            return 0;
        args.PushHandle(handle);
        return 1;
    }
};

}  // namespace

void RegisterParticleScriptFunctions()
{
    RegisterScriptFunction<GetParticle>();
}
