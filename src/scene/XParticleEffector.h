#pragma once
// XParticleEffector, a placed object that pulls on the particles of the emitters it applies
// to: those of the definition named by "Effector.Particle", or every one when that is empty,
// with the strength "Effector.Gravity". Every effector enters the scene's list of effectors
// while it exists. Game thread only.

#include "core/TArray.h"
#include "scene/XPlacedObject.h"

class XParticleEffector : public XPlacedObject {
    QDV_DECLARE_TYPE(XParticleEffector, TypeId::XParticleEffector)

public:
    XParticleEffector();
    ~XParticleEffector() override;
    XParticleEffector(const XParticleEffector&) = delete;
    XParticleEffector& operator=(const XParticleEffector&) = delete;

    // The effectors that exist, oldest first.
    static const TArray<XParticleEffector*>& GetEffectors();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // A spawned effector (XObjectMgr::CreateEffector): placed, for the particles of the setup's
    // name, with its gravity.
    bool InitSpawn(const XSpawnSetup& setup) override;
    // Opens the effector's script first.
    void Activate() override;

    // True when the particle name is empty here or equals the given one byte for byte.
    bool AppliesTo(const char* particleName) const;

    float GetGravity() const { return m_gravity; }
    void SetGravity(float gravity) { m_gravity = gravity; }
    const char* GetParticleName() const { return m_particleName.Get().GetText(); }
    void SetParticleName(const char* name) { m_particleName = name; }

private:
    XTraitFloat m_gravity;
    XTraitString m_particleName;
};
