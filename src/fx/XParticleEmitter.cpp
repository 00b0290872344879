#include "fx/XParticleEmitter.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSpawnSetup.h"
#include "fx/XParticle.h"

XParticleEmitter::XParticleEmitter()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XParticleEmitter::ClassTraits()
{
    using C = XParticleEmitter;
    // The definition's name is all an emitter saves.
    static const TTraitTable traits{XFileObject::ClassTraits(),
        TDefaultTraitAttributes{"Particle", &C::m_particleName, nullptr},
    };
    return traits.Link();
}

bool XParticleEmitter::InitSpawn(const XSpawnSetup& setup)
{
    if (!XParticle::LoadByName(setup.name, setup.managerName))
        return false;
    SetPlacementOrDefault(setup.placement);
    SetName(setup.name);
    SetParticleName(setup.name);
    SetBoneTraversal(setup.boneTraversal);
    SetUpgradeLevel(setup.upgradeLevel);
    return true;
}

void XParticleEmitter::Activate()
{
    XPlacedObject::Activate();
    m_definition = XParticle::LoadByName(GetParticleName());
}

void XParticleEmitter::Deactivate()
{
    m_definition = nullptr;
    XPlacedObject::Deactivate();
}
