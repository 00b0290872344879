/*
 * Runs one physics world in steps and turns the contacts of those steps into reports. Simulate
 * chooses the number of steps and StepOnce runs them, with GatherContacts merging the solver's
 * manifolds into one record per actor pair in m_gathered. FetchResults must follow, because
 * ReportContacts empties m_gathered, compares it with m_touching from the previous fetch and
 * derives start, ongoing and end events from the difference. The collision table set here is read
 * back by filter callbacks at two levels, whole actors in the broadphase and single shapes inside
 * compounds. The world refers to parts held in m_bullet, so both live and die together.
 */
#include "platform/physics/PhysScene.h"

#include "platform/physics/PhysBullet.h"
#include "platform/physics/PhysSystem.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The coarse filter for whole actors. It lets a pair through as soon as one group of the first may
// meet one group of the second; for compounds, ChildShapesMayCollide then decides shape by shape.
bool ActorsMayCollide(const btCollisionObject* o0, const btCollisionObject* o1)
{
    if (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject())
        return false;
    const PhysActor* a = ActorOf(o0);
    const PhysActor* b = ActorOf(o1);
    // Collision objects without an actor behind them are not subject to the group table.
    if (!a || !b)
        return true;
    if (a->ReadActorFlag(PHYS_AF_DISABLE_COLLISION) || b->ReadActorFlag(PHYS_AF_DISABLE_COLLISION))
        return false;
    const uint32_t* table = PhysAccess::CollisionTable(a->GetScene());
    const uint32_t bitsB = PhysAccess::GroupBits(*b);
    // Visits the set bits of bitsA from the lowest up: 0b1010 reads row 1, then bitsA & (bitsA -
    // 1) leaves 0b1000 and row 3 is read. An actor with no group bits skips the loop and collides
    // with nothing.
    for (uint32_t bitsA = PhysAccess::GroupBits(*a); bitsA; bitsA &= bitsA - 1)
        if (table[__builtin_ctz(bitsA)] & bitsB)
            return true;
    return false;
}

// Decides, for the children of compound actors, which pairs of shapes meet.
bool ChildShapesMayCollide(const btCollisionShape* s0, const btCollisionShape* s1)
{
    const PhysShape* a = ShapeOf(s0);
    const PhysShape* b = ShapeOf(s1);
    if (!a || !b)
        return true;
    return GroupsCollide(PhysAccess::CollisionTable(a->GetActor().GetScene()), a->GetGroup(), b->GetGroup());
}

struct PhysFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        return ActorsMayCollide(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// The lower group goes in the high half, so (5, 2) and (2, 5) both give 2 << 16 | 5 = 131077.
// Setting and looking up flags therefore need no agreed argument order.
uint32_t PairKey(uint16_t a, uint16_t b)
{
    return a < b ? (uint32_t(a) << 16) | b : (uint32_t(b) << 16) | a;
}

// Orders an actor pair, so both orders of one pair give one key.
PhysScene::ActorPair OrderedPair(PhysActor* a, PhysActor* b)
{
    return std::less<PhysActor*>()(a, b) ? PhysScene::ActorPair{a, b} : PhysScene::ActorPair{b, a};
}

// Turns a contact point's child index into a shape. An index outside the actor's shape list falls
// back to the first shape, and an actor without shapes gives null.
PhysShape* ShapeAt(const PhysActor& actor, int index)
{
    const uint32_t count = actor.GetNbShapes();
    if (count == 0)
        return nullptr;
    // A single shape answers 0; a compound gives the child, except where a mesh child put its
    // triangle in the slot.
    return actor.GetShapes()[index >= 0 && uint32_t(index) < count ? index : 0];
}

}  // namespace

PhysScene::PhysScene(PhysSystem& system, const PhysSceneDesc& desc) : m_system(system)
{
    userData = desc.userData;
    m_contactReport = desc.userContactReport;
    // All bits set means every group collides with every group until SetGroupCollisionFlag clears
    // a pair.
    for (uint32_t& row : m_collisionTable)
        row = 0xffffffffu;
    // Slot 0 must be filled before anything else is created: CreateMaterial starts searching at 1,
    // and ReleaseMaterial refuses index 0.
    m_materials.push_back(std::unique_ptr<PhysMaterial>(new PhysMaterial(*this, 0, PhysMaterialDesc{})));
    m_bullet = new PhysSceneBullet();
    m_bullet->filter = std::make_unique<PhysFilter>();
    m_bullet->world = std::make_unique<PhysWorld>(&m_bullet->dispatcher, &m_bullet->broadphase, &m_bullet->solver,
                                                  &m_bullet->configuration);
    m_bullet->world->getPairCache()->setOverlapFilterCallback(m_bullet->filter.get());
    // These two Bullet hooks are global, not per world. One function can serve several scenes
    // because it finds the table through the shape's own actor.
    gCompoundChildShapePairCallback = ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = ChildShapesMayCollide;
    SetGravity(desc.gravity);
    SetTiming(desc.maxTimestep, desc.maxIter, desc.timeStepMethod);
}

PhysScene::~PhysScene()
{
    // Controllers are detached while all actors still exist; then the actors go, and the Bullet
    // world last, so it outlives every actor that was in it.
    for (PhysActor* actor : m_actors)
        if (PhysController* controller = PhysAccess::ControllerOf(*actor))
            PhysAccess::DetachController(*controller);
    while (!m_actors.empty()) {
        delete m_actors.back();
        m_actors.pop_back();
    }
    delete m_bullet;
}

void PhysScene::SetTiming(float maxTimestep, uint32_t maxIter, PhysTimeStepMethod method)
{
    // Written as a negated comparison so that NaN is refused too. A refused call leaves the old
    // timing and the carried time untouched.
    if (!(maxTimestep > 0) || !std::isfinite(maxTimestep) || maxIter == 0) {
        m_system.Report(PhysErrorCode::InvalidParameter, "physics: timing refused");
        return;
    }
    m_step = maxTimestep;
    m_maxIter = maxIter;
    m_method = method;
    // Time carried under the old step is discarded, so the new timing starts from zero.
    m_carried = 0.0;
}

void PhysScene::GetTiming(float& maxTimestep, uint32_t& maxIter, PhysTimeStepMethod& method) const
{
    maxTimestep = m_step;
    maxIter = m_maxIter;
    method = m_method;
}

void PhysScene::SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags)
{
    // Zero flags remove the entry instead of storing it. StepOnce and ReportContacts rely on this:
    // an empty map means that no pair wants reports, and gathering is skipped.
    if (flags)
        m_pairFlags[PairKey(group1, group2)] = flags;
    else
        m_pairFlags.erase(PairKey(group1, group2));
}

uint32_t PhysScene::GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const
{
    auto it = m_pairFlags.find(PairKey(group1, group2));
    return it == m_pairFlags.end() ? 0 : it->second;
}

void PhysScene::SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable)
{
    if (group1 >= kPhysGroupCount || group2 >= kPhysGroupCount) {
        m_system.Report(PhysErrorCode::InvalidParameter, "physics: collision groups run from 0 to 31");
        return;
    }
    // The table is kept symmetric, since the filters read just one row. For groups 2 and 5, bit 5
    // of row 2 and bit 2 of row 5 change together.
    const uint32_t bit1 = 1u << group1, bit2 = 1u << group2;
    if (enable) {
        m_collisionTable[group1] |= bit2;
        m_collisionTable[group2] |= bit1;
    } else {
        m_collisionTable[group1] &= ~bit2;
        m_collisionTable[group2] &= ~bit1;
    }
    // Pairs already found by the broadphase are asked again.
    for (PhysActor* actor : m_actors)
        if (PhysAccess::GroupBits(*actor) & (bit1 | bit2))
            actor->ResetPairs();
}

bool PhysScene::GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const
{
    return group1 < kPhysGroupCount && group2 < kPhysGroupCount && GroupsCollide(m_collisionTable, group1, group2);
}

void PhysScene::SetGravity(const PhysVec3& gravity)
{
    m_gravity = gravity;
    m_bullet->world->setGravity(ToBt(gravity));
}

// materials

PhysMaterial* PhysScene::GetMaterialFromIndex(uint16_t index) const
{
    return index < m_materials.size() ? m_materials[index].get() : nullptr;
}

PhysMaterial* PhysScene::CreateMaterial(const PhysMaterialDesc& desc)
{
    // Takes the lowest free index from 1 up, so the slot of a released material is used again.
    // Index 0xffff is never handed out, which makes 65534 the highest.
    uint16_t index = 1;
    while (index < m_materials.size() && m_materials[index])
        ++index;
    if (index == 0xffff) {
        m_system.Report(PhysErrorCode::OutOfMemory, "physics: no material index left");
        return nullptr;
    }
    auto material = std::unique_ptr<PhysMaterial>(new PhysMaterial(*this, index, PhysMaterialDesc{}));
    if (index == m_materials.size())
        m_materials.push_back(nullptr);
    // The material is in its slot before LoadFromDesc runs, so a lookup by its index already finds
    // it there.
    m_materials[index] = std::move(material);
    m_materials[index]->LoadFromDesc(desc);
    return m_materials[index].get();
}

void PhysScene::ReleaseMaterial(PhysMaterial& material)
{
    const uint16_t index = material.GetMaterialIndex();
    // The pointer comparison makes sure the slot really holds this material and not another one
    // with the same index.
    if (index == 0 || index >= m_materials.size() || m_materials[index].get() != &material)
        return;
    // The slot is emptied, not erased, so the indices of the other materials stay valid. This
    // comes before OnMaterialChanged so that lookups made from there already see null.
    m_materials[index].reset();
    OnMaterialChanged(index);  // shapes that named it fall back to the default
}

uint32_t PhysScene::GetNbMaterials() const
{
    return uint32_t(std::count_if(m_materials.begin(), m_materials.end(), [](const auto& m) { return m != nullptr; }));
}

void PhysScene::OnMaterialChanged(uint16_t index)
{
    for (PhysActor* actor : m_actors)
        if (actor->GetNbShapes() && actor->GetShapes()[0]->GetMaterial() == index)
            actor->ApplyMaterial();
}

// actors

PhysActor* PhysScene::CreateActor(const PhysActorDesc& desc)
{
    PhysActor* actor = new PhysActor(*this);
    // An actor joins m_actors only after Init succeeds, so a failed one can be deleted without
    // touching the list.
    if (!actor->Init(desc)) {
        delete actor;
        return nullptr;
    }
    m_actors.push_back(actor);
    return actor;
}

void PhysScene::ReleaseActor(PhysActor& actor)
{
    auto it = std::find(m_actors.begin(), m_actors.end(), &actor);
    if (it == m_actors.end())
        return;
    m_actors.erase(it);
    // A gone actor's pairs end without a report; a new actor may take its address.
    for (auto pair = m_gathered.begin(); pair != m_gathered.end();)
        pair = pair->first.first == &actor || pair->first.second == &actor ? m_gathered.erase(pair) : std::next(pair);
    // ReportContacts may still hold queued reports naming this actor; noting its address here lets
    // that loop skip them.
    if (m_reporting)
        m_releasedInReport.push_back(&actor);
    m_touching.erase(std::remove_if(m_touching.begin(), m_touching.end(),
                                    [&](const TouchingPair& t) { return t.key.first == &actor || t.key.second == &actor; }),
                     m_touching.end());
    delete &actor;
}

// simulation

void PhysScene::Simulate(float elapsedTime)
{
    m_lastStepCount = 0;
    if (!(elapsedTime > 0) || !std::isfinite(elapsedTime))
        return;
    if (m_method == PhysTimeStepMethod::Variable) {
        StepOnce(elapsedTime);
        return;
    }
    m_carried += elapsedTime;
    // The small allowance keeps a call of exactly n steps from coming out one short when
    // the float step does not add up exactly.
    uint32_t steps = uint32_t(std::floor(m_carried / m_step + 1e-4));
    // All whole steps are taken off before the count is capped, which is what drops the excess:
    // one second at 1/60 with a cap of 8 runs 8 steps and loses the other 52. The max guards
    // against the allowance rounding up: 0.05f gives about 2.9999999 steps, counts as 3 and would
    // leave a tiny negative rest.
    m_carried = std::max(0.0, m_carried - double(steps) * m_step);
    if (steps > m_maxIter)
        steps = m_maxIter;
    for (uint32_t i = 0; i < steps; ++i)
        StepOnce(m_step);
    for (PhysActor* actor : m_actors) {
        actor->m_hasPendingForce = false;
        actor->m_pendingForce = PhysVec3{};
        actor->m_pendingTorque = PhysVec3{};
    }
}

void PhysScene::StepOnce(float step)
{
    for (PhysActor* actor : m_actors)
        actor->ApplyPendingForces();
    m_bullet->world->StepFixed(step);
    ++m_lastStepCount;
    // Raised before gathering, so the first step is number 1 and never equals the 0 in a fresh
    // GatheredPair.
    ++m_totalStepCount;
    if (m_contactReport && !m_pairFlags.empty())
        GatherContacts(step);
}

bool PhysScene::FetchResults(bool)
{
    // With no step run, nothing was gathered, and reporting would make every touching pair look as
    // if it had ended. The events wait for a call that steps.
    if (m_lastStepCount > 0)
        ReportContacts();
    return true;
}

void PhysScene::GatherContacts(float step)
{
    btCollisionDispatcher& dispatcher = m_bullet->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (manifold->getNumContacts() == 0)
            continue;
        PhysActor* a = ActorOf(manifold->getBody0());
        PhysActor* b = ActorOf(manifold->getBody1());
        if (!a || !b)
            continue;
        const uint32_t flags = GetActorGroupPairFlags(a->GetGroup(), b->GetGroup());
        if (!flags)
            continue;
        GatheredPair& g = m_gathered[OrderedPair(a, b)];
        // The first manifold seen fixes the order of the actors for the whole record; later
        // manifolds may list the same two the other way round and are turned to match.
        if (!g.actors[0]) {
            g.actors[0] = a;
            g.actors[1] = b;
            g.flags = flags;
        }
        // A pair can meet in several manifolds (compound children): one step adds them up.
        if (g.step != m_totalStepCount) {
            // The first manifold of a new step throws away the previous step's shapes and points,
            // while force keeps the maximum over the steps.
            g.step = m_totalStepCount;
            g.stepForce = 0.0f;
            g.shapePairs.clear();
            g.points.clear();
        }
        const bool swapped = g.actors[0] != a;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            PhysShape* s0 = ShapeAt(*a, point.m_index0);
            PhysShape* s1 = ShapeAt(*b, point.m_index1);
            if (swapped)
                std::swap(s0, s1);
            // A new entry starts when the shapes differ from those of the last point, so the
            // points of one entry lie side by side from firstPoint on.
            if (g.shapePairs.empty() || g.shapePairs.back().shapes[0] != s0 || g.shapePairs.back().shapes[1] != s1)
                g.shapePairs.push_back(PhysContactShapePair{{s0, s1}, uint32_t(g.points.size()), 0});
            PhysContactPoint out;
            // Bullet's normal points from its body B towards A. When the order is swapped, A is
            // the second actor, so its point is taken and the normal is negated to keep pointing
            // from second to first.
            out.point = FromBt(swapped ? point.m_positionWorldOnA : point.m_positionWorldOnB);
            out.normal = FromBt(swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
            out.separation = float(point.getDistance());
            g.points.push_back(out);
            ++g.shapePairs.back().pointCount;
            // Impulse divided by step time gives force: impulses of 0.2 and 0.3 in a step of 1/60
            // add up to 30.
            g.stepForce += float(point.getAppliedImpulse()) / step;
        }
        g.force = std::max(g.force, g.stepForce);
    }
}

void PhysScene::ReportContacts()
{
    // Moved into a local that lives to the end of the function, because the reports point into its
    // shape and point lists while the receiver runs.
    std::map<ActorPair, GatheredPair> gathered = std::move(m_gathered);
    m_gathered.clear();
    if (!m_contactReport || m_pairFlags.empty()) {
        // Forgetting the pairs means that those still touching when reports are switched on again
        // count as newly touching.
        m_touching.clear();
        return;
    }
    struct Report {
        PhysContactPair pair;
        uint32_t events;
    };
    std::vector<Report> reports;
    std::vector<TouchingPair> touching;
    touching.reserve(gathered.size());
    auto byKey = [](const TouchingPair& t, const ActorPair& key) { return t.key < key; };
    for (auto& [key, g] : gathered) {
        auto previous = std::lower_bound(m_touching.begin(), m_touching.end(), key, byKey);
        const bool wasTouching = previous != m_touching.end() && previous->key == key;
        const bool wasAbove = wasTouching && previous->aboveThreshold;
        const float threshold =
            std::min(g.actors[0]->GetContactReportThreshold(), g.actors[1]->GetContactReportThreshold());
        // With thresholds 100 and 40 the lower one counts, so a force of 50 is above. The event
        // comes on the crossing alone; a pair that stays above does not raise it again until a
        // fetch finds it at or below.
        const bool above = g.force > threshold;
        // Recorded even when no event results, since the next fetch needs it to recognise starts
        // and ends.
        touching.push_back(TouchingPair{key, g.flags, above});
        uint32_t events = g.flags & PHYS_NOTIFY_ON_TOUCH;
        if (!wasTouching)
            events |= g.flags & PHYS_NOTIFY_ON_START_TOUCH;
        if (above && !wasAbove)
            events |= g.flags & PHYS_NOTIFY_ON_START_TOUCH_FORCE_THRESHOLD;
        if (!events)
            continue;
        Report report;
        report.pair.actors[0] = g.actors[0];
        report.pair.actors[1] = g.actors[1];
        report.pair.shapePairCount = uint32_t(g.shapePairs.size());
        report.pair.shapePairs = g.shapePairs.data();
        report.pair.points = g.points.data();
        report.pair.normalForce = g.force;
        report.events = events;
        reports.push_back(report);
    }
    for (const TouchingPair& before : m_touching) {
        // A pair that touched at the last fetch but was not gathered since has ended. The flags
        // remembered from then decide, and the report carries no shapes, points or force.
        if (!(before.flags & PHYS_NOTIFY_ON_END_TOUCH) || gathered.count(before.key))
            continue;
        Report report;
        report.pair.actors[0] = before.key.first;
        report.pair.actors[1] = before.key.second;
        report.events = PHYS_NOTIFY_ON_END_TOUCH;
        reports.push_back(report);
    }
    // Replaced before the receiver is called, so that ReleaseActor, called from inside a report,
    // removes the actor's pairs from the new list.
    m_touching = std::move(touching);  // std::map keeps the keys sorted
    // A receiver may release actors: what is still to come of theirs is dropped.
    m_reporting = true;
    // Compares addresses without reading through them, as the actor may already be deleted.
    const auto released = [&](const PhysActor* actor) {
        return std::find(m_releasedInReport.begin(), m_releasedInReport.end(), actor) != m_releasedInReport.end();
    };
    for (const Report& report : reports) {
        if (released(report.pair.actors[0]) || released(report.pair.actors[1]))
            continue;
        m_contactReport->OnContactNotify(report.pair, report.events);
    }
    m_reporting = false;
    m_releasedInReport.clear();
}
