#include "scene/XParticleEffector.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSpawnSetup.h"

#include <cstring>

XParticleEffector::XParticleEffector()
{
    SetTraitDefaults();
}

bool XParticleEffector::InitSpawn(const XSpawnSetup& setup)
{
    SetPlacementOrDefault(setup.placement);
    SetParticleName(setup.name ? setup.name : "");
    SetGravity(setup.gravity);
    return true;
}

const XTraitAttributeLink& XParticleEffector::ClassTraits()
{
    using C = XParticleEffector;
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Effector.Gravity", &C::m_gravity, 0.0f},
        TDefaultTraitAttributes{"Effector.Particle", &C::m_particleName, nullptr},
    };
    return traits.Link();
}

void XParticleEffector::Activate()
{
    InitScript(false);
    XPlacedObject::Activate();
}

bool XParticleEffector::AppliesTo(const char* particleName) const
{
    const char* own = GetParticleName();
    return !*own || (particleName && std::strcmp(own, particleName) == 0);
}
