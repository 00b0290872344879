// The sample game's dock loaded headless and run with fixed steps of 1/30 s: a guard holding a
// simple gun fires the sample's ammunition definitions at a second humanoid standing in the
// physics scene. A straight bolt flies at its speed and hits on the frame its segment reaches
// the target, whose health falls by the bolt's damage; an arcing shot falls under gravity; every
// guidance kind flies; and two runs agree.

#include "SampleWorld.h"

#include "core/XFrameHash.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XGun.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemTypes.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraphPhysX.h"
#include "scene/XLight.h"
#include "scene/XLightEnv.h"
#include "scene/XPosition.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 30.0f;
// The target is a low box (half extents 0.5, 0.5, 0.2; its face at y = -2.5), so the line
// from a bystander to a blast on its face, raised by 0.5, passes over it.
const Vec3 kGuardAt(-12.0f, -12.0f, 0.3f);
const Vec3 kTargetAt(-12.0f, -2.0f, 0.3f);

struct ShotRun {
    int hitFrame = -1;
    float healthLost = 0.0f;
    float meshAlongFlight = 0.0f;
    bool meshLitByDefault = false;
    bool meshShadowless = false;
    std::string hitCue;
    Vec3 hitCueAt;
    float outAfter15 = 0.0f;
    float fallAfter30 = 0.0f;
    std::vector<int> flewFrames;   // frames each sample definition's volley stayed in flight
    std::vector<float> trace;      // positions, for comparing runs
    int lightsAfterMortar = 0;
    float mortarDamage = 0.0f;
    float nearSplash = 0.0f;
    float farSplash = 0.0f;
    uint64_t frameHash = 0;
};

// The frame hash published while a scene stands, so the shots register with it.
struct PublishedHash {
    PublishedHash() : saved(g_pFrameStateHash) { g_pFrameStateHash = &hash; }
    ~PublishedHash() { g_pFrameStateHash = saved; }
    XFrameStateHash hash;
    XFrameStateHash* saved;
};

// The sample host that records the cues played at a point of the world.
struct CueSceneHost : SampleHost {
    std::vector<std::pair<std::string, Vec3>> positioned;
    bool PlayCueAt(int, const char* cue, const Vec3& position) override
    {
        positioned.emplace_back(cue, position);
        return true;
    }
};

class ShotScene {
public:
    ShotScene()
    {
        EXPECT_TRUE(world.loaded);
        EXPECT_TRUE(world.Enter("Dock"));
        RegisterItemTypes();
        EXPECT_TRUE(inventory.Load());
        m_savedInventory = g_pInventory;
        g_pInventory = &inventory;
        m_savedParty = g_pParty;
        g_pParty = &party;
        players = party.CreateTeam();

        guard = new XHumanoid();
        guard->SetName("Dock Guard");
        guard->SetPosition(kGuardAt, false);
        guard->SetTraitText("Combatant.Ammunition Item", "Guard Bolt");
        tip = new XPosition();
        tip->SetName("weapon_tip");
        tip->AttachTo(guard, nullptr);
        tip->SetPosition(kGuardAt, false);
        players->AddMember(guard);

        target = new XHumanoid();
        target->SetName("Target");
        target->SetPosition(kTargetAt, false);
        target->SetHealth(100.0f);
        party.AddMember(target);
        XCollidablePhysX::CreateParams params;
        params.owner = target;
        params.shapeType = XCollidable::SHAPE_BOX;
        params.pose = TranslationMatrix(kTargetAt);
        params.size = Vec3(0.5f, 0.5f, 0.2f);
        params.bodyKind = XCollidable::BODY_STATIC;
        params.group = 4;
        body.reset(XCollidablePhysX::Create(*static_cast<XSceneGraphPhysX*>(world.Scene().GetSceneGraph()), params));

        XGunSimple::EquipCombatant(*guard);
    }
    ~ShotScene()
    {
        mgr.Clear();
        body.reset();
        players->RemoveMember(guard);
        party.RemoveCombatant(target, false);
        party.DeleteTeams();
        delete tip;
        delete guard;
        delete target;
        g_pParty = m_savedParty;
        g_pInventory = m_savedInventory;
    }

    // A combatant of the current area (the area owns it).
    XCombatant* Bystander(const Vec3& position)
    {
        auto* humanoid = new XCombatant();
        humanoid->SetPosition(position, false);
        humanoid->SetHealth(100.0f);
        world.Scene().GetCurrentArea()->GetObjects().AddChild(humanoid);
        return humanoid;
    }

    void Frame()
    {
        world.Step(1);
        mgr.Update();
        frameHash = frameHash * 1099511628211ull ^ published.hash.Compute();
    }

    PublishedHash published;
    uint64_t frameHash = 0;
    TSampleWorld<CueSceneHost> world;
    XInventory inventory;
    XParty party;
    XTeam* players = nullptr;
    XHumanoid* guard = nullptr;
    XPosition* tip = nullptr;
    XHumanoid* target = nullptr;
    std::unique_ptr<XCollidablePhysX> body;
    XAmmunitionMgr mgr;

private:
    XInventory* m_savedInventory;
    XParty* m_savedParty;
};

ShotRun FireAll(uint32_t seed)
{
    FastRandom::s_state = seed;
    ShotScene scene;
    ShotRun run;
    XGun* gun = scene.guard->GetGun();
    if (!gun || !gun->GetAmmunition(1)) {
        ADD_FAILURE() << "the guard has no gun or no ammunition";
        return run;
    }
    // the bolt: its mesh points along its flight, lit by the dock's "Default" environment, and
    // neither casts nor takes shadows
    scene.mgr.FindDefaultLightEnv();
    // (its own hit cue, which the bolt's record of the target's material says to play)
    if (XItemAmmo* definition = scene.inventory.FindAmmo("Guard Bolt")) {
        EXPECT_TRUE(definition->SetTraitText("Sound.Hit Cue", "Burst"));
        // (records have no text form of their own: set as the binary form would)
        const_cast<XHitEffect&>(definition->GetHitEffect(0)).soundPrecedent = HIT_FX_PRECEDENT_ITEM;
    }
    EXPECT_EQ(gun->Fire(kTargetAt.x, kTargetAt.y, kTargetAt.z, 1), 1);
    XAmmunition* bolt = scene.mgr.GetShot(0);
    if (XProjectile* mesh = bolt ? bolt->GetProjectile() : nullptr) {
        const Vec3 length = mesh->GetWorldMatrix().GetRow(1);
        const Vec3 flight = (kTargetAt - bolt->GetGuidance()->GetStartPoint()).Normalized();
        run.meshAlongFlight = Dot(length.Normalized(), flight);
        run.meshLitByDefault = scene.mgr.GetDefaultLightEnv() &&
                               mesh->GetLightEnvironment() == XCast<XLightEnv>(scene.mgr.GetDefaultLightEnv());
        run.meshShadowless = !mesh->ReceivesShadows() && !mesh->CastsShadows();
    }
    for (int frame = 1; frame <= 40 && scene.mgr.GetCount() > 0; ++frame) {
        const float before = scene.target->GetHealth();
        scene.Frame();
        if (frame == 15 && scene.mgr.GetCount() > 0)
            run.outAfter15 = bolt->GetGuidance()->DistanceFromStart();
        if (scene.target->GetHealth() < before && run.hitFrame < 0) {
            run.hitFrame = frame;
            run.healthLost = before - scene.target->GetHealth();
            if (!scene.world.host.positioned.empty()) {
                run.hitCue = scene.world.host.positioned.back().first;
                run.hitCueAt = scene.world.host.positioned.back().second;
            }
        }
    }

    // an arc fired level over the open dock: no hit within a second
    const XItemAmmo* mortar = scene.inventory.FindAmmo("Mortar Round");
    EXPECT_NE(mortar, nullptr);
    if (mortar) {
        XAmmunition* arc = scene.mgr.Spawn(*mortar, -1, 0.0f);
        const Vec3 from(-20.0f, -12.0f, 30.0f);
        arc->Launch(scene.guard, from, from + Vec3(-1, 0, 0), nullptr, nullptr, 0.0f, false);
        for (int frame = 0; frame < 30; ++frame)
            scene.Frame();
        run.fallAfter30 = from.z - arc->GetGuidance()->GetCurrentPosition().z;
        scene.mgr.Clear();
        // from just in front of the target: it strikes the target and lights the dock; two
        // bystanders of the area take its radius damage by their distance from the blast
        XCombatant* near = scene.Bystander(Vec3(-10.0f, -4.5f, 0.3f));
        XCombatant* far = scene.Bystander(Vec3(-14.0f, -6.0f, 0.3f));
        const float before = scene.target->GetHealth();
        XAmmunition* close = scene.mgr.Spawn(*mortar, -1, 0.0f);
        close->Launch(scene.guard, kTargetAt - Vec3(0, 1.5f, 0), kTargetAt, nullptr, nullptr, 0.0f, false);
        for (int frame = 0; frame < 6; ++frame)
            scene.Frame();
        run.mortarDamage = before - scene.target->GetHealth();
        run.nearSplash = 100.0f - near->GetHealth();
        run.farSplash = 100.0f - far->GetHealth();
        for (const auto& object : scene.world.Scene().GetWorldSpawnMgr().GetChildren())
            run.lightsAfterMortar += XCast<XLight>(object.Get()) ? 1 : 0;
        scene.mgr.Clear();
    }

    // every sample definition from the guard's gun, each volley in flight until it ends
    for (const char* name : {"Guard Bolt", "Tracer Bullet", "Scatter Slug", "Mortar Round", "Spiral Charge",
                             "Converging Volley", "Swarm Missile"}) {
        gun->SetAmmunition(scene.inventory.FindAmmo(name));
        EXPECT_NE(gun->GetAmmunition(1), nullptr) << name;
        gun->Fire(kTargetAt.x, kTargetAt.y, kTargetAt.z, 1);
        int frames = 0;
        while (scene.mgr.GetCount() > 0 && frames < 600) {
            scene.Frame();
            ++frames;
            if (XAmmunition* shot = scene.mgr.GetShot(0)) {
                const Vec3 p = shot->GetGuidance()->GetCurrentPosition();
                run.trace.insert(run.trace.end(), {p.x, p.y, p.z});
            }
        }
        run.flewFrames.push_back(frames);
    }
    run.frameHash = scene.frameHash;
    return run;
}

TEST(SampleShots, TheGuardsGunFiresEveryGuidanceKindAndTwoRunsAgree)
{
    const ShotRun first = FireAll(0x5EED);
    EXPECT_NEAR(first.outAfter15, 5.0f, 1e-3f) << "10 units a second, 15 frames";
    // the face at 9.5 units is crossed by the segment of frame 29 (9.33 to 9.67)
    EXPECT_EQ(first.hitFrame, 29);
    EXPECT_NEAR(first.healthLost, 12.0f, 1e-3f);
    EXPECT_NEAR(first.meshAlongFlight, 1.0f, 1e-4f);
    EXPECT_TRUE(first.meshLitByDefault);
    EXPECT_TRUE(first.meshShadowless);
    // the hit's cue is heard from the target's face
    EXPECT_EQ(first.hitCue, "Burst");
    EXPECT_NEAR(first.hitCueAt.y, kTargetAt.y - 0.5f, 0.05f);
    EXPECT_NEAR(first.fallAfter30, 0.5f * 32.1522331f, 2e-2f);
    ASSERT_EQ(first.flewFrames.size(), 7u);
    for (size_t i = 0; i < first.flewFrames.size(); ++i) {
        EXPECT_GT(first.flewFrames[i], 0) << i;
        EXPECT_LT(first.flewFrames[i], 600) << i << " never ended";
    }
    EXPECT_GE(first.lightsAfterMortar, 1) << "the mortar's impact lights the dock";
    EXPECT_GT(first.mortarDamage, 0.0f);
    // (1 - d / 6) x 40 at d = 2.83 and 4.03 from the blast
    EXPECT_NEAR(first.nearSplash, (1.0f - std::sqrt(8.0f) / 6.0f) * 40.0f, 1.5f);
    EXPECT_NEAR(first.farSplash, (1.0f - std::sqrt(16.25f) / 6.0f) * 40.0f, 1.5f);
    const ShotRun second = FireAll(0x5EED);
    EXPECT_EQ(second.hitFrame, first.hitFrame);
    EXPECT_EQ(second.flewFrames, first.flewFrames);
    EXPECT_EQ(second.trace, first.trace);
    EXPECT_EQ(second.frameHash, first.frameHash);
    EXPECT_NE(FireAll(0x5EEE).frameHash, first.frameHash) << "the shots are in the hash";
}

} // namespace
