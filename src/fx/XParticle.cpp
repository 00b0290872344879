#include "fx/XParticle.h"

#include "core/XResourcePaths.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

XParticle* XParticle::LoadByName(const char* name, const char* managerName)
{
    if (!name || !*name)
        return nullptr;
    return static_cast<XParticle*>(
        XResourceMgr::GetInstance().LoadResource(RESOURCE_PARTICLE, name, RESOURCE_PATH_PARTICLES, managerName));
}
