/*
 * Tests how holograms are defined, created, deployed, timed out and removed, and how a network
 * game keeps hosts and clients in step about them. The first fixture writes an inventory as bytes,
 * loads it, lets a manager take its definitions and then drives a hand-moved game clock with one
 * manager update per step. A second fixture leaves the manager out and sends collisions and events
 * straight to one hologram. Two plain tests check the byte layout of the creation data and what
 * decoding refuses. The network fixture builds on the first, adds an object manager with recorded
 * traffic, and plays either the client or the host, so a test picks its side before it loads
 * definitions.
 */
#include "support/DistributedObjectDoubles.h"
#include "ItemTestSupport.h"
#include "support/ManualNetworkClock.h"
#include "scene/SceneTestSupport.h"

#include "anim/XAnimSequence.h"
#include "game/actors/XActorTypes.h"
#include "game/actors/XHumanoid.h"
#include "core/XFrameHash.h"
#include "game/items/XHologram.h"
#include "game/items/XHologramMgr.h"
#include "game/items/XItemBarrel.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "objects/XDestructibleAction.h"
#include "objects/XSceneStates.h"
#include "physics/XSceneGraph.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XDestructible.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using itemtest::InventoryBytes;

// Ground at height 0 everywhere.
class FlatGround : public XSceneGraph {
public:
    int GetKind() const override { return 0; }
    void ForEachActor(ActorFunction, void*) override {}
    // Only the height changes: x and y stay as the caller gave them, and the answer is always that
    // ground was found. A hologram placed in these tests therefore never fails for want of ground.
    bool GetGroundPoint(Vec3& position) override
    {
        position.z = 0.0f;
        return true;
    }
};

// Something that stands at a position.
class Marker : public XSceneObject {
public:
    explicit Marker(const Vec3& at) : position(at) {}
    Vec3 GetPosition() const override { return position; }
    Vec3 position;
};

// A hologram that counts its collision cues.
class CountingHologram : public XHologram {
public:
    int cues = 0;

protected:
    // Replaces the real cue with a count, so a test can tell one cue from two within the same
    // interval.
    void PlayCollisionCue() override { ++cues; }
};

// The game as the hologram manager sees it. The manager keeps a pointer to this object and asks
// through the virtual calls, so a test can change the plain fields after the manager was built.
// The defaults describe a local game: mode 1, no network, not the host.
struct Session : XHologramHost {
    int mode = 1;
    bool network = false;
    bool host = false;
    int GetGameMode() const override { return mode; }
    bool IsNetworkGame() const override { return network; }
    bool IsNetworkHost() const override { return host; }
    // A humanoid that was never entered has level 0. On the host that level gives no hologram at
    // all, so a network test must enter the peer's humanoid before its request can succeed.
    int GetHologramLevel(const XSceneObject* humanoid) const override
    {
        const auto it = levels.find(humanoid);
        return it == levels.end() ? 0 : it->second;
    }
    std::map<const XSceneObject*, int> levels;
};

struct HologramDef {
    const char* name;
    int stage;
    int maxCount;
    float lifespan;
};

// The values go in as trait text, the way an item is configured by name, so a lifespan of 30
// arrives as "30.000000". The checks are EXPECT because a function that returns a value cannot use
// ASSERT, which returns nothing.
XItemHardHologram MakeDefinition(const HologramDef& def, const char* templ)
{
    XItemHardHologram item;
    EXPECT_TRUE(item.SetTraitText("Hologram.Template", templ));
    EXPECT_TRUE(item.SetTraitText("Hologram.Stage", std::to_string(def.stage).c_str()));
    EXPECT_TRUE(item.SetTraitText("Hologram.Max Count", std::to_string(def.maxCount).c_str()));
    EXPECT_TRUE(item.SetTraitText("Hologram.Lifespan", std::to_string(def.lifespan).c_str()));
    return item;
}

// An inventory file with only hard holograms.
std::string StoreWith(const std::vector<HologramDef>& defs, const char* templ = "Decoy Template")
{
    InventoryBytes bytes;
    // The order of these writes is the file format: the version, three zeros, the number of
    // holograms, their records, then five zeros. A field added to or dropped from the format has
    // to be matched here, or the records are read from the wrong place.
    bytes.Int32(XInventory::kVersion).Int32(0).Int32(0).Int32(0);
    // This count must equal the number of records written by the loop below, since the reader has
    // no other sign here of where the list ends.
    bytes.Int32(static_cast<int32_t>(defs.size()));
    for (const HologramDef& def : defs)
        bytes.Record(TypeId::XItemHardHologram, def.name, MakeDefinition(def, templ));
    bytes.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
    return bytes.Get();
}

// A scene with a hologram template, two possible owners and a listener, plus a manager that is not
// set up until a test calls Load. Tests then deploy through DeployFor, move the game clock and
// call the manager's update themselves; nothing advances on its own.
class Holograms : public ::testing::Test {
protected:
    Holograms()
    {
        itemtest::RegisterItemClasses();
        // Time starts at 10 rather than 0, so the times that tests expect are counted from the
        // deployment and not read off the clock.
        fixture.clocks.m_fGameTime = 10.0f;
        fixture.clocks.m_fRealTime = 10.0f;
        fixture.scene.SetSceneGraph(new FlatGround());
        // Definitions name their template by text, and this name is the default one in StoreWith;
        // changing one without the other makes CreateHologram return null. The behavior flag set
        // here is what later tests look for on the copies, to prove that the template's traits
        // came along.
        auto* templ = new XHologram();
        templ->SetName("Decoy Template");
        templ->SetVisible(false);
        templ->SetHasBehavior(true);
        fixture.scene.GetWorldSpawnMgr().AddChild(templ);
        auto* owner = new Marker(Vec3{0, 0, 0});
        owner->SetName("Owner");
        fixture.scene.GetParty().AddChild(owner);
        // The local variable hides the member of the same name, so the member has to be reached
        // through this.
        this->owner = owner;
        auto* other = new Marker(Vec3{5, 0, 0});
        other->SetName("Other");
        fixture.scene.GetParty().AddChild(other);
        otherOwner = other;
        // Receives the broadcast that goes out when a hologram expires. The events stay in its
        // delayed queue, which makes the queue's length a running count.
        listener = new XSceneObject();
        listener->SetName("Listener");
        listener->SetHasBehavior(true);
        fixture.scene.GetParty().AddChild(listener);
    }

    // An ASSERT that fails in here leaves only Load, not the test that called it. The test then
    // goes on with a manager that has no fresh definitions, so the first failure reported is the
    // one to look at.
    void Load(const std::vector<HologramDef>& defs)
    {
        ASSERT_TRUE(itemtest::LoadBytes(inventory, StoreWith(defs)));
        ASSERT_TRUE(manager.Setup(inventory));
    }
    // Takes a hologram through the full order of deployment: create, reset, give it an owner, add
    // it to the scene, deploy. The owner must be set before Deploy, which does not list a hologram
    // without one. The pointer comes back whether or not Deploy listed it, so tests that care ask
    // HasHologram.
    XHologram* DeployFor(XSceneObject* who, int kind = 0)
    {
        XHologram* hologram = manager.CreateHologram(kind, nullptr);
        EXPECT_NE(hologram, nullptr);
        if (!hologram)
            return nullptr;
        hologram->Reset();
        hologram->SetOwner(who);
        manager.AddToScene(hologram);
        manager.Deploy(hologram, kind);
        return hologram;
    }
    // Fixed steps of game time, the manager's update after each.
    void Run(float seconds, float step = 0.5f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) {
            fixture.clocks.m_fGameTime += step;
            manager.Update();
        }
    }
    // The count is never reset between deployments, so a test notes it beforehand and compares the
    // difference.
    int ExpiredBroadcasts() const { return listener->GetDelayedEventCount(); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // manager goes before the session it points to, the inventory it was set up from and the scene
    // its holograms live in, and the registry scope outlives them all.
    XObjectRegistry::Scope registry;
    SceneFixture fixture;
    XInventory inventory;
    Session session;
    XHologramMgr manager{&session};
    XSceneObject* owner = nullptr;
    XSceneObject* otherOwner = nullptr;
    XSceneObject* listener = nullptr;
};

// A kind is a position in the sorted list, not a stage. The stages 4, 0, 3, 0, 1 and 9 give the
// kinds 0 to 3 as Zero, One, Three and Four: the second stage 0 is passed over, stage 9 is left
// out, and the absent stage 2 leaves no gap, so kind 2 is the stage 3 hologram.
TEST_F(Holograms, SetupTakesTheFirstHologramOfEachStage)
{
    Load({{"Four", 4, 1, 30}, {"Zero", 0, 1, 30}, {"Three", 3, 1, 30}, {"Zero Again", 0, 1, 30}, {"One", 1, 1, 30},
          {"Nine", 9, 1, 30}});
    ASSERT_EQ(manager.GetDefinitionCount(), 4);
    const char* expected[] = {"Zero", "One", "Three", "Four"};
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_STREQ(manager.GetDefinition(kind)->GetName(), expected[kind]) << kind;
    EXPECT_EQ(manager.GetDefinition(4), nullptr);
    // A peer's kind: a negative one must not read before the list.
    EXPECT_EQ(manager.GetDefinition(-1), nullptr);
    EXPECT_EQ(manager.GetDefinition(std::numeric_limits<int>::min()), nullptr);
}

// The limit applies to the height of the object the hologram is made for, in both directions and
// with the limit itself allowed: 20 and -20 make one, 20.5 and -20.5 return null.
TEST_F(Holograms, CreateHologramKeepsToTheMaximumHeightAndCopiesTheTemplate)
{
    Load({{"Decoy", 0, 3, 30}});
    struct Case {
        float height;
        bool made;
    };
    for (const Case& c : {Case{20.0f, true}, Case{20.5f, false}, Case{-20.0f, true}, Case{-20.5f, false}}) {
        Marker near(Vec3{1, 2, c.height});
        XHologram* hologram = manager.CreateHologram(0, &near);
        EXPECT_EQ(hologram != nullptr, c.made) << c.height;
        if (hologram) {
            EXPECT_STREQ(hologram->GetName(), "Decoy");
            EXPECT_EQ(hologram->GetMaxCount(), 3);
            EXPECT_TRUE(hologram->HasBehavior()) << "the template's traits";
            EXPECT_FALSE(manager.HasHologram(hologram)) << "not listed before its deployment";
            // This hologram was created but neither deployed nor put into the scene, so
            // RemoveHologram has to accept one that is not in the manager's list.
            manager.RemoveHologram(hologram);
        }
    }
    // With a single definition the only kind is 0, so 1 is the first one past the end. The null
    // argument means that no height is checked, which leaves the kind as the reason for the
    // refusal.
    EXPECT_EQ(manager.CreateHologram(1, nullptr), nullptr);
}

TEST_F(Holograms, CreateHologramNeedsATemplateOfTheScene)
{
    // Goes around Load on purpose of its result: Load insists that Setup succeeds, while this test
    // makes no claim about what Setup returns for definitions whose template is nowhere in the
    // scene.
    ASSERT_TRUE(itemtest::LoadBytes(inventory, StoreWith({{"Lost", 0, 1, 30}, {"Blank", 1, 1, 30}}, "Nowhere")));
    manager.Setup(inventory);
    EXPECT_EQ(manager.CreateHologram(0, nullptr), nullptr);

    // A template that is not a hologram makes none.
    auto* light = new XPlacedObjectMesh();
    light->SetName("Nowhere");
    fixture.scene.GetWorldSpawnMgr().AddChild(light);
    EXPECT_EQ(manager.CreateHologram(0, nullptr), nullptr);
}

// The new hologram counts as the first and the walk goes back from the newest of the same owner;
// the one that goes past the maximum expires and the walk ends there. With a maximum of 2 and
// three earlier ones, the new one is 1, the newest earlier one 2, and the second newest is the
// third and expires, while the oldest stays untouched. At most one expires for each deployment.
TEST_F(Holograms, TheMaxCountExpiresOneOfTheOwnersHolograms)
{
    struct Case {
        const char* what;
        int maxCount;
        int deployedBefore;
        int othersBefore;
        std::vector<bool> expired;   // the owner's earlier holograms, oldest first
    };
    const Case cases[] = {
        {"max count 1: the newest earlier one", 1, 2, 0, {false, true}},
        {"max count 2 with three: the second newest", 2, 3, 0, {false, true, false}},
        {"another owner's holograms do not count", 2, 1, 3, {false}},
    };
    for (const Case& c : cases) {
        manager.RemoveAll();
        // Destroying and rebuilding the inventory in place keeps the member's address while giving
        // Load an empty one to fill. The manager's holograms are removed first, so none from the
        // last case is still deployed when the old definitions go, and Load runs Setup again on
        // the new ones.
        inventory.~XInventory();
        new (&inventory) XInventory();
        Load({{"Decoy", 0, c.maxCount, 30}});
        std::vector<XHologram*> mine;
        // Only the last deployment's walk is looked at: the earlier ones' marks are undone.
        for (int i = 0; i < c.othersBefore; ++i)
            DeployFor(otherOwner);
        for (int i = 0; i < c.deployedBefore; ++i)
            mine.push_back(DeployFor(owner));
        for (XHologram* h : manager.GetHolograms())
            h->SetExpired(false);
        // Taken only now because the deployments above may have sent expiry broadcasts of their
        // own.
        const int before = ExpiredBroadcasts();
        XHologram* newest = DeployFor(owner);
        for (size_t i = 0; i < mine.size(); ++i)
            EXPECT_EQ(mine[i]->IsExpired(), c.expired[i]) << c.what << " hologram " << i;
        EXPECT_FALSE(newest->IsExpired()) << c.what;
        const bool anyExpired = std::find(c.expired.begin(), c.expired.end(), true) != c.expired.end();
        // The broadcast goes out during the deployment itself; no manager update has run by this
        // point.
        EXPECT_EQ(ExpiredBroadcasts() - before, anyExpired ? 1 : 0) << c.what;
        for (XHologram* other : manager.GetHolograms()) {
            if (other->GetOwner() == otherOwner) {
                EXPECT_FALSE(other->IsExpired()) << c.what;
            }
        }
    }
}

// A hologram does not keep its owner alive and must not be left with a dangling one: once the
// owner is destroyed, GetOwner gives null. Such a hologram stays deployed but belongs to nobody,
// so it takes no place in another owner's count.
TEST_F(Holograms, AnOwnerThatWentCountsForNobody)
{
    Load({{"Decoy", 0, 1, 30}});
    auto* leaving = new Marker(Vec3{});
    leaving->SetName("Leaving");
    fixture.scene.GetParty().AddChild(leaving);
    XHologram* first = DeployFor(leaving);
    fixture.scene.GetParty().DestroyChild(leaving);
    EXPECT_EQ(first->GetOwner(), nullptr);
    XHologram* orphan = manager.CreateHologram(0, nullptr);
    manager.AddToScene(orphan);
    manager.Deploy(orphan, 0);
    EXPECT_FALSE(manager.HasHologram(orphan)) << "no owner, no deployment";
    DeployFor(owner);
    // The maximum is 1, so this hologram would have expired if it still counted for the owner that
    // has just deployed.
    EXPECT_FALSE(first->IsExpired());
}

// The maximum of 5 keeps the count rule out of the way, so a second entry for the same hologram
// would show as a count of 2.
TEST_F(Holograms, ADeployedHologramIsNotListedTwice)
{
    Load({{"Decoy", 0, 5, 30}});
    XHologram* hologram = DeployFor(owner);
    manager.Deploy(hologram, 0);
    EXPECT_EQ(manager.GetHologramCount(), 1);
    manager.RemoveAll();
    EXPECT_EQ(manager.GetHologramCount(), 0);
}

// Death starts 2 seconds before the lifespan ends, so 30 seconds gives death at 28 and expiry at
// 30. A lifespan of 1.5 is shorter than that lead, so death comes with the first update at 0.5 and
// expiry still waits for 1.5. The step of 0.5 is exact in binary, so the summed times carry no
// rounding error.
TEST_F(Holograms, LifetimesWithFixedSteps)
{
    struct Case {
        const char* what;
        float lifespan;
        int mode;
        bool network;
        bool host;
        float deathAt;     // seconds after deployment, -1 never
        float expiredAt;   // -1 never
    };
    const Case cases[] = {
        {"30 s in single player", 30.0f, 1, false, false, 28.0f, 30.0f},
        {"under 2 s: death on the first update", 1.5f, 1, false, false, 0.5f, 1.5f},
        {"the host times its holograms", 30.0f, 2, true, true, 28.0f, 30.0f},
        {"a client's hologram never expires by time", 30.0f, 2, true, false, -1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        manager.RemoveAll();
        inventory.~XInventory();
        new (&inventory) XInventory();
        Load({{"Decoy", 0, 1, c.lifespan}});
        // The session must be in place before the deployment, because it decides there whether the
        // lifetime timer is started: a client's hologram gets none and waits for its host.
        session.mode = c.mode;
        session.network = c.network;
        session.host = c.host;
        XHologram* hologram = DeployFor(owner);
        const int before = ExpiredBroadcasts();
        float deathSeen = -1.0f;
        float expiredSeen = -1.0f;
        bool removedNextFrame = false;
        const float step = 0.5f;
        for (float t = step; t <= 40.0f; t += step) {
            const bool wasExpired = expiredSeen >= 0.0f;
            fixture.clocks.m_fGameTime += step;
            manager.Update();
            // Checked before anything is read from the hologram, because the update above may
            // already have destroyed it. HasHologram only needs the pointer's value to compare.
            // Expiry and removal are thus two updates: one marks and broadcasts, the next takes
            // the hologram out.
            if (wasExpired) {
                removedNextFrame = !manager.HasHologram(hologram);
                break;
            }
            if (deathSeen < 0.0f && hologram->GetCurrentState() == STATE_DEATH)
                deathSeen = t;
            if (hologram->IsExpired())
                expiredSeen = t;
        }
        EXPECT_FLOAT_EQ(deathSeen, c.deathAt) << c.what;
        EXPECT_FLOAT_EQ(expiredSeen, c.expiredAt) << c.what;
        if (c.expiredAt >= 0.0f) {
            EXPECT_TRUE(removedNextFrame) << c.what;
            // The count was taken after the deployment, so this single broadcast is the one for
            // running out of time.
            EXPECT_EQ(ExpiredBroadcasts() - before, 1) << c.what << ": one broadcast";
        } else {
            EXPECT_TRUE(manager.HasHologram(hologram)) << c.what;
        }
    }
}

TEST_F(Holograms, AllDestructiblesDestroyedEndsTheHologram)
{
    Load({{"Decoy", 0, 1, 30}});
    XHologram* hologram = DeployFor(owner);
    auto* panel = new XDestructible();
    panel->SetStartHealth(10);
    hologram->AddDestructible(panel);
    // DeployFor reset the hologram before the panel existed, so it is reset again to bring the
    // panel to its starting state with the health just set.
    hologram->Reset();
    manager.Update();
    EXPECT_FALSE(hologram->IsExpired()) << "standing";
    panel->SetHealth(0.0f);
    hologram->Update();   // the all-destroyed state is that of the last update
    ASSERT_TRUE(hologram->AreAllDestructiblesDestroyed());
    // The manager acts on the state that the hologram worked out in its own update, and first only
    // marks it as expired; it leaves the list with the following update, as it does when its time
    // runs out.
    manager.Update();
    EXPECT_TRUE(hologram->IsExpired());
    manager.Update();
    EXPECT_FALSE(manager.HasHologram(hologram));
}

TEST_F(Holograms, RemoveAllEmptiesTheListAndTheScene)
{
    Load({{"Decoy", 0, 5, 30}});
    for (int i = 0; i < 3; ++i)
        DeployFor(owner);
    // The spawn manager also holds the template, so the test compares with the count before the
    // removal instead of expecting zero.
    const int spawned = fixture.scene.GetWorldSpawnMgr().GetChildCount();
    EXPECT_EQ(manager.GetHologramCount(), 3);
    manager.RemoveAll();
    EXPECT_EQ(manager.GetHologramCount(), 0);
    EXPECT_EQ(fixture.scene.GetWorldSpawnMgr().GetChildCount(), spawned - 3);
}

// A body remembers the object it last touched. When that object is a hologram about to go, the
// owner's contact has to be cleared, or it would still claim to stand on something that no longer
// exists. Only a contact with the hologram being removed may be cleared, which is why a second one
// is removed first.
TEST_F(Holograms, AnOwnerStandingOnItsHologramStandsOnNothingOnceItGoes)
{
    // An owner with a body whose last contact the test sets.
    struct StandingOwner : XPlacedObject {
        XCollidable body{nullptr};
        // The accessor is const but must hand out a body that can be changed, hence the cast; the
        // object itself is created non-const.
        XCollidable* GetCollidable() const override { return const_cast<XCollidable*>(&body); }
    };
    auto* standing = new StandingOwner;
    standing->SetName("Standing");
    fixture.scene.GetParty().AddChild(standing);
    Load({{"Decoy", 0, 5, 30}});
    XHologram* under = DeployFor(standing);
    XHologram* aside = DeployFor(standing);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(aside, nullptr);
    standing->body.RecordContact(XRayHit{}, under);
    manager.RemoveHologram(aside);
    EXPECT_TRUE(standing->body.HasContact()) << "another hologram went";
    manager.RemoveHologram(under);
    EXPECT_FALSE(standing->body.HasContact());
    EXPECT_TRUE(standing->body.GetLastContactObject().IsNull());
}

// The scene can destroy a hologram without telling the manager, whose list then holds a pointer to
// a dead object. The next update has to drop that entry without reading the hologram, and must
// keep the other one.
TEST_F(Holograms, AHologramDestroyedElsewhereIsDroppedUnread)
{
    Load({{"Decoy", 0, 5, 30}});
    XHologram* first = DeployFor(owner);
    DeployFor(owner);
    fixture.scene.GetWorldSpawnMgr().DestroyChild(first);
    manager.Update();
    EXPECT_EQ(manager.GetHologramCount(), 1);
    manager.RemoveAll();
}

TEST_F(Holograms, TheHologramJoinsTheFrameHash)
{
    XFrameStateHash hash;
    // The global is switched before the manager below is built, so that manager joins this local
    // hash. The fixture's own manager was built earlier and is not part of it, which is why the
    // count can return to 0 at the end.
    XFrameStateHash* previous = std::exchange(g_pFrameStateHash, &hash);
    {
        // The inner block ends this manager's life before the count is checked: leaving the hash
        // is the task of its destruction.
        XHologramMgr hashed(&session);
        ASSERT_TRUE(itemtest::LoadBytes(inventory, StoreWith({{"Decoy", 0, 5, 30}})));
        hashed.Setup(inventory);
        const uint64_t empty = hash.Compute();
        XHologram* hologram = hashed.CreateHologram(0, nullptr);
        hologram->SetOwner(owner);
        hashed.AddToScene(hologram);
        hashed.Deploy(hologram, 0);
        const uint64_t one = hash.Compute();
        EXPECT_NE(one, empty);
        // Only the clock moves here and no update runs, so the hash must take in a timer value
        // that follows the game time.
        fixture.clocks.m_fGameTime += 1.0f;
        EXPECT_NE(hash.Compute(), one) << "the lifetime timer";
    }
    EXPECT_EQ(hash.GetCount(), 0);
    g_pFrameStateHash = previous;
}

// ---- the hologram's own events -----------------------------------------------------------------

class HologramEvents : public ::testing::Test {
protected:
    HologramEvents()
    {
        itemtest::RegisterItemClasses();
        fixture.clocks.m_fGameTime = 10.0f;
        hologram = new CountingHologram();
        hologram->SetName("Decoy");
        hologram->SetHasBehavior(true);
        fixture.scene.GetWorldSpawnMgr().AddChild(hologram);
        hologram->Reset();
    }
    // The collision, then the frame that delivers the posted event.
    void Touch(XPlacedObject* other)
    {
        hologram->OnCollision(other);
        // OnCollision only posts an event. The tick count moves on first, so that the update below
        // runs as a later frame than the one in which the event was posted.
        ++fixture.clocks.m_nTickCount;
        hologram->DoUpdate();
    }

    XObjectRegistry::Scope registry;
    SceneFixture fixture;
    CountingHologram* hologram = nullptr;
};

// The interval lies above 1 second and is no longer than 1.25: touches 1 second apart give one
// cue, touches 1.25 apart give two. The dying cases repeat this because STATE_DEATH drops other
// messages but must still let the collision through.
TEST_F(HologramEvents, TheCollisionCuePlaysAtMostOncePerInterval)
{
    RegisterActorTypes();
    XHumanoid humanoid;
    struct Case {
        const char* what;
        bool dying;
        float apart;
        int cues;
    };
    const Case cases[] = {
        {"1 s apart: once", false, 1.0f, 1},
        {"1.25 s apart: twice", false, 1.25f, 2},
        {"in STATE_DEATH too: 1 s apart", true, 1.0f, 1},
        {"in STATE_DEATH too: 1.25 s apart", true, 1.25f, 2},
    };
    for (const Case& c : cases) {
        // Ten seconds pass so that the last cue of the previous case cannot silence the first
        // touch of this one.
        fixture.clocks.m_fGameTime += 10.0f;
        hologram->cues = 0;
        hologram->SetState(c.dying ? STATE_DEATH : STATE_IDLE, false);
        Touch(&humanoid);
        fixture.clocks.m_fGameTime += c.apart;
        Touch(&humanoid);
        EXPECT_EQ(hologram->cues, c.cues) << c.what;
    }
}

TEST_F(HologramEvents, OnlyAHumanoidsTouchSounds)
{
    XPlacedObjectMesh crate;
    Touch(&crate);
    EXPECT_EQ(hologram->cues, 0);
    // A collision may come without another object, so null has to pass through both the posting
    // and the delivery without a cue.
    Touch(nullptr);
    EXPECT_EQ(hologram->cues, 0);
}

// The end of a sequence is told apart by the sequence the event carries. Both events have the same
// message and the same class, and only the one for ANIM_SEQ_ACTIVATE sets the flag.
TEST_F(HologramEvents, TheEndOfActivateSetsTheActivatedFlag)
{
    XAnimSequence other;
    other.Set(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE, 0);
    XSceneEvent otherEnd(MESSAGE_SEQUENCE_END, hologram, &other);
    hologram->HandleEvent(otherEnd);
    EXPECT_FALSE(hologram->IsActivated());
    XAnimSequence activate;
    activate.Set(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE, 0);
    XSceneEvent end(MESSAGE_SEQUENCE_END, hologram, &activate);
    EXPECT_TRUE(hologram->HandleEvent(end));
    EXPECT_TRUE(hologram->IsActivated());
}

// In STATE_DEATH a message counts as handled even though nothing is done with it. The rows that
// hold in any state are tried before that catch-all; with the order turned round, death would
// swallow the end of the activate sequence and the flag would stay unset.
TEST_F(HologramEvents, DeathIgnoresEveryOtherMessage)
{
    hologram->SetState(STATE_DEATH, false);
    XSceneEvent trigger(MESSAGE_TRIGGER_IN, hologram);
    EXPECT_TRUE(hologram->HandleEvent(trigger)) << "taken and dropped";
    XAnimSequence activate;
    activate.Set(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE, 0);
    XSceneEvent end(MESSAGE_SEQUENCE_END, hologram, &activate);
    hologram->HandleEvent(end);
    EXPECT_TRUE(hologram->IsActivated()) << "the any-state rows come first";
}

// ---- the creation data -------------------------------------------------------------------------

TEST(HologramInitMessage, BytesAtTheirOffsets)
{
    XHologramNetworkInitMessage message;
    // Four different bytes make the byte order visible: the lowest, 0x04, must come first, at
    // offset 8.
    message.kind = 0x01020304;
    message.placement = XPlacement(Vec3{1.0f, 2.0f, 3.0f});
    message.placement.scale = Vec3{2.0f, 2.0f, 2.0f};
    uint8_t bytes[XHologramNetworkInitMessage::kSize];
    // Filled with a pattern other than zero, so that bytes Encode leaves alone can be told from
    // bytes it sets to zero.
    std::memset(bytes, 0xAB, sizeof bytes);
    message.Encode(bytes);
    EXPECT_EQ(message.GetSize(), 112);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], 0xAB) << "the sender's header is left as it stands, byte " << i;
    EXPECT_EQ(bytes[8], 0x04);
    EXPECT_EQ(bytes[9], 0x03);
    EXPECT_EQ(bytes[10], 0x02);
    EXPECT_EQ(bytes[11], 0x01);
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0xAB) << "never written, byte " << i;
    float translationX = 0.0f;
    // The placement starts at byte 16 and its matrix is 16 floats. Row 3 follows 12 of them, so x
    // of the translation sits at 16 + 48 = 64. The bytes are copied out because the array has no
    // alignment a float could rely on.
    std::memcpy(&translationX, bytes + 16 + 12 * 4, 4);   // the matrix's row 3
    EXPECT_EQ(translationX, 1.0f);
    float scaleX = 0.0f;
    // The scale follows the 64 bytes of the matrix, at offset 80.
    std::memcpy(&scaleX, bytes + 16 + 64, 4);
    EXPECT_EQ(scaleX, 2.0f);
    for (int i = 16 + 88; i < 112; ++i)
        EXPECT_EQ(bytes[i], 0) << "the placement field's tail, byte " << i;

    XHologramNetworkInitMessage read;
    // The last argument is the number of definitions. One more than the kind is the smallest
    // number that still lets this kind through.
    ASSERT_TRUE(read.Decode(bytes, sizeof bytes, 0x01020305));
    EXPECT_EQ(read.kind, message.kind);
    EXPECT_EQ(read.placement, message.placement);
}

// Decode is the gate for data from the network: it checks the pointer, the length, the kind
// against the number of definitions, and that the placement is finite. Each case spoils one of
// these and keeps the others good, so a refusal can have only one cause.
TEST(HologramInitMessage, DecodingRefusesWhatAPeerMustNotSend)
{
    XHologramNetworkInitMessage good;
    good.kind = 1;
    uint8_t bytes[XHologramNetworkInitMessage::kSize] = {};
    good.Encode(bytes);
    XHologramNetworkInitMessage read;
    // Kind 1 needs at least two definitions. The same bytes are refused further down when there is
    // only one.
    EXPECT_TRUE(read.Decode(bytes, 112, 2));
    EXPECT_FALSE(read.Decode(bytes, 111, 2)) << "shorter than the message";
    EXPECT_FALSE(read.Decode(bytes, 1, 2)) << "one byte";
    EXPECT_FALSE(read.Decode(nullptr, 112, 2));
    EXPECT_FALSE(read.Decode(bytes, 112, 1)) << "a kind past the definitions";

    XHologramNetworkInitMessage negative = good;
    negative.kind = -1;
    negative.Encode(bytes);
    EXPECT_FALSE(read.Decode(bytes, 112, 2)) << "a negative kind";

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        XHologramNetworkInitMessage broken = good;
        broken.placement.matrix.m[3][1] = bad;
        // Encode writes a bad value without complaint; refusing it is left to the reading side,
        // which cannot know what the sender checked.
        broken.Encode(bytes);
        EXPECT_FALSE(read.Decode(bytes, 112, 2)) << "a placement that is not finite";
    }
}


// ---- the network ------------------------------------------------------------------------------

// Counts what its rule made it do, and with which sub-mesh.
class CountingAction : public XDestructibleAction {
public:
    // The log belongs to the test and is held by reference, and Clone passes the same one on. An
    // entry therefore lands in one place whether the original or a copy of the action runs, and
    // the log must outlive them both.
    explicit CountingAction(std::vector<XMesh*>& log) : m_log(log) {}
    XDestructibleAction* Clone() const override { return new CountingAction(m_log); }
    void Execute(XSceneObject*, XMesh* subMesh, const XRayHit*, XAmmunitionBase*) override { m_log.push_back(subMesh); }

private:
    std::vector<XMesh*>& m_log;
};

// A hologram manager in a network game, with a distributed object manager over a network
// manager that records what is sent. As a client the host's connection is 1; as the host
// peers 3 and 7 have players (peer 3's a humanoid).
class NetHolograms : public Holograms {
protected:
    static constexpr int kHostConnection = 1;

    NetHolograms()
    {
        session.mode = 2;
        session.network = true;
        // The object manager gets its network, host and clock before the hologram manager is
        // pointed at it, so it is complete by the time Setup makes the hologram manager one of its
        // aggregates.
        objects.SetNetworkManager(&network);
        objects.SetHost(&objectHost);
        objects.SetClock(&clock);
        manager.SetObjectManager(&objects);
        objectHost.local = &local;
        auto* peer = new XHumanoid();
        peer->SetName("Peer Humanoid");
        fixture.scene.GetParty().AddChild(peer);
        peerHumanoid = peer;
        auto* mine = new XHumanoid();
        mine->SetName("Local Humanoid");
        fixture.scene.GetParty().AddChild(mine);
        localHumanoid = mine;
        local.object.SetSceneObject(mine);
    }
    ~NetHolograms() override
    {
        // The object manager goes first here: the holograms leave it while it stands.
        manager.RemoveAll();
        // The members of this class are destroyed before those of the base class, so the hologram
        // manager outlives the object manager. It has to leave in this order: holograms unregister
        // first, then the aggregate entry goes, and the pointer is cleared last so that the
        // manager's destruction does not reach for an object that is gone.
        objects.RemoveAggregate(&manager);
        manager.SetObjectManager(nullptr);
    }

    // The session and the network manager each hold their own idea of who is host, and both must
    // agree. Both peers get a player, but only that of peer 3 is tied to a humanoid, which leaves
    // peer 7 as the case of a player without one.
    void BeHost()
    {
        session.host = true;
        network.BeHost();
        objects.AddObject(&local.object);
        ASSERT_TRUE(objects.AddPeer(3));
        ASSERT_TRUE(objects.AddPeer(7));
        objects.GetPeerPlayer(3)->SetSceneObject(peerHumanoid);
    }
    // The session already says that we are not the host. The ids are set by hand because on a
    // client they come from the host: 0x10000 is the host's player and 0x10002 our own, and adds
    // name their owner by these numbers. AddObjectNoId lists the player without giving it a new
    // id.
    void BeClient()
    {
        network.BeClient(kHostConnection);
        local.object.SetObjectId(0x10002);
        // The host's player, listed on the client.
        XDistributedObject* hostPlayer = objectHost.CreateNetworkPlayer("Host");
        hostPlayer->SetObjectId(0x10000);
        hostPlayer->SetSceneObject(peerHumanoid);
        objects.AddObjectNoId(hostPlayer);
    }

    // A GAME_OBJECT_ADD of a hologram as a host would send it.
    std::unique_ptr<NetworkMessage_GAMEOBJECTADD> Add(int objectId, int ownerId, int kind, uint32_t length = 112,
                                                      int type = kTypeIdHologram)
    {
        auto add = std::make_unique<NetworkMessage_GAMEOBJECTADD>();
        add->m_typeId = type;
        add->m_objectId = objectId;
        add->m_ownerId = ownerId;
        XHologramNetworkInitMessage init;
        init.kind = kind;
        init.placement = XPlacement(Vec3{4.0f, 5.0f, 0.0f});
        EXPECT_EQ(init.Write(add->m_data, int(kObjectCreationDataCapacity)), 112);
        // The data is written in full whatever length is asked for. A test can so announce 0, 111
        // or 100000 bytes over the same good content, and only the announced length is wrong.
        add->m_dataLength = length;
        return add;
    }

    RecordingNetworkManager network;
    TestObjectHost objectHost;
    ManualNetworkClock clock;
    TestPlayer local{"Local"};
    XDistributedObjectManager objects;
    XSceneObject* peerHumanoid = nullptr;
    XSceneObject* localHumanoid = nullptr;
};

TEST_F(NetHolograms, SetupJoinsTheObjectManagerAsAnAggregate)
{
    BeClient();
    Load({{"Decoy", 0, 3, 30}});
    auto add = Add(0x10005, 0x10000, 0);
    // Through the manager's own entry: the aggregate sees it first.
    EXPECT_TRUE(objects.HandleMessage(*add, kHostConnection));
    EXPECT_EQ(manager.GetHologramCount(), 1);
}

// Taken and created are separate answers. An add of another type is not taken, so the object
// manager can deal with it. A hologram's add is taken even when it is refused, which keeps a bad
// one from being passed on, and creates something only if the sender, length, kind and owner are
// all right.
TEST_F(NetHolograms, ObjectAddsOnAClient)
{
    BeClient();
    Load({{"Decoy", 0, 3, 30}, {"Wall", 1, 3, 30}});
    struct Case {
        const char* what;
        int type;
        uint32_t length;
        int objectId;
        int ownerId;
        int kind;
        int sender;
        bool taken;
        bool created;
    };
    const Case cases[] = {
        {"a player's add is not taken", kTypeIdPlayer, 112, 0x10005, 0x10000, 0, kHostConnection, false, false},
        {"a hologram without creation data", kTypeIdHologram, 0, 0x10005, 0x10000, 0, kHostConnection, true, false},
        {"creation data one byte short", kTypeIdHologram, 111, 0x10005, 0x10000, 0, kHostConnection, true, false},
        {"a length past the message's data", kTypeIdHologram, 100000, 0x10005, 0x10000, 0, kHostConnection, true, false},
        {"from a connection not the host's", kTypeIdHologram, 112, 0x10005, 0x10000, 0, 4, true, false},
        {"an unknown owner creates nothing", kTypeIdHologram, 112, 0x10005, 0x12345, 0, kHostConnection, true, false},
        {"a kind past the definitions", kTypeIdHologram, 112, 0x10005, 0x10000, 2, kHostConnection, true, false},
        {"a negative kind", kTypeIdHologram, 112, 0x10005, 0x10000, -1, kHostConnection, true, false},
        {"the host's hologram", kTypeIdHologram, 112, 0x10005, 0x10000, 1, kHostConnection, true, true},
        {"our own player's", kTypeIdHologram, 112, 0x10006, 0x10002, 0, kHostConnection, true, true},
    };
    for (const Case& c : cases) {
        // Clearing the list before each case also frees the object id, which the cases share.
        manager.RemoveAll();
        auto add = Add(c.objectId, c.ownerId, c.kind, c.length, c.type);
        EXPECT_EQ(manager.HandleMessage(*add, c.sender), c.taken) << c.what;
        ASSERT_EQ(manager.GetHologramCount(), c.created ? 1 : 0) << c.what;
        if (!c.created)
            continue;
        XHologram* hologram = manager.GetHolograms()[0];
        EXPECT_EQ(hologram->GetDistributed().GetObjectId(), c.objectId) << c.what << ": a client keeps the id";
        EXPECT_EQ(objects.FindObject(c.objectId), &hologram->GetDistributed()) << c.what;
        EXPECT_EQ(hologram->GetOwner(), c.ownerId == 0x10000 ? peerHumanoid : localHumanoid) << c.what;
        EXPECT_EQ(hologram->GetPosition().x, 4.0f) << c.what;
        EXPECT_STREQ(hologram->GetName(), c.kind == 1 ? "Wall" : "Decoy") << c.what;
        EXPECT_TRUE(hologram->HasBehavior()) << c.what << ": the template's traits, past the placement";
        EXPECT_TRUE(hologram->IsDeployed()) << c.what;
        EXPECT_FALSE(hologram->GetLifetimeTimer().IsRunning()) << c.what << ": no lifetime on a peer";
    }
}

TEST_F(NetHolograms, NonFinitePlacementsAreRefused)
{
    const float bad = std::numeric_limits<float>::quiet_NaN();
    {
        BeClient();
        Load({{"Decoy", 0, 3, 30}});
        auto add = Add(0x10005, 0x10000, 0);
        XHologramNetworkInitMessage init;
        init.placement.matrix.m[3][0] = bad;
        // The creation data is written a second time with a broken x while the announced length
        // stays 112, so the length cannot be the reason for the refusal. The message still counts
        // as taken.
        init.Write(add->m_data, int(kObjectCreationDataCapacity));
        EXPECT_TRUE(manager.HandleMessage(*add, kHostConnection));
        EXPECT_EQ(manager.GetHologramCount(), 0);
    }
}

// A client does not wait for its host: the hologram is listed at once, without an id or a
// lifetime, and a request goes out under a handle. The answer carries the same handle back, which
// is how the manager finds the hologram to register under the id the host chose.
TEST_F(NetHolograms, ClientDeploysLocallyAndTheAnswerGivesTheId)
{
    BeClient();
    Load({{"Decoy", 0, 3, 30}});
    XHologram* hologram = DeployFor(localHumanoid);
    ASSERT_TRUE(manager.HasHologram(hologram));
    EXPECT_FALSE(hologram->IsRegistered()) << "unregistered until the host answers";
    EXPECT_FALSE(hologram->GetLifetimeTimer().IsRunning());
    const auto requests = network.OfType(NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].handle, 0) << "to all: a client's only peer is its host";
    EXPECT_EQ(requests[0].flags & kMessageFlagReliable, kMessageFlagReliable);
    auto request = network.Decode<NetworkMessage_GAME_DEPLOY_HOLOGRAM>(requests[0]);
    ASSERT_TRUE(request);
    EXPECT_NE(request->m_requestHandle, 0u);
    EXPECT_EQ(request->m_kind, 0);
    EXPECT_EQ(request->m_placement.placement.GetPosition(), hologram->GetPosition());

    NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK answer;
    answer.m_objectId = 0x10009;
    answer.m_success = true;
    struct Case {
        const char* what;
        uint32_t handle;
        int sender;
        bool taken;
    };
    // The order matters. The two answers that must be refused come while the request is still
    // open, so they also show that they do not use it up. The right one then closes it, and the
    // same answer again finds nothing.
    for (const Case& c : {Case{"another client's request", request->m_requestHandle + 1, kHostConnection, false},
                          Case{"not from the host", request->m_requestHandle, 4, false},
                          Case{"ours", request->m_requestHandle, kHostConnection, true},
                          Case{"ours again", request->m_requestHandle, kHostConnection, false}}) {
        answer.m_requestHandle = c.handle;
        EXPECT_EQ(manager.HandleMessage(answer, c.sender), c.taken) << c.what;
    }
    EXPECT_TRUE(hologram->IsRegistered());
    EXPECT_EQ(hologram->GetDistributed().GetObjectId(), 0x10009);
    EXPECT_EQ(hologram->GetDistributed().GetTypeId(), kTypeIdHologram);
    EXPECT_EQ(hologram->GetDistributed().GetReplicationMode(), XDistributedObject::REPLICATION_RELIABLE);

    // The host's add for it then finds it ours.
    auto add = Add(0x10009, 0x10002, 0);
    EXPECT_TRUE(manager.HandleMessage(*add, kHostConnection));
    EXPECT_EQ(manager.GetHologramCount(), 1);
    EXPECT_EQ(hologram->GetDistributed().GetOwnerId(), 0x10002);
}

// The answer tells whether the id is one of the manager's holograms, not whether anything was
// removed. Sender 4 names a hologram, so its message is taken, but it is ignored because it is not
// the host.
TEST_F(NetHolograms, ObjectRemovesOnAClient)
{
    BeClient();
    Load({{"Decoy", 0, 3, 30}});
    auto add = Add(0x10005, 0x10000, 0);
    ASSERT_TRUE(manager.HandleMessage(*add, kHostConnection));
    NetworkMessage_GAMEOBJECTREMOVE remove;
    remove.m_objectId = 0x10000;
    EXPECT_FALSE(manager.HandleMessage(remove, kHostConnection)) << "a player's id is the object manager's";
    remove.m_objectId = 0x10005;
    EXPECT_TRUE(manager.HandleMessage(remove, 4));
    EXPECT_EQ(manager.GetHologramCount(), 1) << "only the host removes";
    EXPECT_TRUE(manager.HandleMessage(remove, kHostConnection));
    EXPECT_EQ(manager.GetHologramCount(), 0);
    EXPECT_EQ(objects.FindObject(0x10005), nullptr) << "unregistered";
    EXPECT_FALSE(manager.HandleMessage(remove, kHostConnection)) << "nothing left to remove";
}

TEST_F(NetHolograms, StatesGoOnToTheObjectManager)
{
    BeClient();
    NetworkMessage_GAMEOBJECTSTATE state;
    state.m_typeId = kTypeIdHologram;
    // Aggregates see a message before the object manager does, so taking this one would keep the
    // state from ever being applied to the hologram.
    EXPECT_FALSE(manager.HandleMessage(state, kHostConnection));
}

// A peer's request is checked against what the host itself knows: the peer's player, its humanoid,
// the level in the host's session and the distance. A level gives just the kind one below it, so
// level 1 allows kind 0 while level 2 does not. A refused request is taken without an answer.
TEST_F(NetHolograms, TheHostDeploysAPeersRequestAndAnswersIt)
{
    BeHost();
    Load({{"Decoy", 0, 3, 30}});
    NetworkMessage_GAME_DEPLOY_HOLOGRAM request;
    request.m_requestHandle = 77;
    request.m_kind = 0;
    request.m_placement.placement = XPlacement(Vec3{1.0f, 2.0f, 0.0f});
    struct Case {
        const char* what;
        int sender;
        int level;   // the hologram level of the peer's player here
        int kind;
        float x;
        bool deployed;
    };
    const float reach = XHologramMgr::kPeerDeployReach;
    const Case cases[] = {
        {"a handle without a peer entry", 9, 1, 0, 1.0f, false},
        {"a peer whose player is no humanoid", 7, 1, 0, 1.0f, false},
        {"a kind past the definitions", 3, 2, 1, 1.0f, false},
        {"a placement that is not finite", 3, 1, 0, std::numeric_limits<float>::infinity(), false},
        {"a peer that took no battery", 3, 0, 0, 1.0f, false},
        {"a kind its level does not give", 3, 2, 0, 1.0f, false},
        {"far from its player", 3, 1, 0, 1e6f, false},
        {"just past its reach", 3, 1, 0, reach + 0.5f, false},
        {"the peer's own request", 3, 1, 0, 1.0f, true},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count of answers belongs to that case alone, and after the
        // last one the single answer left is that of the accepted request.
        network.sent.clear();
        session.levels[peerHumanoid] = c.level;
        request.m_kind = c.kind;
        request.m_placement.placement.matrix.m[3][0] = c.x;
        EXPECT_TRUE(manager.HandleMessage(request, c.sender)) << c.what;
        EXPECT_EQ(manager.GetHologramCount(), c.deployed ? 1 : 0) << c.what;
        EXPECT_EQ(network.OfType(NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK).size(), c.deployed ? 1u : 0u) << c.what;
    }
    XHologram* hologram = manager.GetHolograms()[0];
    EXPECT_EQ(hologram->GetOwner(), peerHumanoid);
    EXPECT_TRUE(hologram->GetLifetimeTimer().IsRunning()) << "the host times it";
    ASSERT_TRUE(hologram->IsRegistered());
    const XDistributedObject& distributed = hologram->GetDistributed();
    EXPECT_GE(distributed.GetObjectId(), XDistributedObjectManager::kFirstHostId);
    // The hologram belongs to the player of the peer that asked, although the host created and
    // registered it.
    EXPECT_EQ(distributed.GetOwnerId(), objects.GetPeerPlayer(3)->GetObjectId());
    const auto acks = network.OfType(NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK);
    auto ack = network.Decode<NetworkMessage_GAME_DEPLOY_HOLOGRAM_ACK>(acks[0]);
    ASSERT_TRUE(ack);
    EXPECT_EQ(ack->m_requestHandle, 77u);
    EXPECT_EQ(ack->m_objectId, distributed.GetObjectId());
    EXPECT_TRUE(ack->m_success);
    EXPECT_EQ(acks[0].flags & kMessageFlagReliable, kMessageFlagReliable);

    // The views announce it with its 112 bytes, and its state reliably.
    network.sent.clear();
    clock.Advance(0.1f);
    // Adds are not sent at registration but when the object manager updates its views, so the
    // clock and the update have to move on before they can be counted.
    objects.Update(0.1f);
    const auto adds = network.OfType(NETWORK_MSG_TYPE_GAME_OBJECT_ADD);
    int hologramAdds = 0;
    for (const auto& sent : adds) {
        auto add = network.Decode<NetworkMessage_GAMEOBJECTADD>(sent);
        // The players are distributed objects too and may be announced in the same update, so
        // other types are passed over.
        if (!add || add->m_typeId != kTypeIdHologram)
            continue;
        ++hologramAdds;
        EXPECT_EQ(add->m_dataLength, 112u);
        XHologramNetworkInitMessage init;
        ASSERT_TRUE(init.Decode(add->m_data, add->m_dataLength, 1));
        EXPECT_EQ(init.placement.GetPosition().y, 2.0f);
    }
    EXPECT_EQ(hologramAdds, 2) << "one a peer";

    // Its end unregisters it, which removes every peer's copy.
    network.sent.clear();
    manager.RemoveHologram(hologram);
    EXPECT_EQ(network.OfType(NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE).size(), 2u);
}

// A client takes the request so that it goes no further, but neither deploys anything nor answers.
TEST_F(NetHolograms, RequestsCountOnlyOnTheHost)
{
    BeClient();
    Load({{"Decoy", 0, 3, 30}});
    NetworkMessage_GAME_DEPLOY_HOLOGRAM request;
    EXPECT_TRUE(manager.HandleMessage(request, kHostConnection));
    EXPECT_EQ(manager.GetHologramCount(), 0);
    EXPECT_TRUE(network.OfType(NETWORK_MSG_TYPE_GAME_DEPLOY_HOLOGRAM_ACK).empty());
}

TEST_F(NetHolograms, AHostsDrawnFlagReplaysThroughThePeersRules)
{
    BeClient();
    Load({{"Decoy", 0, 3, 30}});
    XHologram* hologram = manager.CreateHologram(0, nullptr);
    ASSERT_NE(hologram, nullptr);
    auto* mesh = new XMeshObject();
    auto* left = new XMesh();
    auto* right = new XMesh();
    mesh->AddSubMesh(left);
    mesh->AddSubMesh(right);
    // The mesh must be in place before the registration below, which adds one variable for each of
    // its sub-meshes.
    hologram->SetMeshInstance(mesh);
    std::vector<XMesh*> triggered;
    auto* panel = new XDestructible();
    auto* rule = new XDestructibleRule();
    rule->AddAction(new CountingAction(triggered));
    panel->AddRule(rule);
    hologram->AddDestructible(panel);
    hologram->GetDistributed().SetObjectId(0x10005);
    ASSERT_TRUE(hologram->RegisterWithNetwork(&objects));
    ASSERT_EQ(hologram->GetSubMeshVariableCount(), 2);
    // The state has 22 fixed bytes and then one byte for each sub-mesh, in the order they were
    // added: the left flag at offset 22, the right one at 23.
    EXPECT_EQ(hologram->GetDistributed().GetStateSize(), 22 + 1 + 1);
    ASSERT_TRUE(hologram->RegisterWithNetwork(&objects));
    EXPECT_EQ(hologram->GetDistributed().GetStateSize(), 24) << "registering again adds nothing";

    // The host hid the right panel: both flags arrive, only the changed one acts.
    XDistributedObject& distributed = hologram->GetDistributed();
    uint8_t state[64] = {};
    // Starting from the hologram's own current state leaves a single difference once one flag is
    // overwritten, so anything triggered can only come from that flag.
    int length = distributed.WriteState(state, sizeof state);
    ASSERT_EQ(length, 24);
    NetworkMessage_GAMEOBJECTSTATE message;
    message.m_typeId = kTypeIdHologram;
    message.m_objectId = 0x10005;
    bool hidden = false;
    XDistributedVariable_Bool flag(&hidden);
    // The variable class writes the byte itself, so the test does not have to assume how a false
    // flag is stored.
    ASSERT_EQ(flag.Write(state + 23, 1), 1);
    std::memcpy(message.m_state, state, size_t(length));
    message.m_stateLength = uint32_t(length);
    EXPECT_TRUE(objects.HandleMessage(message, kHostConnection));
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0], right);
    // The same state again changes nothing.
    EXPECT_TRUE(objects.HandleMessage(message, kHostConnection));
    EXPECT_EQ(triggered.size(), 1u);
    hologram->UnregisterFromNetwork();
    EXPECT_EQ(objects.FindObject(0x10005), nullptr);
    // This hologram was never added to the scene or deployed, so the test owns it. It leaves the
    // object manager first, which would otherwise keep an entry for a deleted object.
    delete hologram;
}

}  // namespace
