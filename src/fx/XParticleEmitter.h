#pragma once
// XParticleEmitter, a placed object that runs one particle system described by a particle
// definition, named by its one saved member "Particle". It keeps "Spawn.Count" particle
// slots taken from the particle arena, ages them on its own clock ("Time Scale" times the
// frame time), lets a slot give birth again when its particle dies, moves the living
// particles (forces, attractors, bounces, spin, growth, tumble), queues itself for drawing
// and writes one quad per living particle into the manager's shared arrays when drawn.
// Cascades: particles can set off other systems at a point of their life, carry systems
// with them and spawn systems where they bounce; a cascade never names its own definition.
// An emitter deletes itself when it was told to stop, was orphaned or its definition deletes
// when done, and every slot has finished with nothing attached to it.
//
// Activation loads the definition and follows its upgrade chain; an emitter whose definition
// cannot be loaded, or whose slots the arena cannot give, has none and runs nothing. The
// object managers create emitters by definition name (XObjectMgr::CreateEmitter).
// Game thread only.

#include "core/XMatrix.h"
#include "core/XVector.h"
#include "render/XAnimationUV.h"
#include "render/XRenderableMesh.h"
#include "objects/XObjectHandle.h"
#include "scene/XPlacedObject.h"

class XParticle;
class XParticleMgr;
class XParticleEmitter;
class XSceneCamera;

// One particle slot; all zero after a reset.
struct XParticleRecord {
    Vec3 position;      // world space when the definition drops its particles, else emitter space
    Vec3 velocity;      // units per scaled second
    float life = 0.0f;
    float age = 0.0f;
    float spinAngle = 0.0f;
    float spinRate = 0.0f;
    float size = 0.0f;  // half the quad's width
    float growth = 0.0f;
    float opacity = 0.0f;
    uint32_t colour = 0;
    XParticleEmitter* attached[3] = {nullptr, nullptr, nullptr};
    bool born = false;
    bool active = false;
    int boneIndex = 0;
    uint32_t random = 0;
    Vec3 bonePosition;
    Vec3 flatAngles;
    Vec3 tumbleAngles;
    Vec3 tumbleRates;
    float tileBlend = 0.0f;
    int bounces = 0;

    bool IsLiving() const { return born && active && age < life; }
};

// The quick generator the particles draw from (the shared FastRandom state).
namespace XParticleRandom {
float Random01();
// Uniform in [centre - spread, centre + spread].
float Range(float centre, float spread);
}

// A texture rectangle of a quad.
using XParticleRect = XTileRect;

class XParticleEmitter : public XPlacedObject, public XRenderableMesh {
    QDV_DECLARE_TYPE(XParticleEmitter, TypeId::XParticleEmitter)

public:
    static constexpr int kMaxAttached = 3;
    static constexpr float kMinLife = 0.00001f;

    XParticleEmitter();
    ~XParticleEmitter() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // A spawned emitter (XObjectMgr::CreateEmitter): refused when its definition cannot be
    // loaded; then placed and named after the definition, with its upgrade level and bone mode.
    bool InitSpawn(const XSpawnSetup& setup) override;
    bool IsSpawnLive() const override { return m_definition != nullptr; }
    void Activate() override;
    void Deactivate() override;
    void SetupPrimitives() override;
    void Render(XRenderItem* item, int pass) override;
    bool SetVisible(bool visible, bool force) override;
    using XPlacedObject::SetVisible;
    bool PlayIdleAnimation() override;
    void UpdateAttachedTransform() override;

    // The per-frame pass with the frame's step and camera (SetupPrimitives reads both from the
    // scene's host); false when the emitter deleted itself.
    bool RunFrame(float frameTime, const XSceneCamera* camera);
    // Slot update: false when the slot has finished.
    bool UpdateSlot(XParticleRecord& particle, int index, float dt);
    // Motion of one living particle over 'dt' scaled seconds.
    void MoveParticle(XParticleRecord& particle, int index, float dt);
    void ResetParticles();
    void Restart(const Mat4& world);
    XParticleEmitter* SpawnChild(XParticleRecord& particle, const char* name, const Vec3& position,
                                 const Vec3& velocity, const Vec3& direction);
    void ReleaseAttachedSystems(XParticleRecord& particle);
    // The attractor object pulls with 'mode' (1 linear, 2 constant, 3 relative) and 'gravity'.
    void SetAttractor(XPlacedObject* object, int mode, float gravity);
    // No more births; detached, so the particles finish on their own and the emitter goes.
    void StopAndDetach();

    // drawing
    // Writes the living particles' quads for a draw of pass kind 'pass' and answers how many.
    int WriteQuads(const XSceneCamera* camera);
    bool WriteQuad(const Vec3& centre, const Vec3& scale, const Vec3& normal, const Vec3& lPlusW,
                   const Vec3& lMinusW, uint32_t colour, const XParticleRect& rect);
    void RewriteQuad(uint32_t colour, const XParticleRect& rect);
    uint32_t ComputeParticleColor(XParticleRecord& particle, bool boneTraversal);
    XParticleRect GetParticleTileRect(XParticleRecord& particle, bool secondDraw);
    int GetQuadCount() const { return m_quadCount; }
    bool UsesNormalLayout() const { return m_normalLayout; }

    // XRenderableMesh: plain answers; drawing draws this draw's quads.
    bool IsSkinned() const override { return false; }
    bool HasVertexColors() const override { return false; }
    bool IsTranslucent() const override { return false; }
    void GetBoneMatrices(int, Mat4*) const override {}
    int GetBoneCount() const override { return 0; }
    int GetVertexShaderIndex() const override { return 0; }
    void BindGeometry() override {}
    void DrawGeometry() override;

    // Null until an activation has loaded it.
    XParticle* GetDefinition() const { return m_definition; }
    void SetDefinition(XParticle* definition) { m_definition = definition; }
    const char* GetParticleName() const { return m_particleName.Get().GetText(); }
    void SetParticleName(const char* name) { m_particleName = name; }
    int GetUpgradeLevel() const { return m_upgradeLevel; }
    void SetUpgradeLevel(int level) { m_upgradeLevel = level; }
    int GetBoneTraversal() const { return m_boneTraversal; }
    void SetBoneTraversal(int mode) { m_boneTraversal = mode; }
    XParticleRecord* GetParticles() const { return m_particles; }
    int GetSlotCount() const { return m_slotCount; }
    int CountLiving() const;
    bool IsEmitting() const { return m_emitting; }
    bool IsStopRequested() const { return m_stopRequested; }
    bool IsOrphaned() const { return m_orphaned; }
    bool IsAnyVisible() const { return m_anyVisible; }
    bool IsInInterface() const { return m_inInterface; }
    const Vec3& GetInheritedVelocity() const { return m_inheritedVelocity; }
    void SetInheritedVelocity(const Vec3& v) { m_inheritedVelocity = v; }
    float GetInheritedOpacity() const { return m_inheritedOpacity; }
    void SetInheritedOpacity(float opacity) { m_inheritedOpacity = opacity; }
    XParticleEmitter* GetRootEmitter() const { return m_root; }
    const Vec3& GetDirection() const { return m_direction; }
    XPlacedObject* GetAttractor() const { return m_attractor.ResolveAs<XPlacedObject>(); }
    int GetAttractorMode() const { return m_attractorMode; }
    float GetAttractorGravity() const { return m_attractorGravity; }
    float GetElapsed() const { return m_elapsed; }
    float GetLifespan() const { return m_lifespan; }

    // the particle manager's list
    void SetManagerList(XParticleMgr* manager) { m_managerList = manager; }
    void ForgetManagerList() { m_managerList = nullptr; }

private:
    bool CanGiveBirth() const;
    void GiveBirth(XParticleRecord& particle, float overshoot, bool hidden);
    void DrawLifespan();
    void ReleaseArray();
    Vec3 ParentScale() const;
    void QueueRenderItem(float d2);

    XTraitString m_particleName;
    XParticle* m_definition = nullptr;   // shared, owned by the resource manager
    XParticleRecord* m_particles = nullptr;
    int m_slotCount = 0;
    int m_upgradeLevel = 0;
    int m_boneTraversal = 0;
    bool m_emitting = true;
    bool m_firstFrame = true;
    bool m_inInterface = false;
    bool m_stopRequested = false;
    bool m_orphaned = false;
    bool m_anyVisible = false;
    Vec3 m_inheritedVelocity;
    float m_lifespan = 0.0f;
    float m_elapsed = 0.0f;
    float m_frameTime = 0.0f;
    float m_inheritedOpacity = 1.0f;
    XObjectHandle m_attractor;
    int m_attractorMode = 1;
    float m_attractorGravity = 0.0f;
    XParticleRecord* m_ownerParticle = nullptr;
    XParticleEmitter* m_root = this;
    Vec3 m_direction{0.0f, 0.0f, 1.0f};
    Mat4 m_previousWorld;
    XParticleMgr* m_managerList = nullptr;
    // the drag factors of the last step length
    float m_dragStep = -1.0f;
    Vec3 m_dragOf;
    Vec3 m_dragFactor;
    // the current draw
    int m_quadCount = 0;
    int m_writePosition = 0;
    bool m_normalLayout = false;
    bool m_kiteSignSet = false;
    bool m_kiteSameSign = false;
};
