/*
 * Both loaders end in Read, which allocates the XParticle that Unload later deletes.
 */
#include "fx/XResourceHandlerParticle.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "fx/XParticle.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <memory>

void* XResourceHandlerParticle::Read(XFile& stream)
{
    auto definition = std::make_unique<XParticle>();
    if (!definition->ReadBinary(stream))
        return nullptr;
    // Ownership leaves the smart pointer only after a successful read; a refused definition is
    // destroyed on return.
    return definition.release();
}

void* XResourceHandlerParticle::CreateFromMemory(XFileBuffer& stream)
{
    return Read(stream);
}

void* XResourceHandlerParticle::LoadFromFile(const char* name, int, const char*, uint32_t*)
{
    XFile file;
    if (!name || !file.Open(name, true, false))
        return nullptr;
    return Read(file);
}

bool XResourceHandlerParticle::Unload(void* resource)
{
    // The void pointer carries no type, so this cast must match what Read allocated.
    delete static_cast<XParticle*>(resource);
    return true;
}

void InstallParticleHandler(XResourceMgr& manager)
{
    manager.SetHandler(RESOURCE_PARTICLE, new XResourceHandlerParticle);
}
