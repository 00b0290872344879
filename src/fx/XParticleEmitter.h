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

#include <cstdint>

class XParticle;
class XParticleMgr;
class XParticleEmitter;
class XSceneCamera;
class XSkeleton;

// The per-particle fields every step reads or writes, one plain array per field over the
// arena's records (slot i of an emitter is element i of each array), so that the common step
// of a whole system runs as straight loops. All zero after a reset.
struct XParticleSlots {
    float* px = nullptr;  // position: world space when the definition drops its particles,
    float* py = nullptr;  // else emitter space
    float* pz = nullptr;
    float* vx = nullptr;  // velocity, units per scaled second
    float* vy = nullptr;
    float* vz = nullptr;
    float* life = nullptr;
    float* age = nullptr;
    float* spinAngle = nullptr;
    float* spinRate = nullptr;
    float* size = nullptr;  // half the quad's width
    float* growth = nullptr;
    float* tumbleAngleX = nullptr;  // current tumble, radians
    float* tumbleAngleY = nullptr;
    float* tumbleAngleZ = nullptr;
    float* tumbleRateX = nullptr;  // radians per scaled second
    float* tumbleRateY = nullptr;
    float* tumbleRateZ = nullptr;
    uint8_t* born = nullptr;
    uint8_t* active = nullptr;
    // what drawing reads and writes
    float* opacity = nullptr;
    uint32_t* colour = nullptr;
    float* tileBlend = nullptr;
    uint8_t* spinDrawn = nullptr;  // the cosine and sine of the spin angle last drawn
    float* drawnSpin = nullptr;
    float* spinCos = nullptr;
    float* spinSin = nullptr;

    bool IsLiving(int i) const { return born[i] && active[i] && age[i] < life[i]; }
};

// The hot fields of one particle as values, for the steps that handle one particle at a time.
struct XParticleState {
    Vec3 position;
    Vec3 velocity;
    float life = 0.0f;
    float age = 0.0f;
    float spinAngle = 0.0f;
    float spinRate = 0.0f;
    float size = 0.0f;
    float growth = 0.0f;
    Vec3 tumbleAngles;
    Vec3 tumbleRates;
    bool born = false;
    bool active = false;

    bool IsLiving() const { return born && active && age < life; }
};

// The drawing's per-particle fields as values, as a reset leaves them.
struct XParticleLook {
    float opacity = 0.0f;
    uint32_t colour = 0;
    float tileBlend = 0.0f;
    bool spinDrawn = false;
    float drawnSpin = 0.0f;
    float spinCos = 1.0f;
    float spinSin = 0.0f;
};

// The rest of a particle slot, the fields only births, deaths, bounces, cascades and
// attached systems touch; the arena's record. All zero after a reset.
struct XParticleRecord {
    XParticleEmitter* attached[3] = {nullptr, nullptr, nullptr};
    int boneIndex = 0;
    uint32_t random = 0;
    Vec3 bonePosition;
    Vec3 flatAngles;
    int bounces = 0;
};

// A whole particle, both parts, as a copy (tests and tools).
struct XParticleSnapshot : XParticleState, XParticleRecord, XParticleLook {};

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
    // An interface emitter's draw: its pass queues its item in the scene's overlay list,
    // which is sorted and drawn at once.
    void RenderHudObj() override;
    bool SetVisible(bool visible, bool force) override;
    using XPlacedObject::SetVisible;
    bool PlayIdleAnimation() override;
    void UpdateAttachedTransform() override;

    // The per-frame pass with the frame's step and camera (SetupPrimitives reads both from the
    // scene's host); false when the emitter deleted itself.
    bool RunFrame(float frameTime, const XSceneCamera* camera);
    // Slot update: false when the slot has finished.
    bool UpdateSlot(int slot, float dt);
    // Motion of the living particle of a slot over 'dt' scaled seconds, with the phase of slot
    // 'index'.
    void MoveParticle(int slot, int index, float dt);
    void ResetParticles();
    void Restart(const Mat4& world);
    XParticleEmitter* SpawnChild(const XParticleState& particle, XParticleRecord& record, const char* name,
                                 const Vec3& position, const Vec3& velocity, const Vec3& direction);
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
    uint32_t ComputeParticleColor(int slot, bool boneTraversal);
    XParticleRect GetParticleTileRect(int slot, bool secondDraw);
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
    // At 'point' with its up axis (+Z) turned onto 'up' (a surface's normal).
    void PlaceAlong(const Vec3& point, const Vec3& up);
    int GetUpgradeLevel() const { return m_upgradeLevel; }
    void SetUpgradeLevel(int level) { m_upgradeLevel = level; }
    int GetBoneTraversal() const { return m_boneTraversal; }
    // Interface emitters on a back buffer of another aspect than 1280 x 720 scale their
    // height by the vertical factor instead of the horizontal one.
    bool IsProportionalY() const { return m_proportionalY; }
    void SetProportionalY(bool proportional) { m_proportionalY = proportional; }
    void SetBoneTraversal(int mode) { m_boneTraversal = mode; }
    XParticleRecord* GetRecords() const { return m_particles; }
    const XParticleSlots& GetSlots() const { return m_slots; }
    XParticleSnapshot GetParticle(int slot) const;
    void SetParticle(int slot, const XParticleSnapshot& particle);
    int GetSlotCount() const { return m_slotCount; }
    int CountLiving() const;
    bool IsEmitting() const { return m_emitting; }
    bool IsStopRequested() const { return m_stopRequested; }
    bool IsOrphaned() const { return m_orphaned; }
    bool IsAnyVisible() const { return m_anyVisible; }
    bool IsInInterface() const { return m_inInterface; }
    // Emitters the interface spawns outside its screens are its own too (until reactivated).
    void SetInInterface(bool inInterface) { m_inInterface = inInterface; }
    // The object the effect was spawned for, held by handle; null when none or gone.
    void SetEffectOwner(XPlacedObject* owner) override;
    XPlacedObject* GetEffectOwner() const { return m_effectOwner.ResolveAs<XPlacedObject>(); }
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
    // The per-frame pass unless a shadow map is drawn or the emitter waits for the secondary
    // pass; false when the emitter deleted itself.
    bool RunPass();
    bool IsOrthographicInInterface() const;
    // A bone for a particle by the bone traversal mode, near 'attachBone'; 0 when none fits.
    int ChooseBone(const XSkeleton& skeleton, int attachBone) const;
    bool CanGiveBirth() const;
    XParticleState LoadState(int slot) const;
    void StoreState(int slot, const XParticleState& particle);
    XParticleLook LoadLook(int slot) const;
    void StoreLook(int slot, const XParticleLook& look);
    void GiveBirth(XParticleState& particle, XParticleRecord& record, float overshoot, bool hidden);
    void Move(XParticleState& particle, XParticleRecord& record, int index, float dt);
    // The step of slots [begin, end), each living with a positive life and still living after it, for a definition
    // with no forces beyond velocity, drag, weight and acceleration, nothing that draws random
    // numbers or spawns, and nothing attached: the same arithmetic as Move, as straight loops.
    void MoveRun(int begin, int end, float dt);
    bool MovesPlainly() const;
    bool UpdateSlot(XParticleState& particle, XParticleRecord& record, int index, float dt);
    void DrawLifespan();
    void ReleaseArray();
    Vec3 ParentScale() const;
    void QueueRenderItem(float d2);

    XTraitString m_particleName;
    XParticle* m_definition = nullptr;   // shared, owned by the resource manager
    XParticleRecord* m_particles = nullptr;
    XParticleSlots m_slots;
    // some slot carries attached systems (since the last reset)
    bool m_attachedInUse = false;
    // some slot's tumble angles or rates are not all +0 (since the last reset); while none is,
    // the tumble step changes nothing and the plain step leaves it out
    bool m_tumbling = false;
    // likewise for spin (a rate that is not +0, or an angle of -0) and growth (a growth that is
    // not +0, or a size below +0, which the step clamps): with a finite step the plain step
    // leaves them out while clear
    bool m_spinning = false;
    bool m_growing = false;
    int m_slotCount = 0;
    int m_upgradeLevel = 0;
    int m_boneTraversal = 0;
    bool m_proportionalY = false;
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
    XObjectHandle m_effectOwner;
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
