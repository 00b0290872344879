/*
 * Runs one particle system placed in the scene: it gives birth to, ages, moves and retires a fixed
 * array of particles and queues a render item to draw them. Activate finds the definition, follows
 * its upgrades and fills the slots; SetupPrimitives and RenderHudObj then reach RunFrame through
 * RunPass, which steps the slots, queues the item and deletes a finished emitter. The numbers that
 * change lie in one array per field (m_slots), gathered and scattered by LoadState and StoreState,
 * while the rest stays in records (m_particles). Emitters attached to a particle are linked both
 * ways with its record, so ReleaseAttachedSystems has to run before records are overwritten or
 * freed.
 */
#include "fx/XParticleEmitter.h"

#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "core/XShapes.h"
#include "core/XUnits.h"
#include "fx/XEffect_ParticleSystem.h"
#include "fx/XParticle.h"
#include "fx/XParticleMgr.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XObjectMgr.h"
#include "objects/XSpawnSetup.h"
#include "physics/XSceneGraph.h"
#include "anim/XSkeleton.h"
#include "render/XEffect.h"
#include "render/XMeshObject.h"
#include "render/XGraphics.h"
#include "render/XRenderItem.h"
#include "render/XVertexDecl.h"
#include "scene/XAttachmentPoint.h"
#include "scene/XParticleEffector.h"
#include "scene/XScene.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneDrawQueues.h"
#include "scene/XSceneHost.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// The smallest normal float. Added to a length, it changes no ordinary value but keeps a division
// by zero out.
constexpr float kTiny = 1.1754944e-38f;
constexpr float kTwoPi = 6.28318530718f;
// Above this the birth direction is drawn over the whole sphere (89 degrees).
constexpr float kFullSphereAngle = 1.553343f;

// A zero vector comes back as zero: 1 / kTiny is about 8.5e37, still finite, and zero times that
// is zero, not NaN.
Vec3 Normal(const Vec3& v)
{
    return v * (1.0f / (v.Length() + kTiny));
}

bool IsZero(const Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

float& Axis(Vec3& v, int a)
{
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}
float AxisOf(const Vec3& v, int a)
{
    return a == 0 ? v.x : a == 1 ? v.y : v.z;
}

Vec3 Rotate(const Vec3& v, const Vec3& axis, float angle)
{
    Mat4 rotation;
    rotation.MakeRotationAxis(axis, angle);
    return Vec3TransformNormal(v, rotation);
}

// The first slot from 'from' on whose particle does not live on through a step of dt with a
// positive life: tested sixteen at a time while whole groups pass.
int PlainRunEnd(const XParticleSlots& slots, int from, int count, float dt)
{
    const uint8_t* __restrict born = slots.born;
    const uint8_t* __restrict active = slots.active;
    const float* __restrict age = slots.age;
    const float* __restrict life = slots.life;
    const auto lives = [&](int i) {
        // Joined with & rather than &&, so the test has no branches and a whole group can be
        // evaluated at once. With life 2 and dt 0.1, age 1.85 passes and age 1.95 ends the run.
        return (born[i] != 0) & (active[i] != 0) & (life[i] > 0.0f) & (age[i] < life[i]) & (age[i] + dt < life[i]);
    };
    int i = from;
    for (; i + 16 <= count; i += 16) {
        int passing = 0;
        for (int k = 0; k < 16; ++k)
            passing += lives(i + k) ? 1 : 0;
        // The group holds at least one slot that fails; the loop below walks it singly to find
        // which one. That loop also takes the last slots, fewer than sixteen.
        if (passing != 16)
            break;
    }
    while (i < count && lives(i))
        ++i;
    return i;
}

} // namespace

namespace XParticleRandom {
float Random01() { return FastRandom::Random01(); }
// Even over centre - spread to centre + spread: Range(2, 0.5) lies between 1.5 and 2.5. One random
// number is drawn even when the spread is 0.
float Range(float centre, float spread)
{
    const float a = centre - spread;
    const float b = centre + spread;
    return a + Random01() * (b - a);
}
} // namespace XParticleRandom

using XParticleRandom::Range;

XParticleEmitter::XParticleEmitter()
{
    SetTraitDefaults();
}

XParticleEmitter::~XParticleEmitter()
{
    if (m_managerList)
        m_managerList->RemoveSpawnedEmitter(this);
    // The record lives in another emitter's array and would otherwise keep a pointer to this
    // destroyed emitter.
    if (m_ownerParticle) {
        for (XParticleEmitter*& attached : m_ownerParticle->attached)
            if (attached == this)
                attached = nullptr;
    }
    ReleaseArray();
}

// The table is built on the first call and chained behind the placed object's traits, so those
// come from the base class.
const XTraitAttributeLink& XParticleEmitter::ClassTraits()
{
    using C = XParticleEmitter;
    // The definition's name is all an emitter adds to the placed object's record.
    static const TTraitTable traits{XPlacedObject::ClassTraits(),
        TDefaultTraitAttributes{"Particle", &C::m_particleName, nullptr},
    };
    return traits.Link();
}

// Loads the definition just to learn that it exists, and on failure leaves the emitter untouched.
// The pointer is not kept: Activate looks the definition up again by the name stored here.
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

void XParticleEmitter::SetEffectOwner(XPlacedObject* owner)
{
    m_effectOwner = owner ? owner->GetHandle() : XObjectHandle();
}

void XParticleEmitter::Activate()
{
    XPlacedObject::Activate();
    m_inInterface = false;
    // An emitter anywhere below a HUD or menu manager counts as part of the interface; RunFrame
    // then skips the view, occlusion and distance tests for it.
    for (XObjectMgr* manager = XPlacedObject::GetParentMgr(); manager; manager = manager->GetParentMgr()) {
        if (DynamicCast(manager, TypeId::XHudObjectMgrBase) || DynamicCast(manager, TypeId::XMenuScreen)) {
            m_inInterface = true;
            break;
        }
    }
    // The lookup is repeated when there is no definition, when its name is no longer the emitter's
    // particle name, or when the particle array is gone.
    if (!m_definition || std::strcmp(m_definition->GetName(), GetParticleName()) != 0 || !m_particles)
        m_definition = XParticle::LoadByName(GetParticleName());
    if (!m_definition)
        return;
    // The upgrade chain. A definition naming itself, or a ring of definitions, with a strength
    // of 0 would loop for ever: the walk stops at a definition already visited or a strength
    // that costs nothing.
    if (m_upgradeLevel >= m_definition->upgradeStrength.Get()) {
        TArray<XParticle*> visited;
        visited.Add(m_definition);
        while (!m_definition->upgradeParticle.Get().IsEmpty() && m_definition->upgradeStrength.Get() > 0) {
            XParticle* next = XParticle::LoadByName(m_definition->upgradeParticle.Get().GetText());
            if (!next || visited.Find(next))
                break;
            // Each upgrade is paid for with the strength of the definition being left. With level
            // 5 and three definitions of strength 2 in a chain, the walk leaves the first (3
            // remain), then the second (1 remains), and stops at the third because 1 < 2. The
            // remainder is what SpawnChild hands to child emitters.
            m_upgradeLevel -= m_definition->upgradeStrength.Get();
            m_definition = next;
            visited.Add(next);
            if (m_upgradeLevel < m_definition->upgradeStrength.Get())
                break;
        }
    }
    m_definition->SetupEffect();
    ResetParticles();
}

void XParticleEmitter::Deactivate()
{
    if (m_definition) {
        // Attached emitters point back into these records, so they are let go before the array is
        // freed.
        for (int i = 0; i < m_slotCount; ++i)
            ReleaseAttachedSystems(m_particles[i]);
        ReleaseArray();
        m_definition = nullptr;
    }
    XPlacedObject::Deactivate();
}

// May be called with no array. The slot view and count are cleared together with the pointer, so
// loops over the slots run zero times afterwards.
void XParticleEmitter::ReleaseArray()
{
    if (m_particles)
        XParticleArena::Get().Free(m_particles, m_slotCount);
    m_particles = nullptr;
    m_slots = XParticleSlots();
    m_slotCount = 0;
    m_attachedInUse = false;
}

// Gathers one slot into a local copy. Changes to the copy take effect when StoreState writes it
// back.
XParticleState XParticleEmitter::LoadState(int i) const
{
    const XParticleSlots& s = m_slots;
    XParticleState p;
    p.position = Vec3(s.px[i], s.py[i], s.pz[i]);
    p.velocity = Vec3(s.vx[i], s.vy[i], s.vz[i]);
    p.life = s.life[i];
    p.age = s.age[i];
    p.spinAngle = s.spinAngle[i];
    p.spinRate = s.spinRate[i];
    p.size = s.size[i];
    p.growth = s.growth[i];
    p.tumbleAngles = Vec3(s.tumbleAngleX[i], s.tumbleAngleY[i], s.tumbleAngleZ[i]);
    p.tumbleRates = Vec3(s.tumbleRateX[i], s.tumbleRateY[i], s.tumbleRateZ[i]);
    p.born = s.born[i] != 0;
    p.active = s.active[i] != 0;
    return p;
}

// Scatters the state back into the field arrays and notes whether any particle tumbles, spins or
// grows. Those three flags are just ever raised here; ResetParticles lowers them.
void XParticleEmitter::StoreState(int i, const XParticleState& p)
{
    const XParticleSlots& s = m_slots;
    s.px[i] = p.position.x;
    s.py[i] = p.position.y;
    s.pz[i] = p.position.z;
    s.vx[i] = p.velocity.x;
    s.vy[i] = p.velocity.y;
    s.vz[i] = p.velocity.z;
    s.life[i] = p.life;
    s.age[i] = p.age;
    s.spinAngle[i] = p.spinAngle;
    s.spinRate[i] = p.spinRate;
    s.size[i] = p.size;
    s.growth[i] = p.growth;
    s.tumbleAngleX[i] = p.tumbleAngles.x;
    s.tumbleAngleY[i] = p.tumbleAngles.y;
    s.tumbleAngleZ[i] = p.tumbleAngles.z;
    s.tumbleRateX[i] = p.tumbleRates.x;
    s.tumbleRateY[i] = p.tumbleRates.y;
    s.tumbleRateZ[i] = p.tumbleRates.z;
    // Bit patterns are compared instead of values because -0.0 equals 0.0 as a number but must
    // count as set here.
    const auto bits = [](float x) { return std::bit_cast<uint32_t>(x); };
    m_tumbling = m_tumbling || (bits(p.tumbleAngles.x) | bits(p.tumbleAngles.y) | bits(p.tumbleAngles.z) |
                                bits(p.tumbleRates.x) | bits(p.tumbleRates.y) | bits(p.tumbleRates.z)) != 0;
    constexpr uint32_t kMinusZero = 0x80000000u;
    // With a spin rate of 0 an angle stays as it is, except -0.0: adding +0.0 to it gives +0.0.
    // That is why this one angle counts as spinning.
    m_spinning = m_spinning || bits(p.spinRate) != 0 || bits(p.spinAngle) == kMinusZero;
    m_growing = m_growing || bits(p.growth) != 0 || std::signbit(p.size);  // a negative size is clamped
    s.born[i] = p.born ? 1 : 0;
    s.active[i] = p.active ? 1 : 0;
}

XParticleLook XParticleEmitter::LoadLook(int i) const
{
    const XParticleSlots& s = m_slots;
    XParticleLook look;
    look.opacity = s.opacity[i];
    look.colour = s.colour[i];
    look.tileBlend = s.tileBlend[i];
    look.spinDrawn = s.spinDrawn[i] != 0;
    look.drawnSpin = s.drawnSpin[i];
    look.spinCos = s.spinCos[i];
    look.spinSin = s.spinSin[i];
    return look;
}

void XParticleEmitter::StoreLook(int i, const XParticleLook& look)
{
    const XParticleSlots& s = m_slots;
    s.opacity[i] = look.opacity;
    s.colour[i] = look.colour;
    s.tileBlend[i] = look.tileBlend;
    s.spinDrawn[i] = look.spinDrawn ? 1 : 0;
    s.drawnSpin[i] = look.drawnSpin;
    s.spinCos[i] = look.spinCos;
    s.spinSin[i] = look.spinSin;
}

// A slot out of range gives a default snapshot. Otherwise the three base parts are filled
// separately, from the state arrays, the record and the look arrays.
XParticleSnapshot XParticleEmitter::GetParticle(int slot) const
{
    XParticleSnapshot snapshot;
    if (slot < 0 || slot >= m_slotCount)
        return snapshot;
    static_cast<XParticleState&>(snapshot) = LoadState(slot);
    static_cast<XParticleRecord&>(snapshot) = m_particles[slot];
    static_cast<XParticleLook&>(snapshot) = LoadLook(slot);
    return snapshot;
}

void XParticleEmitter::SetParticle(int slot, const XParticleSnapshot& particle)
{
    if (slot < 0 || slot >= m_slotCount)
        return;
    StoreState(slot, particle);
    m_particles[slot] = particle;
    StoreLook(slot, particle);
    // The flag has to follow the attached pointers that came in with the record; it is raised here
    // but not lowered.
    for (XParticleEmitter* attached : particle.attached)
        m_attachedInUse = m_attachedInUse || attached;
}

// A result of 0 or less means no time limit, as CanGiveBirth reads it. A lifespan of 5 with a
// spread of 1 gives 4 to 6.
void XParticleEmitter::DrawLifespan()
{
    m_lifespan = Range(m_definition->emitterLifespan.Get(), m_definition->emitterLifespanSpread.Get());
}

// Puts every slot back to unborn with a fresh life and a starting age that decides when its first
// birth comes. An array already held is reused with its slot count. Attached emitters must have
// been released before, since the records are overwritten.
void XParticleEmitter::ResetParticles()
{
    if (!m_definition)
        return;
    const XParticle& d = *m_definition;
    m_elapsed = 0.0f;
    DrawLifespan();
    const int n = d.spawnCount.Get();
    if (!m_particles) {
        m_particles = XParticleArena::Get().Allocate(n);
        // Without an array the emitter drops its definition, and the frame functions then do
        // nothing.
        if (!m_particles) {
            m_definition = nullptr;
            return;
        }
        m_slotCount = n;
        m_slots = XParticleArena::Get().SlotsOf(m_particles);
    }
    m_attachedInUse = false;
    // Lowered before the slots are filled, because StoreState may raise them again.
    m_tumbling = false;
    m_spinning = false;
    m_growing = false;
    for (int i = 0; i < m_slotCount; ++i) {
        m_particles[i] = XParticleRecord();
        StoreState(i, XParticleState());
        StoreLook(i, XParticleLook());
    }
    for (int i = 0; i < m_slotCount; ++i) {
        const float life = Range(d.lifespan.Get(), d.lifespanSpread.Get());
        // An age equal to the life is already due, so an emitting slot gives birth on its first
        // update.
        float age = life;
        if (d.spaceEvenly.Get()) {
            // With 4 slots and a life of 2 the shares are 0, 0.5, 1 and 1.5. Used as ages, they
            // make the first births fall due one after another, the last slot first. Added to the
            // life, they make all slots due at once, and UpdateSlot turns the excess into
            // pre-ageing, so the system starts already spread out.
            const float share = static_cast<float>(i) / static_cast<float>(m_slotCount) * life;
            age = d.startSpreadOut.Get() ? life + share : share;
        }
        m_slots.life[i] = life;
        m_slots.age[i] = age;
    }
}

// Starts the system afresh at the given matrix, then restarts the emitters attached to it where
// they stand. That second part runs even without a definition.
void XParticleEmitter::Restart(const Mat4& world)
{
    if (m_definition) {
        SetTransform(world, false);
        m_elapsed = 0.0f;
        m_firstFrame = true;
        XPlacedObject::SetVisible(true, false);
        DrawLifespan();
        m_emitting = true;
        // Has to come before ResetParticles, which overwrites the records and with them the
        // pointers to the attached emitters.
        for (int i = 0; i < m_slotCount; ++i)
            ReleaseAttachedSystems(m_particles[i]);
        ResetParticles();
    }
    for (XPlacedObject* attached : GetAttachedObjects())
        if (auto* emitter = XCast<XParticleEmitter>(attached))
            emitter->Restart(emitter->GetWorldMatrix());
}

// Hiding stops new births but leaves living particles to finish. The object itself is hidden at
// once if nothing is showing, otherwise by RunFrame when the last particle has gone.
bool XParticleEmitter::SetVisible(bool visible, bool force)
{
    if (visible) {
        m_emitting = true;
        return XPlacedObject::SetVisible(true, force);
    }
    m_emitting = false;
    if (!m_anyVisible)
        XPlacedObject::SetVisible(false, force);
    return true;
}

bool XParticleEmitter::PlayIdleAnimation()
{
    XPlacedObject::PlayIdleAnimation();
    Restart(GetWorldMatrix());
    return true;
}

void XParticleEmitter::SetAttractor(XPlacedObject* object, int mode, float gravity)
{
    m_attractor = XObjectHandle::Of(object);
    m_attractorMode = mode;
    m_attractorGravity = gravity;
}

// Turns the emitter's local z axis onto up and puts its origin at the point.
void XParticleEmitter::PlaceAlong(const Vec3& point, const Vec3& up)
{
    Mat4 placement;
    placement.SetRotationFromTo(Vec3{0.0f, 0.0f, 1.0f}, up, false);
    placement.SetTranslation(point);
    SetTransform(placement, true);
}

// Births end as the current particles die; RunFrame deletes the emitter once all slots are
// finished and nothing is attached to it.
void XParticleEmitter::StopAndDetach()
{
    m_stopRequested = true;
    Detach();
}

// Lets the attached emitters go without cutting them off: they stop emitting, their living
// particles play out, and the orphan mark makes RunFrame delete them afterwards.
void XParticleEmitter::ReleaseAttachedSystems(XParticleRecord& particle)
{
    for (XParticleEmitter*& attached : particle.attached) {
        if (!attached)
            continue;
        attached->m_emitting = false;
        attached->m_orphaned = true;
        // Cleared so that the child's destructor does not reach into a record that may be reused
        // or freed by then.
        attached->m_ownerParticle = nullptr;
        attached->Detach();
        attached = nullptr;
    }
}

int XParticleEmitter::CountLiving() const
{
    int living = 0;
    for (int i = 0; i < m_slotCount; ++i)
        living += m_slots.IsLiving(i) ? 1 : 0;
    return living;
}

void XParticleEmitter::SetupPrimitives()
{
    RunPass();
}

// Returns false when RunFrame has deleted the emitter, in which case the caller must leave it
// alone.
bool XParticleEmitter::RunPass()
{
    // A shadow map's pass sets the frame's objects up again: the particles neither move
    // twice nor reach the map.
    if (XEffect::s_pShadowRenderer || !m_definition)
        return true;
    XScene* scene = XScene::Current();
    // A deferred emitter just queues itself during the main pass and is stepped when the secondary
    // pass calls again, so it moves once.
    if (scene && IsDeferredDraw() && !scene->IsSecondaryPass()) {
        scene->GetQueues().secondary.Add(this);
        return true;
    }
    XSceneHost& host = XScene::Host();
    return RunFrame(host.GetFrameTime(), host.GetCurrentCamera());
}

void XParticleEmitter::RenderHudObj()
{
    XScene* scene = XScene::Current();
    if (!scene)
        return;
    XSceneDrawQueues& queues = scene->GetQueues();
    // Emptied first so that the list holds no items from earlier draws when this emitter's own is
    // drawn below.
    queues.overlay.Clear();
    // Drawn in the late overlay phase, the pass queues the emitter's item in the overlay list.
    if (!RunPass() || queues.overlay.IsEmpty())
        return;
    scene->SortDeferredDraws();
    for (XRenderItem* item : queues.sortedOverlay) {
        item->hud = true;
        scene->DrawDeferredItem(item, 0);
    }
    if (g_pGraphics)
        g_pGraphics->ClearBindings();
}

bool XParticleEmitter::IsOrthographicInInterface() const
{
    // The nearest HUD object the emitter hangs from says; without one it is drawn flat.
    for (const XPlacedObject* parent = GetParent(); parent; parent = parent->GetParent())
        if (DynamicCast(parent, TypeId::XHudObject))
            return parent->IsOrthographic();
    return true;
}

// Steps all particles by one frame, then decides on deletion, drawing and hiding, in that order.
// Being out of view stops the drawing but not the movement. Returns false if the emitter deleted
// itself.
bool XParticleEmitter::RunFrame(float frameTime, const XSceneCamera* camera)
{
    if (!m_definition || !m_particles)
        return true;
    const XParticle& d = *m_definition;
    XSceneHost& host = XScene::Host();
    const bool interfacePath = host.IsInterfaceMenuMode();
    const Vec3 position = GetPosition();
    const float radius = d.boundRadius.Get();
    bool inView = true;
    // alwaysUpdate overrides the frustum test alone; the occlusion test below can still rule the
    // emitter out.
    if (!interfacePath && !m_inInterface && camera)
        inView = camera->IsSphereInFrustum(position, radius) || d.alwaysUpdate.Get();
    if (!m_inInterface) {
        if (XScene* scene = XScene::Current(); scene && scene->IsSphereOccluded(position, radius))
            inView = false;
    }
    // The unscaled time is kept for the blend of matrices in GiveBirth, while the particles run on
    // the scaled step: a time scale of 0.5 and a frame of 0.04 give a step of 0.02.
    m_frameTime = frameTime;
    const float step = d.timeScale.Get() * frameTime;
    if (m_emitting)
        m_elapsed += step;
    // Counts the slots that are dead with no birth in this step. A slot still waiting for its
    // first birth is not counted, so the emitter stays alive for it.
    int finished = 0;
    if (MovesPlainly()) {
        // Slots whose particle lives on through the step go in runs through the plain loops;
        // the rest (births, deaths, dead slots) one at a time, all in slot order.
        for (int run = 0; run < m_slotCount;) {
            // If slot 4 of 10 is due to die, MoveRun takes slots 0 to 3, UpdateSlot takes 4, and
            // the next run starts at 5. The run end may equal the slot count, hence the check
            // before UpdateSlot.
            const int i = PlainRunEnd(m_slots, run, m_slotCount, step);
            MoveRun(run, i, step);
            if (i < m_slotCount && !UpdateSlot(i, step))
                ++finished;
            run = i + 1;
        }
    } else {
        for (int i = 0; i < m_slotCount; ++i)
            if (!UpdateSlot(i, step))
                ++finished;
    }
    bool anySize = false;
    for (int i = 0; i < m_slotCount && !anySize; ++i)
        anySize = m_slots.size[i] != 0.0f;
    // Lowered after the slots are stepped, because births in this frame still read it.
    m_firstFrame = false;
    m_anyVisible = anySize && finished < m_slotCount;
    // An emitter with objects still attached waits for them, even when all its own particles are
    // finished.
    if ((m_stopRequested || m_orphaned || d.DeletesWhenDone()) && GetAttachedObjects().IsEmpty() &&
        finished == m_slotCount) {
        DeleteSelf();
        return false;
    }
    // Stored after the update, so during the next one GiveBirth finds last frame's matrix here
    // beside the current one.
    m_previousWorld = GetWorldMatrix();
    if (m_anyVisible && inView && camera) {
        const float d2 = DistanceSquared(position, camera->GetEyePosition());
        const float cull = d.cullDistance.Get();
        // Squares are compared to spare a root: a cull distance of 50 draws while d2 is below
        // 2500. Interface emitters have no distance limit.
        if (interfacePath || m_inInterface || d2 < cull * cull)
            QueueRenderItem(d2);
    }
    // Completes a SetVisible(false) that had to wait for the last particles.
    if (!m_anyVisible && !m_emitting)
        XPlacedObject::SetVisible(false, false);
    return true;
}

void XParticleEmitter::QueueRenderItem(float d2)
{
    XScene* scene = XScene::Current();
    if (!scene)
        return;
    const XParticle& d = *m_definition;
    XSceneDrawQueues& queues = scene->GetQueues();
    queues.objects.Add(this);
    XRenderItem item;
    // Dropped particles were moved into world space at birth, so giving them the emitter's matrix
    // would apply it twice.
    if (!d.drop.Get())
        item.world = GetWorldMatrix();
    item.owner = this;
    item.depth = d2;
    item.centre = GetPosition();
    item.radius = d.boundRadius.Get();
    item.fadeAlpha = 1.0f;
    item.translucent = d.blendMode.Get() != BLEND_MODE_NONE;
    item.hud = m_inInterface && IsOrthographicInInterface();
    // The first match wins: an emitter drawn with the HUD goes to the overlay list whatever its
    // blend mode, and a refracting one goes to the refraction list even when it is opaque.
    if (scene->IsDrawingHud())
        queues.overlay.Add(item);
    else if (d.translucencyFactor.Get() != 0.0f)
        queues.deferred.Add(item);  // the refraction list
    else if (d.blendMode.Get() == BLEND_MODE_NONE)
        queues.opaque.Add(item);
    else
        queues.Add(item);
}

// Tells whether a slot may be born again. A lifespan of 3 ends births once 3 scaled seconds of
// emitting have passed. A one-shot system gets false here, yet its unborn slots still have their
// first birth in UpdateSlot.
bool XParticleEmitter::CanGiveBirth() const
{
    const XParticle& d = *m_definition;
    return m_emitting && !d.oneShot.Get() && !m_stopRequested && !(m_lifespan > 0.0f && m_lifespan <= m_elapsed);
}

// Moves one slot without ageing it or handling its birth and death; a slot out of range is
// ignored.
void XParticleEmitter::MoveParticle(int slot, int index, float dt)
{
    if (!m_definition || slot < 0 || slot >= m_slotCount)
        return;
    XParticleState p = LoadState(slot);
    Move(p, m_particles[slot], index, dt);
    StoreState(slot, p);
}

bool XParticleEmitter::UpdateSlot(int slot, float dt)
{
    XParticleState p = LoadState(slot);
    // The record is used in place, not copied, because attached emitters keep its address.
    XParticleRecord& r = m_particles[slot];
    const bool alive = UpdateSlot(p, r, slot, dt);
    StoreState(slot, p);
    return alive;
}

// Ages one particle and fires its death systems, then retires, rebirths or moves it. Returns false
// when the slot is dead and was not reborn.
bool XParticleEmitter::UpdateSlot(XParticleState& p, XParticleRecord& r, int index, float dt)
{
    const XParticle& d = *m_definition;
    const bool living = p.IsLiving();
    bool parentShown = true;
    // Both the parent and the root of its chain must be visible. Under a hidden parent no death
    // system fires and newborn particles get size 0.
    if (XPlacedObject* parent = GetParent()) {
        XPlacedObject* root = parent->GetRootParent();
        parentShown = parent->IsVisible() && (!root || root->IsVisible());
    }
    const bool canBirth = CanGiveBirth();
    // Evenly spaced slots age even while dead or unborn, since their age is what keeps them apart.
    if (living || canBirth || d.spaceEvenly.Get()) {
        if (parentShown && living) {
            // Death times are fractions of the life: 0.5 with a life of 2 fires in the step that
            // crosses age 1. Several systems may fire in the same step.
            for (int n = 0; n < 3; ++n) {
                const XString& name = d.GetDeathSystem(n);
                if (name.IsEmpty())
                    continue;
                // Half open, so a step that ends exactly on the threshold and the next one that
                // starts there do not both fire the cascade.
                const float threshold = d.GetDeathTime(n) * p.life;
                if (p.age <= threshold && threshold < p.age + dt)
                    SpawnChild(p, r, name.GetText(), Vec3(), Vec3(), Vec3(0.0f, 0.0f, 1.0f));
            }
        }
        p.age += dt;
    }
    if (p.life <= p.age) {
        const bool loops = !d.oneShot.Get() && !m_orphaned && !m_stopRequested && !(m_lifespan > 0.0f);
        // The born test lets unborn slots through to the birth below, which is how one-shot
        // particles come to be.
        if (!canBirth && p.born) {
            ReleaseAttachedSystems(r);
            // An endless, evenly spaced system whose emission is paused keeps its rhythm: age 2.3
            // with a life of 2 wraps to 0.3. In other cases the age is held at the life, so the
            // slot reports itself finished again in the next step.
            if (d.spaceEvenly.Get() && loops)
                p.age = p.life > 0.0f ? std::fmod(p.age, p.life) : 0.0f;
            else
                p.age = p.life;
            p.size = 0.0f;
            // Opacity is not part of the state copy, so it is written straight to its array.
            m_slots.opacity[index] = 0.0f;
            p.active = m_emitting;
            return false;
        }
        if (m_emitting) {
            // The excess is how long ago the birth was due: age 2.3 with a life of 2 means 0.3
            // late. The test for a positive life keeps fmod from returning NaN.
            const float overshoot = d.spaceEvenly.Get() && p.life > 0.0f ? std::fmod(p.age, p.life) : 0.0f;
            GiveBirth(p, r, overshoot, !parentShown);
            p.active = m_emitting;
            return true;
        }
        p.active = false;
        return false;
    }
    // Still waiting for its turn: nothing to move, but not finished either.
    if (!p.born)
        return true;
    Move(p, r, index, dt);
    return true;
}

// Fills a slot with a new particle: place and velocity in local space first, then world space for
// dropped systems, then attached emitters, and last the pre-ageing by the overshoot. The record
// must be an element of m_particles, since the slot number is worked out from its address.
void XParticleEmitter::GiveBirth(XParticleState& p, XParticleRecord& r, float overshoot, bool hidden)
{
    const XParticle& d = *m_definition;
    ReleaseAttachedSystems(r);
    Vec3 direction;
    const float h = d.spawnHeightAngle.Get();
    if (h <= kFullSphereAngle) {
        // The x axis is tilted up or down by at most h and then swung round z. An h of 0 gives a
        // flat ring, larger values a band reaching further towards the poles.
        const float a = Range(0.0f, h);
        const float b = XParticleRandom::Random01() * kTwoPi;
        direction = Rotate(Rotate(Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), a), Vec3(0.0f, 0.0f, 1.0f), b);
    } else {
        direction.x = XParticleRandom::Random01() * 2.0f - 1.0f;
        direction.y = XParticleRandom::Random01() * 2.0f - 1.0f;
        direction.z = XParticleRandom::Random01() * 2.0f - 1.0f;
        direction = Normal(direction);
    }
    Vec3 position = direction * Range(d.spawnRadius.Get(), d.spawnRadiusSpread.Get());
    const Vec3 spread = d.spawnSpread.Get();
    for (int k = 0; k < 3; ++k)
        Axis(position, k) += Range(0.0f, AxisOf(spread, k));
    const Vec3 offset = d.spawnAngleOffset.Get();
    if (!IsZero(offset)) {
        Mat4 rotation;
        rotation.MakeRotationYawPitchRoll(offset.x, offset.y, offset.z);
        position = Vec3TransformNormal(position, rotation);
    }
    // Outward speed grows with the distance from the centre: a particle 2 units out with a factor
    // of 3 leaves at 6. The position has been turned by the angle offset already, so the outward
    // part follows it.
    Vec3 velocity = position * Range(d.outward.Get(), d.outwardSpread.Get());
    for (int k = 0; k < 3; ++k)
        Axis(velocity, k) += Range(AxisOf(d.velocity.Get(), k), AxisOf(d.velocitySpread.Get(), k));
    const float timeScale = d.timeScale.Get();
    // The inherited velocity is per real second, but particles move in scaled time, so it is
    // divided by the scale. An inherited 4 with dropVelocity 0.5 and a scale of 2 adds 1. A scale
    // of 0 would divide by zero.
    if (timeScale > 0.0f)
        velocity += m_inheritedVelocity * (d.dropVelocity.Get() / timeScale);
    for (int k = 0; k < 3; ++k)
        Axis(p.tumbleRates, k) = Range(AxisOf(d.tumble.Get(), k), AxisOf(d.tumbleSpread.Get(), k));
    p.tumbleAngles = p.tumbleRates;
    for (int k = 0; k < 3; ++k)
        Axis(r.flatAngles, k) = Range(AxisOf(d.flatAngle.Get(), k), AxisOf(d.flatSpread.Get(), k));
    p.life = Range(d.lifespan.Get(), d.lifespanSpread.Get());
    p.age = 0.0f;
    p.spinAngle = d.spinRandomize.Get() ? XParticleRandom::Random01() * kTwoPi : d.spinAngle.Get();
    p.spinRate = Range(d.spin.Get(), d.spinSpread.Get());
    p.size = Range(d.size.Get(), d.sizeSpread.Get());
    p.growth = Range(d.grow.Get(), d.growSpread.Get());
    // Keeps a drawn life of zero or less from stalling the pre-ageing loop, whose step is a tenth
    // of the life.
    p.life = std::max(p.life, kMinLife);
    m_slots.opacity[&r - m_particles] = std::clamp(Range(d.opacity.Get(), d.opacitySpread.Get()), 0.0f, 1.0f);
    r.bounces = 0;
    p.born = true;
    if (d.drop.Get()) {
        Mat4 m = GetWorldMatrix();
        // Spreads late births along the path travelled since the last frame: an overshoot of 0.01
        // in a frame of 0.04 takes a quarter of the previous matrix and three quarters of the
        // current one. On the first frame there is no earlier matrix to use.
        if (d.dropInterpolate.Get() && !m_firstFrame && m_frameTime > 0.0f) {
            const float t = std::min(overshoot / m_frameTime, 1.0f);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    m.m[r][c] = t * m_previousWorld.m[r][c] + (1.0f - t) * m.m[r][c];
        }
        // The position takes the matrix's translation; the velocity, a direction, must not.
        position = Vec3TransformCoord(position, m);
        velocity = Vec3TransformNormal(velocity, m);
        if (timeScale > 0.0f && GetParent())
            velocity += GetParent()->GetVelocity() * (d.dropVelocity.Get() / timeScale);
    }
    // Stored before the attached emitters are made, because SpawnChild reads position and velocity
    // from the particle.
    p.position = position;
    p.velocity = velocity;
    for (int n = 0; n < kMaxAttached; ++n) {
        const XString& name = d.GetAttachedSystem(n);
        if (!name.IsEmpty()) {
            r.attached[n] = SpawnChild(p, r, name.GetText(), Vec3(), Vec3(), Vec3(0.0f, 0.0f, 1.0f));
            m_attachedInUse = m_attachedInUse || r.attached[n];
        }
    }
    // 0 means no bone chosen yet, so the new particle gets its own choice in
    // UpdateAttachedTransform.
    r.boneIndex = 0;
    r.random = NextRandom();
    // Pre-ageing: the particle lives the overshoot in steps of at most a tenth of its life.
    // The overshoot is less than one life; held there, the walk takes at most ten steps
    // whatever clock values a file gives.
    overshoot = std::min(overshoot, p.life);
    // With a life of 2 an overshoot of 0.5 is walked as 0.2, 0.2 and 0.1. Small steps keep the
    // path close to that of a particle moved frame by frame.
    while (overshoot > 0.0f) {
        const float step = std::min(p.life / 10.0f, overshoot);
        Move(p, r, 0, step);
        p.age += step;
        overshoot -= step;
    }
    // Without size and growth the particle lives its life unseen, so none pops up half-way through
    // when the parent is shown again.
    if (hidden) {
        p.size = 0.0f;
        p.growth = 0.0f;
    }
}

// Starts another system at a particle and attaches it to this emitter. A zero position or velocity
// stands for the particle's own. Returns null when nothing could be spawned, which callers have to
// accept.
XParticleEmitter* XParticleEmitter::SpawnChild(const XParticleState& particle, XParticleRecord& record,
                                               const char* name, const Vec3& position, const Vec3& velocity,
                                               const Vec3& direction)
{
    // A system that spawned itself would go on without end. Both names are checked because an
    // upgrade can make the definition's name differ from the emitter's.
    if (!m_definition || !name || std::strcmp(name, m_definition->GetName()) == 0 ||
        std::strcmp(name, GetParticleName()) == 0)
        return nullptr;
    const Vec3 p = IsZero(position) ? particle.position : position;
    Mat4 m;
    m.MakeTranslation(p);
    // Positions of dropped particles are in world space already; others are local and need the
    // emitter's matrix.
    if (!m_definition->drop.Get())
        m = m * GetWorldMatrix();
    XObjectMgr* manager = XPlacedObject::GetParentMgr();
    XObjectMgr* target = manager ? manager->GetSubMgr() : nullptr;
    if (!target)
        return nullptr;
    XPlacement placement;
    placement.matrix = m;
    auto* child = XCast<XParticleEmitter>(target->SpawnEmitter(name, placement, m_upgradeLevel, 0));
    if (!child)
        return nullptr;
    XParticleMgr::Instance().AddSpawnedEmitter(child);
    child->m_root = m_root;
    // Multiplying by this system's time scale turns the velocity into one per real second, the
    // form GiveBirth expects before it divides by the child's own scale.
    child->m_inheritedVelocity = (IsZero(velocity) ? particle.velocity : velocity) * m_definition->timeScale.Get();
    child->AttachTo(this, nullptr);
    child->m_ownerParticle = &record;
    child->SetTransform(m, false);
    child->m_direction = Normal(direction);
    return child;
}

// Spreads the particles over the bones of the mesh the emitter hangs from. The simulated positions
// stay unchanged; the shifted ones go to bonePosition.
void XParticleEmitter::UpdateAttachedTransform()
{
    XPlacedObject::UpdateAttachedTransform();
    if (!m_definition || m_boneTraversal == 0)
        return;
    XPlacedObject* parent = GetParent();
    XMeshObject* mesh = parent ? parent->GetMeshObject() : nullptr;
    const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
    const int bones = skeleton ? skeleton->GetBoneCount() : 0;
    // Without a skeleton the particles keep their own positions (and stay unseen, no bone).
    int attachBone = GetBoneIndex();
    if (attachBone < 0 && GetAttachmentPoint())
        attachBone = GetAttachmentPoint()->GetBoneIndex();
    if (attachBone < 0 || attachBone >= bones)
        attachBone = 0;  // attached without a bone: the skeleton's root
    const Vec3 origin = bones > 0 ? skeleton->GetBonePosition(attachBone) : Vec3();
    for (int i = 0; i < m_slotCount; ++i) {
        XParticleRecord& p = m_particles[i];
        p.bonePosition = Vec3(m_slots.px[i], m_slots.py[i], m_slots.pz[i]);
        if (bones <= 0)
            continue;
        // The choice is kept for the particle's life; if no bone was acceptable, it is tried again
        // on the next call.
        if (p.boneIndex == 0)
            p.boneIndex = ChooseBone(*skeleton, attachBone);
        // The shift is the offset from the attachment bone: with that bone at height 1 and the
        // chosen one at height 3, the particle is moved up by 2.
        if (p.boneIndex != 0)
            p.bonePosition += skeleton->GetBonePosition(p.boneIndex) - origin;
    }
}

// Picks a random bone that the traversal mode allows. Bone 0, the root, is never picked, because 0
// is the mark for no bone.
int XParticleEmitter::ChooseBone(const XSkeleton& skeleton, int attachBone) const
{
    const int count = skeleton.GetBoneCount();
    if (count <= 1)
        return 0;
    // From a random bone onwards, every bone once: a skeleton with no acceptable bone leaves
    // the particle without one (and so unseen) instead of searching for ever.
    int b = static_cast<int>(NextRandom() % static_cast<uint32_t>(count)) + 1;
    // The start lies in 1 to count, and a start at count is itself skipped, so one extra try is
    // needed. With 5 bones and a start at 5 the walk goes 5, 1, 2, 3, 4, 0.
    for (int tried = 0; tried <= count; ++tried, b = (b + 1) % count) {
        if (b <= 0 || b >= count || skeleton.IsHelperBone(b))
            continue;
        const bool inChain = b == attachBone || (m_boneTraversal == ATTACH_PARTICLE_BONE_TRAVERSAL_CHILDREN
                                                     ? skeleton.IsAncestor(b, attachBone)
                                                     : skeleton.IsAncestor(attachBone, b));
        if (m_boneTraversal == ATTACH_PARTICLE_BONE_TRAVERSAL_ALL || inChain)
            return b;
    }
    return 0;
}
