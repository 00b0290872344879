/*
 * Keeps one list of the living effectors and lets an effector say which particles it acts on. The
 * constructor enters the object and the destructor takes it out, so the list holds no deleted
 * effector.
 */
#include "scene/XParticleEffector.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XSpawnSetup.h"

#include <cstring>

namespace {

TArray<XParticleEffector*>& Effectors()
{
    // Made on first use, so it exists before the first effector enters it.
    static TArray<XParticleEffector*> effectors;
    return effectors;
}

} // namespace

XParticleEffector::XParticleEffector()
{
    SetTraitDefaults();
    Effectors().Add(this);
}

XParticleEffector::~XParticleEffector()
{
    int index = -1;
    if (Effectors().Find(this, &index))
        Effectors().RemoveAt(index);
}

const TArray<XParticleEffector*>& XParticleEffector::GetEffectors()
{
    return Effectors();
}

bool XParticleEffector::InitSpawn(const XSpawnSetup& setup)
{
    // First, because it restores the trait defaults; the name and gravity set after it stay.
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
    // A null name matches just an effector whose own name is empty.
    return !*own || (particleName && std::strcmp(own, particleName) == 0);
}
