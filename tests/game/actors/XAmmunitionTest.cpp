/*
 * Checks shots from launch to removal: damage and speed at launch, range and lifetime, hits on
 * surfaces and on other shots, and what a shot leaves behind in decals, particles and trails.
 * Shots come either from the manager, which owns them and deletes them in Update or Clear, or as
 * plain objects that the test owns and the manager does not see. An expired shot stays in the
 * manager until the next Update, so many tests count one frame more than the flight takes. Tests
 * whose shots carry a mesh also build a scene, and the shots have to be gone before that scene is.
 */
#include "WeaponTestSupport.h"

#include "fx/XParticleEmitter.h"
#include "support/EmitterSpawningHost.h"
#include "scene/PlacedMeshWorld.h"
#include "scene/SceneTestSupport.h"
#include "anim/XSkeleton.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "physics/XCollidablePhysX.h"
#include "scene/XCollisionObject.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Each test gets a manager of its own and a fixed random seed, so shots and random numbers do not
// carry over from one test to the next.
class AmmunitionTest : public ::testing::Test, protected WeaponFixture {};

TEST_F(AmmunitionTest, LaunchDamageFollowsTheUpgradeMethod)
{
    // With a base of 20, adding 5 gives 25, adding 50 percent gives 30 and -100 percent takes
    // everything away, leaving 0.
    auto ammo = MakeAmmo({{"Damage.Maximum Amount", "20"}});
    struct Case {
        bool upgrade;
        int method;
        float value;
        float damage;
    } const cases[] = {
        {false, 0, 0.0f, 20.0f},
        {true, XUpgradeValue::kAddValue, 5.0f, 25.0f},
        {true, XUpgradeValue::kAddPercentage, 50.0f, 30.0f},
        {true, XUpgradeValue::kAddPercentage, -100.0f, 0.0f},
    };
    for (const Case& c : cases) {
        XProjectileAmmo shot(*ammo);
        XUpgradeValue upgrade{c.method, c.value};
        // The fourth argument is the damage upgrade and the fifth the fire-rate one; null means
        // there is none. Only the fifth makes a shot charge-exempt, which is why every case here
        // must report false.
        shot.Launch(nullptr, Vec3(), Vec3(0, 1, 0), c.upgrade ? &upgrade : nullptr, nullptr, 0.0f, false);
        EXPECT_FLOAT_EQ(shot.GetDamage(Vec3()), c.damage) << c.method << " " << c.value;
        EXPECT_FALSE(shot.IsChargeExempt());
    }
}

TEST_F(AmmunitionTest, ChargeIsClampedAndScalesDamageAndSpeed)
{
    // Two seconds are cut to a full charge and negative time to none. A growth of zero or less
    // counts as fully charged, so it is never used as a rate.
    struct Case {
        float seconds, growth, fraction;
    } const cases[] = {
        {2.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.5f}, {0.5f, 0.0f, 1.0f}, {0.5f, -2.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(XProjectileAmmo::ChargeFraction(c.seconds, c.growth), c.fraction) << c.seconds << " " << c.growth;

    auto plasma = MakeAmmo({{"Ammo.Velocity", "10"}, {"Damage.Maximum Amount", "10"}, {"Charge.Capable", "true"}});
    XProjectileAmmo half(*plasma);
    half.Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.5f, false);
    EXPECT_FLOAT_EQ(half.GetChargeFraction(), 0.5f);
    // Three quarters of the damage scale with the charge and one quarter is always dealt: 3.75 +
    // 2.5 = 6.25 out of 10 at half charge.
    EXPECT_FLOAT_EQ(half.GetDamage(Vec3()), 0.5f * 10.0f * 0.75f + 10.0f * 0.25f);
    // Charge slows the shot, by up to 85 percent of its speed: at half charge 10 - 4.25 = 5.75.
    EXPECT_FLOAT_EQ(half.GetGuidance()->GetSpeed(), 10.0f - 10.0f * 0.5f * 0.85f);

    // a fire-rate power-up makes the shot charge-exempt: full damage, full speed
    XUpgradeValue fireRate{XUpgradeValue::kAddValue, -0.5f};
    XProjectileAmmo exempt(*plasma);
    // The same half-second charge as before, so the full damage and speed can only come from the
    // fire-rate upgrade.
    exempt.Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, &fireRate, 0.5f, false);
    EXPECT_TRUE(exempt.IsChargeExempt());
    EXPECT_FLOAT_EQ(exempt.GetDamage(Vec3()), 10.0f);
    EXPECT_FLOAT_EQ(exempt.GetGuidance()->GetSpeed(), 10.0f);
}

TEST_F(AmmunitionTest, SplashFalloffIsLinearAndEndsAtTheRange)
{
    // The factor is 1 - distance / range: 5 of 10 gives 0.5. Past the range it stays at 0 and does
    // not turn negative, which would heal, and a range of 0 gives 0 without a division.
    struct Case {
        float distance, range, factor;
    } const cases[] = {
        {0.0f, 10.0f, 1.0f}, {5.0f, 10.0f, 0.5f}, {10.0f, 10.0f, 0.0f}, {12.0f, 10.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(XAmmunition::Falloff(c.distance, c.range), c.factor) << c.distance << " " << c.range;
}

TEST_F(AmmunitionTest, MaterialIndicesOutsideTheRecordsReadRecordZero)
{
    // 12 is the last valid index and 13 the first beyond it. Bad indices go to record 0 and not to
    // the nearest valid one.
    for (int material : {-1, 13, 100, INT32_MIN})
        EXPECT_EQ(XAmmunition::ClampMaterial(material), 0) << material;
    EXPECT_EQ(XAmmunition::ClampMaterial(12), 12);
}

TEST_F(AmmunitionTest, TheHitMaterialComesFromTheSurfaceHit)
{
    EXPECT_EQ(XAmmunition::GetHitMaterial(nullptr), 0);
    XRayHit hit;
    EXPECT_EQ(XAmmunition::GetHitMaterial(&hit), 0) << "nothing hit";
    // a collision box of its own material
    XCollisionObject box;
    ASSERT_TRUE(box.SetTraitText("Material Type", "Metal"));
    hit.m_object = &box;
    EXPECT_EQ(XAmmunition::GetHitMaterial(&hit), int(MATERIAL_TYPE_METAL));
    // the render sub-mesh the hit shape was built from, before the object's own
    auto* wood = new XMaterial;   // the sub-mesh holds it
    ASSERT_TRUE(wood->GetShared().SetTraitText("Material Type", "Wood"));
    XMesh part;
    part.AddMaterial(wood);
    // The metal box is still set as the object hit, so getting wood proves that the mesh is asked
    // first.
    hit.m_mesh = &part;
    EXPECT_EQ(XAmmunition::GetHitMaterial(&hit), int(MATERIAL_TYPE_WOOD));
}

TEST_F(AmmunitionTest, DecalTexturesAreLookedUpOncePerMaterialAndDefinition)
{
    // Without names there is no texture, but the answer is cached like any other.
    auto first = MakeAmmo({});
    auto second = MakeAmmo({});
    XRayHit hit;
    hit.m_point = Vec3(1, 2, 3);
    XProjectileAmmo a(*first);
    XProjectileAmmo b(*second);
    // One decal fills two cache entries, and that happens even when no texture is found; otherwise
    // every hit would repeat a failed lookup.
    mgr->PlaceHitDecal(hit, a);
    EXPECT_EQ(mgr->GetDecalCacheCount(0), 2) << "plain and glow";
    mgr->PlaceHitDecal(hit, a);
    EXPECT_EQ(mgr->GetDecalCacheCount(0), 2) << "found in the cache";
    // The second definition adds no entry, because the decal it uses belongs to the material and
    // not to the definition.
    mgr->PlaceHitDecal(hit, b);
    // The default precedent is Material with no names of its own: the material's decal, shared
    // by every definition.
    ASSERT_EQ(first->GetHitEffect(0).decalPrecedent, HIT_FX_PRECEDENT_MATERIAL);
    EXPECT_EQ(mgr->GetDecalCacheCount(0), 2);
    for (int material = 1; material < XAmmunitionMgr::kMaterialCount; ++material)
        EXPECT_EQ(mgr->GetDecalCacheCount(material), 0);
    // An index outside the materials reads as an empty cache instead of reaching past its end.
    EXPECT_EQ(mgr->GetDecalCacheCount(13), 0);
}

// A decal is kept in the frame the decal manager draws it in: the hit bone's on a skinned
// object, the object's otherwise, the world's without an object.
TEST_F(AmmunitionTest, ADecalIsKeptInTheFrameItIsDrawnIn)
{
    PlacedMeshWorld world;
    auto* walker = new XPlacedObjectMesh;
    walker->SetName("Walker");
    ASSERT_TRUE(walker->SetTraitText("Model.Name", "walker"));
    // Moved and turned, so that the walker's frame differs from the identity and a wrong frame
    // cannot pass by accident.
    ASSERT_TRUE(walker->SetTraitText("Position.Placement", "(3 4 0) (0 0 90) (1 1 1)"));
    world.fixture.scene.GetWorldSpawnMgr().AddChild(walker);
    // The skeleton asked for below belongs to the mesh object, so the walker is put into the scene
    // and activated first.
    XSceneObject::ActivateObject(walker);
    const XSkeleton* skeleton = walker->GetMeshObject() ? walker->GetMeshObject()->GetSkeleton() : nullptr;
    ASSERT_NE(skeleton, nullptr);
    const int head = skeleton->FindBone("head");
    Mat4 headWorld;
    ASSERT_TRUE(skeleton->GetBoneWorldMatrix(head, headWorld));
    // If the head's frame were the same as the body's, the two walker cases could not tell a bone
    // decal from an object decal.
    ASSERT_FALSE(headWorld == walker->GetWorldMatrix());
    struct Case {
        const char* what;
        XPlacedObject* object;
        int bone;
        bool framed;
        Mat4 frame;
    } const cases[] = {
        {"nothing hit", nullptr, -1, false, Mat4()},
        {"the walker's body", walker, -1, true, walker->GetWorldMatrix()},
        {"the walker's head", walker, head, true, headWorld},
        {"a bone it does not have", walker, 99, false, Mat4()},
    };
    for (const Case& c : cases) {
        XRayHit hit;
        hit.m_object = c.object;
        hit.m_bone = c.bone;
        Mat4 frame;
        // An unknown bone gives no frame at all instead of falling back on the object's, so the
        // matrix is compared only where a frame was promised.
        ASSERT_EQ(XAmmunitionMgr::GetDecalFrame(hit, frame), c.framed) << c.what;
        if (c.framed) {
            EXPECT_TRUE(frame == c.frame) << c.what;
        }
    }
}

TEST_F(AmmunitionTest, ATracerMeshWithoutExtentGivesNoScale)
{
    // The length is divided by the last argument: 10 / 1 = 10 and 10 / 2 = 5. A zero in either of
    // the other two gives 0, so a flat mesh is not scaled to infinity.
    EXPECT_FLOAT_EQ(XNonProjectileAmmo::TracerScale(10.0f, 0.5f, 1.0f), 10.0f);
    EXPECT_FLOAT_EQ(XNonProjectileAmmo::TracerScale(10.0f, 0.5f, 2.0f), 5.0f);
    EXPECT_EQ(XNonProjectileAmmo::TracerScale(10.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(XNonProjectileAmmo::TracerScale(10.0f, 1.0f, 0.0f), 0.0f);
}

TEST_F(AmmunitionTest, TheWeaponSkillFollowsTheTypeAndTheCountedFlag)
{
    // The type alone does not settle the skill: a missile on a linear path gives 3 and a
    // heat-seeking one 7.
    struct Case {
        const char* type;
        const char* trajectory;
        int skill;
    } const cases[] = {
        {"Bullet", "Linear", 0},         {"Instant Hit Bullet", "Linear", 1}, {"Instant Multi-Hit Bullet", "Linear", 2},
        {"Plasma", "Linear", 0},         {"Missile", "Linear", 3},            {"Missile", "Heat Seeking", 7},
        {"Electricity", "Linear", 6},    {"Poison", "Linear", 4},             {"Napalm", "Radial", 5},
    };
    for (const Case& c : cases) {
        auto ammo = MakeAmmo({{"Ammo.Type", c.type}, {"Trajectory.Type", c.trajectory}});
        XAmmunition* shot = mgr->Spawn(*ammo, -1, 0.0f);
        ASSERT_NE(shot, nullptr) << c.type;
        EXPECT_EQ(shot->IsProjectile(), std::string(c.type).find("Instant") == std::string::npos) << c.type;
        EXPECT_EQ(shot->GetWeaponSkill(), c.skill) << c.type << " " << c.trajectory;
        // Once a shot is marked as counted it reports -1, so the same shot cannot be credited to a
        // skill twice.
        shot->SetCounted();
        EXPECT_EQ(shot->GetWeaponSkill(), -1);
        mgr->Clear();
    }
}

TEST_F(AmmunitionTest, AShotExpiresOnTheUpdateAfterItPassesItsRangeOrAfterFifteenSeconds)
{
    // A frame of 1/30 s moves the shot 10 / 30 = 0.33 units, so 15 frames make 5. After 60 frames
    // it is at 20, level with its range but not past it.
    auto bolt = MakeAmmo({{"Ammo.Velocity", "10"}, {"Ammo.Range", "20"}});
    XAmmunition* shot = mgr->Spawn(*bolt, -1, 0.0f);
    shot->Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
    for (int i = 0; i < 15; ++i)
        Frame();
    EXPECT_NEAR(shot->GetGuidance()->GetCurrentPosition().y, 5.0f, 1e-3f) << "5 units out after 15 frames";
    int frames = 15;
    // The limit of 200 frames ends the loop even if the shot is never removed; the frame count
    // then fails the check below.
    while (mgr->GetCount() > 0 && frames < 200) {
        Frame();
        ++frames;
    }
    // out of range after frame 61 (20.33 units); removed by the next update
    EXPECT_EQ(frames, 62);

    // At 1 unit a second the shot is nowhere near its range of 1000, so only its age can end it.
    auto slow = MakeAmmo({{"Ammo.Velocity", "1"}, {"Ammo.Range", "1000"}});
    shot = mgr->Spawn(*slow, -1, 0.0f);
    shot->Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
    Advance(14.9f);
    mgr->Update();
    EXPECT_EQ(mgr->GetCount(), 1);
    Advance(0.2f);
    // At 15.1 s the first update marks the shot as expired and the second one deletes it.
    mgr->Update();
    mgr->Update();
    EXPECT_EQ(mgr->GetCount(), 0);
}

TEST_F(AmmunitionTest, PastItsRangeAShotEndsUnlessItBouncesOrItsMeshFadesOut)
{
    SceneFixture world;   // a fading shot's mesh lives in the scene
    // Set after the scene fixture is built, so that the shots are timed by the clocks that Frame
    // advances.
    g_pEngineClocks = &clocks;
    // 10 units a second: a range of 20 is passed on frame 61.
    struct Case {
        // Bounces, dissipation and mesh are the reasons a shot may outlive its range. The fading
        // shot is still there at frame 70, nine frames after passing it, and gone by frame 100.
        const char* what;
        const char* range;
        const char* bounces;
        const char* dissipation;
        const char* mesh;
        int frames;
        int left;
    } const cases[] = {
        {"within its range", "20", "false", "0", "", 60, 1},
        {"past its range", "20", "false", "0", "", 62, 0},
        {"a negative range", "-1", "false", "0", "", 1, 0},
        {"bouncing", "20", "true", "0", "", 70, 1},
        {"fading without a mesh", "20", "false", "1", "", 62, 0},
        {"fading its mesh", "20", "false", "1", "bolt", 70, 1},
        {"faded out", "20", "false", "1", "bolt", 100, 0},
    };
    for (const Case& c : cases) {
        auto bolt = MakeAmmo({{"Ammo.Velocity", "10"},
                              {"Ammo.Range", c.range},
                              {"Trajectory.Is Dynamic On Impact", c.bounces},
                              {"Ammo.Dissipation Rate", c.dissipation},
                              {"Item.RtgName", c.mesh}});
        mgr->Spawn(*bolt, -1, 0.0f)->Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
        for (int i = 0; i < c.frames; ++i)
            Frame();
        EXPECT_EQ(mgr->GetCount(), c.left) << c.what;
        // Shots still alive at the end of a case, such as the bouncing one, would otherwise be
        // counted in the next.
        mgr->Clear();
    }
}

TEST_F(AmmunitionTest, AnInstantShotCoversItsRangeOnItsFirstUpdateAndExpires)
{
    auto bullet = MakeAmmo({{"Ammo.Type", "Instant Hit Bullet"}, {"Ammo.Range", "20"}});
    XAmmunition* shot = mgr->Spawn(*bullet, -1, 0.0f);
    shot->Launch(nullptr, Vec3(), Vec3(1, 0, 0), nullptr, nullptr, 0.0f, true);
    // An instant shot does not fly: a single update puts it at the end of its range, 20 units
    // along +X.
    Frame();
    // The shot has expired but is still in the manager, which is what makes it valid to read
    // through the pointer here.
    ASSERT_EQ(mgr->GetCount(), 1);
    EXPECT_NEAR(shot->GetGuidance()->GetCurrentPosition().x, 20.0f, 1e-4f);
    // no tracer mesh without a scene: the shot ends
    EXPECT_TRUE(shot->IsExpired());
    Frame();
    EXPECT_EQ(mgr->GetCount(), 0);
}

TEST_F(AmmunitionTest, TheManagerMakesNothingForAnUnknownTypeAndUpdatesPastDeletedShots)
{
    auto bolt = MakeAmmo({{"Ammo.Velocity", "10"}, {"Ammo.Range", "1"}});
    // data may name a type beyond the table
    if (bolt->SetTraitText("Ammo.Type", "9") && int(bolt->GetAmmoType()) > 7) {
        EXPECT_EQ(mgr->Spawn(*bolt, -1, 0.0f), nullptr);
    }
    // At 100 units a second a frame covers 3.3 units, so all 25 pass their range of 1 together and
    // the next update must keep walking the list while it deletes from it.
    auto good = MakeAmmo({{"Ammo.Velocity", "100"}, {"Ammo.Range", "1"}});
    for (int i = 0; i < 25; ++i)
        mgr->Spawn(*good, -1, 0.0f)->Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
    EXPECT_EQ(mgr->GetCount(), 25);
    Frame();   // every shot passes its range
    Frame();   // and every one is deleted in the same walk
    EXPECT_EQ(mgr->GetCount(), 0);
}

TEST_F(AmmunitionTest, AnInterceptedProjectileExpiresOnceAndPaysTheLocalPlayer)
{
    XParty* savedParty = g_pParty;
    XParty party;
    // The intercept points are paid through the global party, so it has to hold the local player
    // before any shot is hit.
    g_pParty = &party;
    auto* owned = new GunTestPlayer();
    GunTestPlayer& player = *owned;
    party.AddPlayer(owned);   // the party owns its players

    auto rocket = MakeAmmo({{"Ammo.Intercept Points", "7"}});
    auto target = LaunchShot(*rocket, Vec3(), Vec3(0, 1, 0));
    auto hitter = LaunchShot(*rocket, Vec3(0, 5, 0), Vec3(0, -1, 0));
    // The projectile is what other shots strike; it stands for the shot it was made with and
    // passes the hit on to it.
    XProjectile mesh(target.get());
    EXPECT_FALSE(mesh.TakeDamage(target.get(), nullptr, 0.0f)) << "its own shot";
    // The hit expires the target and pays its 7 points. The hitter is not paid for here, so just
    // one score is recorded.
    EXPECT_TRUE(mesh.TakeDamage(hitter.get(), nullptr, 0.0f));
    EXPECT_TRUE(target->IsExpired());
    EXPECT_TRUE(mesh.IsIntercepted());
    EXPECT_FALSE(mesh.TakeDamage(hitter.get(), nullptr, 0.0f)) << "only once";
    ASSERT_EQ(player.scores.size(), 1u);
    EXPECT_EQ(player.scores[0], std::make_pair(XGunPlayer::kInterceptScoreCategory, 7));

    // a hit on a projectile intercepts it and expires the hitter as well
    auto third = LaunchShot(*rocket, Vec3(), Vec3(0, 1, 0));
    auto fourth = LaunchShot(*rocket, Vec3(0, 5, 0), Vec3(0, -1, 0));
    XProjectile thirdMesh(third.get());
    XRayHit hit;
    hit.m_object = &thirdMesh;
    // Going through HandleHit ends both shots, where the direct TakeDamage above was only asked to
    // end the one that was struck.
    EXPECT_TRUE(fourth->HandleHit(hit));
    EXPECT_TRUE(third->IsExpired());
    EXPECT_TRUE(fourth->IsExpired());
    EXPECT_TRUE(thirdMesh.IsIntercepted());
    EXPECT_EQ(player.scores.size(), 3u) << "both expiries pay the intercept points";
    // The global is put back while the local party still exists, so it does not point to a
    // destroyed one.
    g_pParty = savedParty;
}

TEST_F(AmmunitionTest, AShooterDeletedInFlightResolvesToNobody)
{
    auto bolt = MakeAmmo({{"Ammo.Velocity", "10"}});
    auto shooter = std::make_unique<XCombatant>();
    XProjectileAmmo shot(*bolt);
    shot.Launch(shooter.get(), Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
    EXPECT_EQ(shot.ResolveShooter(), shooter.get());
    // The shot keeps a handle and not a pointer, so a shooter that dies in flight resolves to null
    // instead of to freed memory.
    shooter.reset();
    EXPECT_EQ(shot.ResolveShooter(), nullptr);
    EXPECT_EQ(shot.GetShooter().Resolve(), nullptr);
}

} // namespace

TEST_F(AmmunitionTest, TrailsOfADestroyedShotStopAndStayBehind)
{
    SceneFixture world;  // the projectile's mesh object lives in the scene
    // The mesh name and the scene are both there so that the shot gets a projectile for the trail
    // to hang on.
    auto bolt = MakeAmmo({{"Ammo.Velocity", "10"}, {"Ammo.Range", "20"}, {"Item.RtgName", "bolt"}});
    XAmmunition* shot = mgr->Spawn(*bolt, -1, 0.0f);
    ASSERT_NE(shot, nullptr);
    shot->Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
    XProjectile* projectile = shot->GetProjectile();
    ASSERT_NE(projectile, nullptr);
    XParticleEmitter trail;
    // The emitter lives on the stack, so it outlasts the projectile; the projectile must let go of
    // it and not delete it.
    trail.AttachTo(projectile, nullptr);
    ASSERT_EQ(trail.GetParent(), projectile);
    // Deleting the shot asks the trail to stop and clears its parent, which would otherwise point
    // to a deleted object.
    mgr->Clear();
    EXPECT_TRUE(trail.IsStopRequested());
    EXPECT_EQ(trail.GetParent(), nullptr);
}


TEST_F(AmmunitionTest, HitParticlesFaceTheNormalBelongToWhatWasHitAndFallBackOnTheScenesDefaults)
{
    SceneFixture world;
    EmitterSpawningHost host;
    // The host makes emitters and keeps them in a list, so the test can look at what the hit
    // spawned.
    host.makeEmitters = true;
    ScopedSceneHost scoped(world, host);
    // The hit-effect records come from the binary files only; they have no text form.
    const_cast<XHitEffect&>(world.scene.GetDefaultHitEffect(0)).particleName = "Dust";
    auto bolt = MakeAmmo({{"Ammo.Particle.Hit", "Sparks"}});
    // With both wanted, one hit makes two emitters, the ammunition's first and the material's
    // second; the checks below rely on that order.
    const_cast<XHitEffect&>(bolt->GetHitEffect(0)).particlePrecedent = HIT_FX_PRECEDENT_USE_BOTH;
    auto shot = LaunchShot(*bolt, Vec3(), Vec3(0, 1, 0));
    XPlacedObjectMesh crate;
    XRayHit hit;
    hit.m_object = &crate;
    hit.m_point = Vec3(1, 2, 3);
    hit.m_normal = Vec3(1, 0, 0);
    shot->HandleHit(hit);
    ASSERT_EQ(host.made.size(), 2u);
    const XParticleEmitter& item = *host.made[0];
    const XParticleEmitter& material = *host.made[1];
    EXPECT_STREQ(item.GetParticleName(), "Sparks");
    EXPECT_STREQ(material.GetParticleName(), "Dust") << "the material record names none: the scene's default";
    // Row 2 of the matrix is the emitter's Z axis; it has to lie along the surface normal, here
    // +X.
    EXPECT_LT((item.GetWorldMatrix().GetRow(2) - hit.m_normal).Length(), 1e-4f) << "sprays out of the surface";
    EXPECT_LT((item.GetPosition() - hit.m_point).Length(), 1e-4f);
    EXPECT_EQ(item.GetEffectOwner(), &crate);
    EXPECT_EQ(material.GetEffectOwner(), &crate);
}

TEST_F(AmmunitionTest, AShotThatTurnsDynamicOnImpactBouncesWithItsOwnFactors)
{
    SceneFixture world;
    // Three different values, so that a mix-up between the factors would show in the checks below.
    auto mortar = MakeAmmo({{"Ammo.Velocity", "10"}, {"Item.RtgName", "shell"},
                            {"Trajectory.Is Dynamic On Impact", "true"},
                            {"Trajectory.Dynamic Restitution Factor", "0.25"},
                            {"Trajectory.Dynamic Friction Factor", "0.75"},
                            {"Trajectory.Static Friction Factor", "2"}});
    XAmmunition* shot = mgr->Spawn(*mortar, -1, 0.0f);
    ASSERT_NE(shot, nullptr);
    shot->Launch(nullptr, Vec3(), Vec3(0, 1, 0), nullptr, nullptr, 0.0f, false);
    ASSERT_NE(shot->GetProjectile(), nullptr);
    XPlacedObjectMesh wall;
    XRayHit hit;
    hit.m_object = &wall;
    // A hit that would end another shot turns this one into a moving body whose material takes the
    // factors from its definition.
    shot->HandleHit(hit);
    EXPECT_TRUE(shot->IsDynamic());
    const XMaterialTriple material = shot->GetProjectile()->GetMaterial();
    EXPECT_FLOAT_EQ(material.restitution, 0.25f);
    EXPECT_FLOAT_EQ(material.dynamicFriction, 0.75f);
    EXPECT_FLOAT_EQ(material.staticFriction, 2.0f);
    // The scene is local and ends before the fixture's manager does, so the shot and its mesh are
    // removed while the scene still exists.
    mgr->Clear();
}

// The shot goes on as a body (a box of half a foot) on a floor that neither bounces nor grips;
// the two materials average. Thrown down at 20 feet a second, it comes back up at half its
// restitution factor times the speed it landed with. Thrown along the floor, it keeps its
// speed without friction and loses more of it the higher its friction factors.
TEST_F(AmmunitionTest, ABouncingShotLosesSpeedByItsRestitutionAndFrictionFactors)
{
    PlacedMeshWorld world;
    // Declared after the world, so its destructor runs first, even when an ASSERT leaves the test
    // early.
    struct ClearShots {
        XAmmunitionMgr& shots;
        ~ClearShots() { shots.Clear(); }   // before the world takes their meshes
    } clearShots{*mgr};
    auto* floor = new XPlacedObjectMesh;
    floor->SetName("Floor");
    // The box reaches 1 to each side of z = -1, so its top lies at z = 0. With all its factors at
    // 0, the average is half of the shot's own factor.
    for (auto [key, value] : {std::pair{"Model.Name", "crate"}, {"Collidable.Shape", "Box"},
                              {"Collidable.Placement", "(0 0 -1) (0 0 0) (40 40 1)"},
                              {"Physics.Friction.Restitution", "0"}, {"Physics.Friction.Dynamic", "0"},
                              {"Physics.Friction.Static", "0"}})
        ASSERT_TRUE(floor->SetTraitText(key, value)) << key;
    world.fixture.scene.GetWorldSpawnMgr().AddChild(floor);
    XSceneObject::ActivateObject(floor);
    ASSERT_NE(floor->GetCollidable(), nullptr);

    // Throws the shot from 3 feet up along 'direction' and follows its body in steps of 1/120 s
    // for two seconds: where it is after each.
    auto throwShot = [&](const char* restitution, const char* friction, const Vec3& direction) {
        std::vector<Vec3> path;
        auto mortar = MakeAmmo({{"Ammo.Velocity", "20"}, {"Item.RtgName", "crate"},
                                {"Trajectory.Is Dynamic On Impact", "true"},
                                {"Trajectory.Dynamic Restitution Factor", restitution},
                                {"Trajectory.Dynamic Friction Factor", friction},
                                {"Trajectory.Static Friction Factor", friction}});
        XAmmunition* shot = mgr->Spawn(*mortar, -1, 0.0f);
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return path;
        const Vec3 start(0, 0, 3);
        shot->Launch(nullptr, start, start + direction * 10.0f, nullptr, nullptr, 0.0f, false);
        XPlacedObjectMesh* body = shot->GetProjectile();
        EXPECT_TRUE(body && body->GetMeshObject()) << "it flies with its mesh";
        if (!body)
            return path;
        EXPECT_TRUE(body->IsMoveable());
        // Until the hit the body is kinematic, moved by its mesh; only afterwards may the physics
        // move it.
        if (const XCollidable* flying = body->GetCollidable()) {
            EXPECT_EQ(flying->GetBodyKind(), XCollidable::BODY_KINEMATIC) << "a body that follows its mesh";
        }
        // The box is set before the hit, so that the body that goes on has a known size: 0.25 to
        // each side, resting with its centre 0.25 above the floor.
        body->SetTraitText("Collidable.Shape", "Box");
        body->SetTraitText("Collidable.Placement", "(0 0 0) (0 0 0) (0.25 0.25 0.25)");
        XRayHit hit;
        hit.m_object = floor;
        // No frame has run since the launch, so the shot is still at its start and turns into a
        // falling body from there with its throwing speed.
        shot->HandleHit(hit);
        EXPECT_TRUE(shot->IsDynamic());
        XCollidable* collidable = body->GetCollidable();
        EXPECT_NE(collidable, nullptr);
        if (!collidable)
            return path;
        EXPECT_EQ(collidable->GetBodyKind(), XCollidable::BODY_DYNAMIC);
        path.push_back(collidable->GetPosition());
        for (int i = 0; i < 240; ++i) {
            // Only the physics is stepped and not the manager, so neither range nor age can end
            // the shot. 240 steps of 1/120 s make the two seconds.
            world.Graph().SimulateFor(1.0f / 120.0f);
            path.push_back(collidable->GetPosition());
        }
        // The shot is removed so that the next throw finds an empty floor.
        mgr->Clear();
        return path;
    };
    // The first step that does not go down: the landing.
    auto landing = [](const std::vector<Vec3>& path) {
        // Returns the path's length if the body never stops falling; callers check for that before
        // they use the index.
        for (size_t i = 1; i < path.size(); ++i)
            if (path[i].z >= path[i - 1].z)
                return i;
        return path.size();
    };
    // Gravity in feet per second squared, which turns the height of a rebound back into a speed.
    const float g = 32.152233f;

    struct Bounce {
        const char* restitution;
        // The floor's restitution of 0 halves the shot's own: 0.6 gives (0.6 + 0) / 2 = 0.3.
        float rebound;   // upward speed after landing over the speed it landed with
    };
    for (const Bounce& c : {Bounce{"0", 0.0f}, Bounce{"0.6", 0.3f}, Bounce{"1", 0.5f}}) {
        SCOPED_TRACE(c.restitution);
        const std::vector<Vec3> path = throwShot(c.restitution, "0", Vec3(0, 0, -1));
        const size_t landed = landing(path);
        ASSERT_LT(landed, path.size());
        // Taken from the last step that was all fall, because the landing step already contains
        // the contact. Dropping 2.75 feet from 20 feet a second gives about 24.
        const float landingSpeed = (path[landed - 2].z - path[landed - 1].z) * 120.0f;
        float apex = path[landed - 1].z;
        for (size_t i = landed; i < path.size(); ++i)
            apex = std::max(apex, path[i].z);
        // The apex the rebound reaches above where the body comes to rest gives its speed.
        const float rest = path.back().z;
        // A body that rises h left the floor at sqrt(2gh). At a factor of 0.3 it leaves at about
        // 7.2 feet a second and rises some 0.8 feet. The max keeps a tiny negative height out of
        // the root.
        EXPECT_NEAR(std::sqrt(2.0f * g * std::max(apex - rest, 0.0f)) / landingSpeed, c.rebound, 0.07f);
    }

    // Horizontal speed half a second after landing, over the throw's (12 feet a second).
    float kept[3] = {};
    // Averaged with the floor's 0 these act as 0, 0.25 and 0.75.
    const char* frictions[3] = {"0", "0.5", "1.5"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(frictions[i]);
        // The direction has length 1, so a throw of 20 splits into 12 along the floor and 16 down.
        // A restitution of 0 keeps the body on the floor, where friction can act.
        const std::vector<Vec3> path = throwShot("0", frictions[i], Vec3(0.6f, 0, -0.8f));
        const size_t landed = landing(path);
        // Sixty steps are half a second and one more gives the distance of a single step, so the
        // path has to reach that far past the landing.
        ASSERT_LT(landed + 61, path.size());
        const Vec3 step = path[landed + 61] - path[landed + 60];
        kept[i] = Vec3(step.x, step.y, 0).Length() * 120.0f / 12.0f;
    }
    EXPECT_NEAR(kept[0], 1.0f, 0.05f) << "nothing grips it";
    EXPECT_LT(kept[1], 0.8f);
    // Only the order and a clear gap are asked for, not exact speeds: more friction must leave
    // noticeably less.
    EXPECT_LT(kept[2], kept[1] - 0.1f);
}

