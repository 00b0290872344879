#pragma once
// XParticleEmitter, a placed object that runs one particle system described by a particle
// definition, named by its one saved member "Particle". Activation loads the definition; an
// emitter whose definition cannot be loaded has none and runs nothing. The object managers
// create emitters by definition name (XObjectMgr::CreateEmitter). Game thread only.

#include "scene/XPlacedObject.h"

class XParticle;

class XParticleEmitter : public XPlacedObject {
    QDV_DECLARE_TYPE(XParticleEmitter, TypeId::XParticleEmitter)

public:
    XParticleEmitter();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // A spawned emitter (XObjectMgr::CreateEmitter): refused when its definition cannot be
    // loaded; then placed and named after the definition, with its upgrade level and bone mode.
    bool InitSpawn(const XSpawnSetup& setup) override;
    bool IsSpawnLive() const override { return m_definition != nullptr; }
    void Activate() override;
    void Deactivate() override;

    // Null until an activation has loaded it.
    XParticle* GetDefinition() const { return m_definition; }
    const char* GetParticleName() const { return m_particleName.Get().GetText(); }
    void SetParticleName(const char* name) { m_particleName = name; }
    int GetUpgradeLevel() const { return m_upgradeLevel; }
    void SetUpgradeLevel(int level) { m_upgradeLevel = level; }
    int GetBoneTraversal() const { return m_boneTraversal; }
    void SetBoneTraversal(int mode) { m_boneTraversal = mode; }

private:
    XTraitString m_particleName;
    XParticle* m_definition = nullptr;   // shared, owned by the resource manager
    int m_upgradeLevel = 0;
    int m_boneTraversal = 0;
};
