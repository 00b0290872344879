#include "fx/XResourceHandlerParticle.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "fx/XParticle.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

#include <memory>

void* XResourceHandlerParticle::Read(XFile& stream)
{
    auto definition = std::make_unique<XParticle>();
    if (!definition->ReadBinary(stream))
        return nullptr;
    return definition.release();
}

void* XResourceHandlerParticle::CreateFromMemory(XFileBuffer& stream)
{
    return Read(stream);
}

void* XResourceHandlerParticle::LoadFromFile(const char* name, int pathKind, const char*, uint32_t*)
{
    static const XResourcePathState kDefaultPaths;
    const XResourcePathState& paths = m_manager.GetPathState() ? *m_manager.GetPathState() : kDefaultPaths;
    XPath path;
    if (!name || !GetResourcePath(paths, path, pathKind, name, RESOURCE_SUBFOLDER_MEDIA_PC))
        return nullptr;
    XFile file;
    if (!file.Open(path, true, false))
        return nullptr;
    return Read(file);
}

bool XResourceHandlerParticle::Unload(void* resource)
{
    delete static_cast<XParticle*>(resource);
    return true;
}

void InstallParticleHandler(XResourceMgr& manager)
{
    manager.SetHandler(RESOURCE_PARTICLE, new XResourceHandlerParticle(manager));
}
