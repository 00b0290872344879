// The Dock's guard, loaded with the sample game headless and run with fixed steps of 1/30 s and
// a seed: the party puts it in the yard zone's team; it carries a simple gun of bolts from its
// data; it walks its round on the figure's clips; armour takes its share of a hit; a lethal hit
// kills it on that frame and plays "Death"; the corpse fades for its last 1.5 s and is hidden,
// without a controller, on the frame its time runs out. Two runs agree in the frame hash, which
// holds the guard's health and state.

#include "SampleWorld.h"

#include "anim/XAnimController.h"
#include "anim/XAnimSequence.h"
#include "core/XFrameHash.h"
#include "core/XRandom.h"
#include "scene/XAmmunitionBase.h"
#include "game/actors/XGun.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;

// A hit of a given size and armour ratio from nobody.
struct Hit : XAmmunitionBase {
    float damage = 0.0f;
    float armorRatio = 0.5f;
    XObjectHandle GetShooter() const override { return {}; }
    float GetDamage(const Vec3&) const override { return damage; }
    int GetAmmoType() const override { return 0; }
    float GetArmorRatio() const override { return armorRatio; }
    float GetResidualRate(const Vec3&) const override { return 0.0f; }
    float GetResidualDuration() const override { return 0.0f; }
    bool ResidualCausesStun() const override { return false; }
    int GetDamageMode() const override { return DAMAGE_DIRECT; }
    bool CausesDestruction() const override { return false; }
    float GetExplosiveForce() const override { return 0.0f; }
};

struct GuardRun {
    int teamId = -1;
    std::string ammunition;
    bool hasMuzzle = false;
    bool hasWalkClips = false;
    float groundSpeed = 0.0f;
    float walked = 0.0f;
    std::string walkingClip;
    float healthAfterHit = 0.0f;
    float armourAfterHit = -1.0f;
    bool diedOnHitFrame = false;
    std::string deathClip;
    int fadeFrame = -1;
    int hiddenFrame = -1;
    bool controllerGoneWhenHidden = false;
    uint64_t frameHash = 0;
};

class GuardScene {
public:
    GuardScene() : m_savedParty(g_pParty), m_savedInventory(g_pInventory)
    {
        world = std::make_unique<SampleWorld>();
        EXPECT_TRUE(world->loaded);
        // The guard's gun takes its ammunition from the inventory when the area activates it.
        EXPECT_TRUE(inventory.Load());
        g_pInventory = &inventory;
        g_pParty = &party;
        g_pEngineClocks->m_fFrameStep = kStep;
        EXPECT_TRUE(world->Enter("Dock"));
        XAreaBase* dock = world->Scene().GetCurrentArea();
        party.Populate(dock);
        guard = XCast<XHumanoid>(dock->FindObject("Dock Guard", WALK_WHOLE_SCENE, TypeId::XHumanoid));
    }
    ~GuardScene()
    {
        party.ResetLists(false);
        g_pParty = m_savedParty;
        world.reset();
        g_pInventory = m_savedInventory;
    }

    void Frame()
    {
        world->Step(1);
        XFrameHasher hasher;
        guard->AddFrameState(hasher);
        frameHash = (frameHash * 1099511628211ull) ^ hasher.GetValue() ^ hashes.Compute();
    }
    std::string PlayingClip() const
    {
        const XAnimController* controller = guard->GetAnimController();
        const XAnimSequence* sequence = controller ? controller->GetSequence() : nullptr;
        return sequence ? sequence->GetName() : "";
    }

    NullActorHost host;
    XFrameStateHash hashes;
    XInventory inventory;
    XParty party;
    std::unique_ptr<SampleWorld> world;
    XHumanoid* guard = nullptr;
    uint64_t frameHash = 0;

private:
    XParty* m_savedParty;
    XInventory* m_savedInventory;
};

GuardRun Watch(uint32_t seed)
{
    FastRandom::s_state = seed;
    GuardScene scene;
    GuardRun run;
    XHumanoid* guard = scene.guard;
    if (!guard) {
        ADD_FAILURE() << "no Dock Guard in the Dock";
        return run;
    }
    run.teamId = guard->GetTeam() ? guard->GetTeam()->GetId() : -1;
    if (XGun* gun = guard->GetGun()) {
        run.ammunition = gun->GetAmmunition(1) ? gun->GetAmmunition(1)->GetName() : "";
        run.hasMuzzle = gun->GetMuzzleObject() != nullptr;
    }
    run.hasWalkClips = guard->FindAnimation(XAnimId(ANIM_CLASS_STAND, ANIM_SEQ_WALKM)) &&
                       guard->FindAnimation(XAnimId(ANIM_CLASS_STAND, ANIM_SEQ_WALKF)) &&
                       guard->FindAnimation(XAnimId(ANIM_CLASS_STAND, ANIM_SEQ_IDLE));
    run.groundSpeed = guard->GetGroundSpeed(1);

    // its round: from its first waypoint toward the second, 8 units east
    const Vec3 start = guard->GetPosition();
    for (int frame = 0; frame < 60; ++frame)
        scene.Frame();
    run.walked = (guard->GetPosition() - start).Length();
    run.walkingClip = scene.PlayingClip();

    Hit hit;
    hit.damage = 40.0f;
    guard->SetHealth(100.0f);
    guard->AddArmor(10.0f - guard->GetArmor());
    guard->TakeDamage(&hit, nullptr, 0.0f);
    run.healthAfterHit = guard->GetHealth();
    run.armourAfterHit = guard->GetArmor();

    hit.damage = 500.0f;
    guard->TakeDamage(&hit, nullptr, 0.0f);
    run.diedOnHitFrame = guard->GetCurrentState() == STATE_DEATH;
    scene.Frame();
    run.deathClip = scene.PlayingClip();
    // "Actor.Disappear After Death Time" is 4 s: 120 frames, the fade from 2.5 s
    for (int frame = 2; frame <= 150 && run.hiddenFrame < 0; ++frame) {
        scene.Frame();
        if (run.fadeFrame < 0 && guard->GetFadeState().IsRunning())
            run.fadeFrame = frame;
        if (!guard->IsVisible()) {
            run.hiddenFrame = frame;
            run.controllerGoneWhenHidden = guard->GetCharController() == nullptr;
        }
    }
    run.frameHash = scene.frameHash;
    return run;
}

TEST(SampleGuard, TheGuardWalksItsRoundCarriesItsGunDiesAndFadesAndTwoRunsAgree)
{
    const GuardRun first = Watch(0x5EED);
    EXPECT_EQ(first.teamId, 1) << "the yard zone's team";
    EXPECT_EQ(first.ammunition, "Guard Bolt");
    EXPECT_TRUE(first.hasMuzzle);
    EXPECT_TRUE(first.hasWalkClips);
    EXPECT_NEAR(first.groundSpeed, 1.4f, 1e-4f) << "the medium walk's stride a second";
    EXPECT_GT(first.walked, 1.0f) << "it walks its round";
    EXPECT_NE(first.walkingClip.find("Walk"), std::string::npos) << first.walkingClip;
    // armour 10 at ratio 0.5 takes 20 of 40, 10 more than it had: 30 reach health
    EXPECT_FLOAT_EQ(first.healthAfterHit, 70.0f);
    EXPECT_FLOAT_EQ(first.armourAfterHit, 0.0f);
    EXPECT_TRUE(first.diedOnHitFrame);
    EXPECT_EQ(first.deathClip, "Death");
    // the death timer started on the hit's frame: the fade from 2.5 s, hidden at 4 s
    EXPECT_NEAR(first.fadeFrame, 75, 1);
    EXPECT_NEAR(first.hiddenFrame, 120, 1);
    EXPECT_TRUE(first.controllerGoneWhenHidden);
    const GuardRun second = Watch(0x5EED);
    EXPECT_EQ(second.fadeFrame, first.fadeFrame);
    EXPECT_EQ(second.hiddenFrame, first.hiddenFrame);
    EXPECT_FLOAT_EQ(second.walked, first.walked);
    EXPECT_EQ(second.frameHash, first.frameHash);
}

}  // namespace
