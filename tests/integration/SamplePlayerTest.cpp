// The local player on the sample game's dock, headless with fixed steps of 1/30 s and a seed:
// input is queued on the headless input layer through the control manager's scripted queue
// before given frames. The player stands at the dock's start in first person with the sample's
// gun (a bolt barrel first); a left click launches one bolt on that frame, which hits the guard
// on the frame its segment reaches the guard's face, and the guard's health falls by the bolt's
// damage; holding the button fires no second shot; the right button's full charge sends the
// rocket at 0.15 of its speed; a mouse movement of 3500 at sensitivity 0 turns the player one
// radian; E bound to the hologram deploys one; walking off the quay below -15 is death; two
// runs agree in a frame hash that holds the player. Clicks at the first crate break it, and at
// the barrel burst it over the second crate.

#include "SampleWorld.h"

#include "app/XEngineCameraHost.h"
#include "app/XEngineInputHost.h"
#include "core/XFrameHash.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XGun.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/actors/XTeam.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "input/XControlMgrWin32.h"
#include "input/XControlSet.h"
#include "input/XControllerState.h"
#include "objects/XObjectRegistry.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XSceneGraphPhysX.h"
#include "platform/input/InputSystemHeadless.h"
#include "scene/XAreaBase.h"
#include "scene/XDestructible.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPosition.h"
#include "support/NullActorHost.h"
#include "support/PhysicsTestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The dock's start, the player facing -Y; the guard 10 units ahead, its face 9.5 units from
// the muzzle, which sits at the first-person eye's height (the scene's 1.6 above the feet: the
// fighter has no head bone), so the eye's aim and the bolt's path are one level line.
constexpr float kEyeHeight = 1.6f;
const Vec3 kStart(0.0f, -20.0f, 0.0f);
const Vec3 kEye = kStart + Vec3(0.0f, 0.0f, kEyeHeight);
const Vec3 kGuardAt(0.0f, -30.0f, kEyeHeight);
constexpr int kClickFrame = 5;
constexpr int kKeyTwo = 3;   // the key code of "2": weapon key 1, the second primary barrel
constexpr int kKeyE = 18;
constexpr int kSlotHologram = 12;

struct PlayerRun {
    int launchFrame = -1;
    int shotsAfterHold = 0;
    int hitFrame = -1;
    float healthLost = 0.0f;
    bool firstPerson = false;
    int zoomFrame = -1;
    std::string scopedAmmo;
    float chargeDrain = 0.0f;
    float drainAfterGrowth = 0.0f;
    int rocketsAfterRelease = 0;
    float rocketSpeedFraction = 0.0f;
    float lookTurn = 0.0f;
    size_t hologramsDeployed = 0;
    uint16_t landingMotors[2] = {0, 0};
    uint16_t motorsLater[2] = {1, 1};
    bool fellToDeath = false;
    bool stoodAboveEdge = false;
    uint64_t frameHash = 0;
};

class PlayerScene {
public:
    PlayerScene() : m_savedParty(g_pParty), m_savedInventory(g_pInventory), m_savedCameras(g_pCameraMgr)
    {
        EXPECT_TRUE(world.loaded);
        EXPECT_TRUE(world.Enter("Dock"));
        g_pEngineClocks->m_fRealTime = 100.0f;   // real-time timers started now count as started
        g_pEngineClocks->m_fFrameStep = 1.0f / 30.0f;
        EXPECT_TRUE(inventory.Load());
        g_pInventory = &inventory;
        g_pParty = &party;

        cameras.SetHost(&cameraHost);
        g_pCameraMgr = &cameras;
        cameras.Initialize();

        auto* layer = new input::InputSystemHeadless();
        input = layer;
        controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer));
        m_savedControls = g_pControlMgr;
        g_pControlMgr = controls;
        controls->SetHost(&inputHost);
        input->GainFocus();

        player = new XPlayerUser(true);
        player->SetName("Player");
        player->SetControllerState(controls->GetControllerState(0));
        player->SetPosition(kStart, false);
        party.AddMember(player);
        team = party.CreateTeam();
        team->AddMember(player);
        BuildGun();
        player->AttachCamera(cameras.GetGlobalCamera());
        XCameraGlobal* camera = cameras.GetGlobalCamera();
        camera->EnterFirstPerson();
        camera->SetEyeAndLookAt(kEye, kEye + Vec3(0.0f, -10.0f, 0.0f));
        camera->ResetHeading();

        guard = new XHumanoid();
        guard->SetName("Dock Guard");
        guard->SetPosition(kGuardAt, false);
        guard->SetHealth(100.0f);
        XCollidablePhysX::CreateParams params;
        params.owner = guard;
        params.shapeType = XCollidable::SHAPE_BOX;
        params.pose = TranslationMatrix(kGuardAt);
        params.size = Vec3(0.5f, 0.5f, 6.0f);
        params.bodyKind = XCollidable::BODY_STATIC;
        params.group = 4;
        body.reset(XCollidablePhysX::Create(*static_cast<XSceneGraphPhysX*>(world.Scene().GetSceneGraph()), params));
    }
    ~PlayerScene()
    {
        mgr.Clear();
        body.reset();
        team->RemoveMember(player);
        player->AttachCamera(nullptr);
        player->SetGun(nullptr);
        for (auto it = attachments.rbegin(); it != attachments.rend(); ++it)
            delete *it;
        party.RemovePlayer(player);   // deletes it
        party.DeleteTeams();
        delete guard;
        g_pControlMgr = m_savedControls;
        controls->SetHost(nullptr);
        delete controls;
        g_pCameraMgr = m_savedCameras;
        g_pParty = m_savedParty;
        g_pInventory = m_savedInventory;
    }

    // The player's gun: its first-person mesh holds a barrel for each of the sample's barrel
    // items, each with one muzzle, and the rocket barrel its charger.
    void BuildGun()
    {
        auto* gunMesh = Attach<XPlacedObjectMesh>(player, player->GetGunAttachName());
        for (const char* name : {"Bolt Barrel", "Bullet Barrel", "Rocket Barrel"}) {
            auto* barrel = Attach<XPlacedObjectMesh>(gunMesh, name);
            // The muzzle follows its barrel at the eye's height above the player's feet.
            auto* tip = new XPosition();
            tip->SetName("weapon_tip0");
            tip->SetPosition(kEye - kStart, false);
            tip->AttachToBone(barrel, -1);   // its place now is its offset from the barrel
            attachments.push_back(tip);
            Attach<XPlacedObjectMesh>(barrel, "Charger");
        }
        player->ApplySkillLevel(SKILL_TYPE_SNIPER_RAIL, 1);
        player->ApplySkillLevel(SKILL_TYPE_BULLET, 1);
        player->ApplySkillLevel(SKILL_TYPE_ROCKET, 1);
        auto* gun = new XGunComplex();
        player->SetGun(gun);
        gun->SetOwner(player, true);
        gun->SelectFirstOwnedBarrels();
    }
    template <class T>
    T* Attach(XPlacedObject* parent, const char* name)
    {
        auto* object = new T();
        object->SetName(name);
        object->AttachTo(parent, nullptr);
        attachments.push_back(object);
        return object;
    }

    // One frame as the engine runs it: the control poll, the camera and the world, the player,
    // then the shots; the frame hash takes the player's state and every registered contributor.
    void Frame()
    {
        controls->Update();
        world.Step(1);
        player->Update();
        player->PostUpdate();
        mgr.Update();
        XFrameHasher hasher;
        player->AddFrameState(hasher);
        frameHash = (frameHash * 1099511628211ull) ^ hasher.GetValue() ^ hashes.Compute();
    }

    NullActorHost host;
    XFrameStateHash hashes;
    SampleWorld world;
    XInventory inventory;
    XEngineCameraHost cameraHost;
    XEngineInputHost inputHost;
    XCameraMgr cameras;
    XParty party;
    XTeam* team = nullptr;
    input::InputSystemHeadless* input = nullptr;
    XControlMgrWin32* controls = nullptr;
    XPlayerUser* player = nullptr;
    XHumanoid* guard = nullptr;
    std::vector<XPlacedObject*> attachments;
    std::unique_ptr<XCollidablePhysX> body;
    XAmmunitionMgr mgr;
    uint64_t frameHash = 0;

private:
    XParty* m_savedParty;
    XInventory* m_savedInventory;
    XCameraMgr* m_savedCameras;
    XControlMgrWin32* m_savedControls = nullptr;
};

PlayerRun Play(uint32_t seed)
{
    FastRandom::s_state = seed;
    // The emitter holds its preview by handle.
    XObjectRegistry::Scope registry;
    PlayerScene scene;
    PlayerRun run;
    XGun* gun = scene.player->GetGun();
    if (!gun || !gun->GetAmmunition(1)) {
        ADD_FAILURE() << "the player's gun has no primary ammunition";
        return run;
    }
    EXPECT_STREQ(gun->GetAmmunition(1)->GetName(), "Guard Bolt");
    run.firstPerson = scene.player->IsFirstPersonMode();
    for (int frame = 1; frame <= 60; ++frame) {
        if (frame == kClickFrame)
            scene.input->PressMouseButton(0);
        if (frame == kClickFrame + 20)
            scene.input->ReleaseMouseButton(0);
        const float before = scene.guard->GetHealth();
        const int shots = scene.mgr.GetCount();
        scene.Frame();
        if (scene.mgr.GetCount() > shots && run.launchFrame < 0)
            run.launchFrame = frame;
        if (frame == kClickFrame + 19)
            run.shotsAfterHold = int(scene.player->GetStats().shotsFired[SKILL_TYPE_SNIPER_RAIL]);
        if (scene.guard->GetHealth() < before && run.hitFrame < 0) {
            run.hitFrame = frame;
            run.healthLost = before - scene.guard->GetHealth();
        }
    }
    // Key 2 takes the scoped barrel; its press zooms the camera 0.15 s later.
    scene.input->PressKey(kKeyTwo);
    scene.Frame();
    scene.input->ReleaseKey(kKeyTwo);
    scene.Frame();
    run.scopedAmmo = gun->GetAmmunition(1) ? gun->GetAmmunition(1)->GetName() : "";
    XCamera& camera = *scene.cameras.GetCurrentCamera();
    scene.input->PressMouseButton(0);
    for (int frame = 0; frame < 10 && run.zoomFrame < 0; ++frame) {
        scene.Frame();
        if (camera.IsZoomActive())
            run.zoomFrame = frame;
    }
    scene.input->ReleaseMouseButton(0);
    for (int frame = 0; frame < 15; ++frame)
        scene.Frame();
    scene.mgr.Clear();
    // The right button held: the rockets' charge drains energy for its growth time (1.5 s at
    // 10 a second) and no longer; the release fires the charged rocket.
    scene.player->SetEnergy(100.0f);
    scene.input->PressMouseButton(1);
    for (int frame = 0; frame < 45; ++frame)
        scene.Frame();
    run.chargeDrain = 100.0f - scene.player->GetEnergy();
    // (the frame at the growth time itself may still drain: its clock sums thirtieths)
    scene.Frame();
    const float grown = scene.player->GetEnergy();
    for (int frame = 0; frame < 14; ++frame)
        scene.Frame();
    run.drainAfterGrowth = grown - scene.player->GetEnergy();
    EXPECT_EQ(scene.mgr.GetCount(), 0) << "no rocket while charging";
    scene.input->ReleaseMouseButton(1);
    scene.Frame();
    run.rocketsAfterRelease = scene.mgr.GetCount();
    if (const XAmmunition* rocket = scene.mgr.GetCount() == 1 ? scene.mgr.GetShot(0) : nullptr; rocket && rocket->GetGuidance())
        run.rocketSpeedFraction = rocket->GetGuidance()->GetSpeed() / rocket->GetDefinition().GetVelocity();
    scene.mgr.Clear();

    // A mouse movement of 3500 to the right at look sensitivity 0 turns the view, and with it
    // the player, one radian clockwise.
    const float heading = scene.player->GetHeading();
    scene.input->MoveMouse(3500, 0);
    scene.Frame();
    run.lookTurn = std::remainder(scene.player->GetHeading() - heading, 2.0f * 3.14159265f);

    // A landing rumbles the player's own motors (through the engine's input host) for 0.1 s.
    EXPECT_TRUE(scene.player->SetTraitText("Jump.Landing Rumble.Light Value", "0.25"));
    EXPECT_TRUE(scene.player->SetTraitText("Jump.Landing Rumble.Heavy Value", "0.5"));
    scene.player->Land(false);
    const XControllerState& pad = *scene.player->GetControllerState();
    run.landingMotors[0] = pad.leftMotor;
    run.landingMotors[1] = pad.rightMotor;
    for (int frame = 0; frame < 4; ++frame)
        scene.Frame();
    run.motorsLater[0] = pad.leftMotor;
    run.motorsLater[1] = pad.rightMotor;

    // E bound to the hologram action (as the controls screen binds it): its press and release
    // deploy through the player's emitter.
    scene.controls->SetBinding(kSlotHologram, kKeyE);
    scene.player->SetHasHologramEmitter(true);
    EXPECT_TRUE(scene.player->RaiseHologramLevel(1));
    XPlacedObjectMesh preview;
    scene.host.hologramPreview = &preview;
    scene.input->PressKey(kKeyE);
    scene.Frame();
    scene.input->ReleaseKey(kKeyE);
    scene.Frame();
    run.hologramsDeployed = scene.host.hologramsDeployed.size();
    scene.host.hologramPreview = nullptr;

    // Off the quay: on the frame the player is below -15 it dies; just above, it stands.
    scene.player->SetState(STATE_IDLE, true);
    scene.player->SetPosition(Vec3(0.0f, -30.0f, -14.99f), false);
    scene.Frame();
    run.stoodAboveEdge = !scene.player->IsDead();
    scene.player->SetPosition(Vec3(0.0f, -30.0f, -15.5f), false);
    scene.Frame();
    run.fellToDeath = scene.player->IsDead();
    run.frameHash = scene.frameHash;
    return run;
}

TEST(SamplePlayer, AClickFiresOneBoltThatHitsTheGuardAndTwoRunsAgree)
{
    const PlayerRun first = Play(0x5EED);
    EXPECT_TRUE(first.firstPerson);
    EXPECT_EQ(first.launchFrame, kClickFrame) << "the bolt leaves on the frame of the click";
    EXPECT_EQ(first.shotsAfterHold, 1) << "holding the button fires no second bolt";
    // Launched at the frame's time, the bolt moves from the next frame on at 10 units a second:
    // the face 9.5 units away is crossed by the segment of its 29th frame of flight.
    EXPECT_EQ(first.hitFrame, kClickFrame + 29);
    EXPECT_NEAR(first.healthLost, 12.0f, 1e-3f);
    EXPECT_EQ(first.scopedAmmo, "Bullet Rounds");
    // The zoom starts on the first frame at least 0.15 s after the press's: 5 frames on.
    EXPECT_EQ(first.zoomFrame, 5);
    EXPECT_NEAR(first.chargeDrain, 15.0f, 0.5f);
    EXPECT_NEAR(first.drainAfterGrowth, 0.0f, 1e-4f);
    EXPECT_EQ(first.rocketsAfterRelease, 1);
    // Fully charged, the rocket flies at 0.15 of its definition's speed.
    EXPECT_NEAR(first.rocketSpeedFraction, 0.15f, 1e-4f);
    EXPECT_NEAR(first.lookTurn, -1.0f, 1e-4f);
    EXPECT_EQ(first.hologramsDeployed, 1u);
    EXPECT_EQ(first.landingMotors[0], uint16_t(0.5f * 65535.0f));
    EXPECT_EQ(first.landingMotors[1], uint16_t(0.25f * 65535.0f));
    EXPECT_EQ(first.motorsLater[0], 0);
    EXPECT_EQ(first.motorsLater[1], 0);
    EXPECT_TRUE(first.stoodAboveEdge);
    EXPECT_TRUE(first.fellToDeath);
    const PlayerRun second = Play(0x5EED);
    EXPECT_EQ(second.launchFrame, first.launchFrame);
    EXPECT_EQ(second.hitFrame, first.hitFrame);
    EXPECT_EQ(second.frameHash, first.frameHash);
}

// The player's scripted gunfire at the dock's first crate, then at the barrel: a click every
// third of a second with the view on the target; the crate's first rule runs once when a hit
// takes its health to 50 or below, the hit that takes it to 0 hides it, and the burst barrel
// splashes the second crate.
TEST(SamplePlayer, GunfireBreaksTheFirstCrateThenBurstsTheBarrel)
{
    FastRandom::s_state = 0x5EED;
    // The splash finds its victims by handle, as in the engine.
    XObjectRegistry::Scope registry;
    PlayerScene scene;
    XAreaBase* dock = scene.world.Scene().GetCurrentArea();
    ASSERT_NE(dock, nullptr);
    auto* crate = XCast<XPlacedObjectMesh>(dock->FindObject("Crate1", 0, TypeId::XPlacedObjectMesh));
    ASSERT_NE(crate, nullptr);
    ASSERT_FALSE(crate->GetDestructibles().IsEmpty());
    const XDestructible& wood = *crate->GetDestructibles().GetHead()->value;
    const XDestructibleRule* cracked = wood.GetRules().GetHead()->value.Get();
    XCameraGlobal* camera = scene.cameras.GetGlobalCamera();
    camera->SetEyeAndLookAt(kEye, crate->GetWorldMatrix().GetTranslation() + Vec3(0.0f, 0.0f, 0.5f));
    camera->ResetHeading();
    const float bolt = 12.0f;
    int crackedAfter = -1;
    int hits = 0;
    float last = wood.GetHealth();
    for (int frame = 0; frame < 600 && crate->IsVisible(); ++frame) {
        if (frame % 10 == 0)
            scene.input->PressMouseButton(0);
        else if (frame % 10 == 1)
            scene.input->ReleaseMouseButton(0);
        scene.Frame();
        if (wood.GetHealth() < last) {
            ++hits;
            EXPECT_NEAR(last - wood.GetHealth(), bolt, 1e-3f) << "hit " << hits;
            last = wood.GetHealth();
            if (crackedAfter < 0 && cracked->IsSpent())
                crackedAfter = hits;
        }
    }
    // 100 health: the fifth bolt leaves 40, the ninth none.
    EXPECT_EQ(crackedAfter, 5);
    EXPECT_EQ(hits, 9);
    EXPECT_FALSE(crate->IsVisible());
    EXPECT_TRUE(wood.IsDestroyed());

    // Then the barrel: two bolts burst it, and its splash takes (1 - d / range) x damage from
    // the crate beside it.
    auto* barrel = XCast<XPlacedObjectMesh>(dock->FindObject("Barrel", 0, TypeId::XPlacedObjectMesh));
    auto* neighbour = XCast<XPlacedObjectMesh>(dock->FindObject("Crate2", 0, TypeId::XPlacedObjectMesh));
    ASSERT_NE(barrel, nullptr);
    ASSERT_NE(neighbour, nullptr);
    const XDestructible& drum = *barrel->GetDestructibles().GetHead()->value;
    for (int frame = 0; frame < 120; ++frame)   // the crate's gibs come to rest first
        scene.Frame();
    const XDestructible& other = *neighbour->GetDestructibles().GetHead()->value;
    camera->SetEyeAndLookAt(kEye, barrel->GetWorldMatrix().GetTranslation() + Vec3(0.0f, 0.0f, 0.5f));
    camera->ResetHeading();
    for (int frame = 0; frame < 600 && !drum.IsDestroyed(); ++frame) {
        if (frame % 10 == 0)
            scene.input->PressMouseButton(0);
        else if (frame % 10 == 1)
            scene.input->ReleaseMouseButton(0);
        scene.Frame();
    }
    EXPECT_TRUE(drum.IsDestroyed());
    EXPECT_TRUE(drum.GetRules().GetHead()->value->IsSpent()) << "the burst ran";
    const float d = (barrel->GetPosition() - neighbour->GetPosition()).Length();
    EXPECT_NEAR(other.GetHealth(), 100.0f - (1.0f - d / 5.0f) * 40.0f, 1e-3f);
    scene.mgr.Clear();
}

} // namespace

// The scene's gamepad control sets come from its text: the default first, each action bound,
// and a controller state loads the default's bindings.
TEST(SamplePlayerControls, TheScenesControlSetsBindTheGamepad)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    std::vector<const XControlSet*> sets;
    for (auto* node = world.Scene().GetControlSets().GetHead(); node; node = node->next)
        sets.push_back(XCast<XControlSet>(node->value.Get()));
    ASSERT_EQ(sets.size(), 2u);
    ASSERT_NE(sets[0], nullptr);
    ASSERT_NE(sets[1], nullptr);
    EXPECT_STREQ(sets[0]->GetName(), "Default");
    EXPECT_STREQ(sets[1]->GetName(), "Shoulders");
    const int defaults[kActionCount] = {
        XGAMEPAD_CONTROL_A,           XGAMEPAD_CONTROL_RIGHT_THUMB,  XGAMEPAD_CONTROL_RIGHT_TRIGGER,
        XGAMEPAD_CONTROL_LEFT_TRIGGER, XGAMEPAD_CONTROL_LEFT_SHOULDER, XGAMEPAD_CONTROL_DPAD_LEFT,
        XGAMEPAD_CONTROL_DPAD_RIGHT,  XGAMEPAD_CONTROL_DPAD_UP,      XGAMEPAD_CONTROL_X,
        XGAMEPAD_CONTROL_B,           XGAMEPAD_CONTROL_LEFT_THUMB,   XGAMEPAD_CONTROL_A,
        XGAMEPAD_CONTROL_Y,
    };
    XControllerState state;
    state.LoadControlSet(*sets[0]);
    for (int action = 0; action < kActionCount; ++action) {
        EXPECT_EQ(sets[0]->GetControl(action), defaults[action]) << GetActionName(action);
        EXPECT_EQ(state.GetActionControl(action), defaults[action]) << GetActionName(action);
    }
    EXPECT_EQ(sets[1]->GetControl(2), XGAMEPAD_CONTROL_RIGHT_SHOULDER);
    EXPECT_EQ(sets[1]->GetControl(4), XGAMEPAD_CONTROL_LEFT_TRIGGER);
}
