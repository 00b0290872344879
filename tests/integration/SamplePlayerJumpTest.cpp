// The local player jumps and falls on the sample game's dock, headless with fixed steps of
// 1/30 s: with the fighter figure and its character controller on the quay, the jump control
// opens the wings and the player flies straight up from standstill, comes down on the ground it
// left, and the landing rumble reaches the headless input layer's record for the player's
// controller. The keyboard's Space and the gamepad's A (the scene's default control set) both
// jump; the rumble goes out in gamepad mode only. Dropped from a height with no input, the
// player falls as the engine's gravity says, though its own turn and its root motion each move
// it through its controller every frame.

#include "SampleWorld.h"

#include "app/XEngineCameraHost.h"
#include "app/XEngineInputHost.h"
#include "core/XFile.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/items/XInventory.h"
#include "render/XAnimationUV.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XPlacedObjectMesh.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectRegistry.h"
#include "platform/input/InputSystemHeadless.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Beside the scene's own player, who stands at (0, -20) with its capsule.
const Vec3 kStart(4.0f, -20.0f, 0.5f);
constexpr uint32_t kPad = 0x7A01;
constexpr int kKeySpace = 57;

// The dock with the fighter figure as the local player at 'kStart', its controller, the headless
// input layer with the player's pad and the global camera on the player.
class SamplePlayerOnTheDock : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.loaded);
        ASSERT_TRUE(world.Enter("Dock"));
        g_pEngineClocks->m_fRealTime = 100.0f;
        g_pEngineClocks->m_fFrameStep = 1.0f / 30.0f;

        g_pParty = &party;
        cameras.SetHost(&cameraHost);
        g_pCameraMgr = &cameras;
        cameras.Initialize();
        layer = new input::InputSystemHeadless();
        // The player's controller: its rumble goes out in gamepad mode.
        layer->AttachController(kPad);
        controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer));
        g_pControlMgr = controls;
        controls->SetHost(&inputHost);
        layer->GainFocus();

        player = new XPlayerUser(true);
        player->SetName("Player");
        EXPECT_TRUE(player->SetTraitText("Model.Name", "fighter"));
        EXPECT_TRUE(player->SetTraitText("Physics.Create CharController", "true"));
        // The figure has no collidable of its own to size the controller by.
        EXPECT_TRUE(player->SetTraitText("Physics.CharController.Radius", "0.35"));
        EXPECT_TRUE(player->SetTraitText("Physics.CharController.Height", "1.1"));
        EXPECT_TRUE(player->SetTraitText("Physics.CharController.VertOffset", "0.9"));
        // As the scene's player: it walks by its clips' root motion.
        EXPECT_TRUE(player->SetTraitText("Animation.Object.Moveable", "true"));
        EXPECT_TRUE(player->SetTraitText("Jump.Landing Rumble.Light Value", "0.25"));
        EXPECT_TRUE(player->SetTraitText("Jump.Landing Rumble.Heavy Value", "0.5"));
        // The pad's actions are the scene's default control set: A jumps.
        pad = controls->GetControllerState(0);
        pad->LoadControlSet(0, inputHost);
        EXPECT_EQ(pad->GetActionControl(XPlayerUser::ACTION_JUMP), XGAMEPAD_CONTROL_A);
        player->SetControllerState(pad);
        player->SetPosition(kStart, false);
        // As after the scene's load: a moveable object returns to where it was loaded.
        player->PostLoad();
        party.AddMember(player);
        player->Activate();
        player->AttachCamera(cameras.GetGlobalCamera());
        EXPECT_TRUE(player->HasSkeleton());
        EXPECT_NE(player->GetCharController(), nullptr);
    }
    void TearDown() override
    {
        if (player) {
            player->AttachCamera(nullptr);
            player->Deactivate();
            party.RemovePlayer(player);   // deletes it
        }
        g_pControlMgr = savedControls;
        if (controls) {
            controls->SetHost(nullptr);
            delete controls;
        }
        g_pCameraMgr = savedCameras;
        g_pParty = savedParty;
    }
    void Frame()
    {
        controls->Update();
        world.Step(1);
        host.gameTime = g_pEngineClocks->m_fGameTime;
        player->DoUpdate();
        player->DoPostUpdate();
    }

    XObjectRegistry::Scope registry;
    NullActorHost host;
    SampleWorld world;
    XParty party;
    XParty* savedParty = g_pParty;
    XCameraMgr* savedCameras = g_pCameraMgr;
    XEngineCameraHost cameraHost;
    XCameraMgr cameras;
    XControlMgrWin32* savedControls = g_pControlMgr;
    XControlMgrWin32* controls = nullptr;
    input::InputSystemHeadless* layer = nullptr;   // owned by the control manager
    XEngineInputHost inputHost;
    XControllerState* pad = nullptr;
    XPlayerUser* player = nullptr;
};

TEST_F(SamplePlayerOnTheDock, SpaceAndTheJumpButtonJumpStraightUpAndLandOnTheQuay)
{
    for (int i = 0; i < 30; ++i)
        Frame();
    const Vec3 ground = player->GetPosition();
    EXPECT_FALSE(player->AreWingsOpen());

    // One jump: 'press' and 'release' work the control; the flight is followed until the
    // landing clip's end closes the wings.
    struct Flight {
        bool opened = false, landed = false, closed = false, rumbled = false;
        float highest = 0.0f, drift = 0.0f, endZ = 0.0f;
    };
    auto jump = [&](auto press, auto release) {
        Flight f;
        f.highest = ground.z;
        const size_t rumblesBefore = layer->GetRumbles().size();
        press();
        Frame();
        release();
        for (int i = 0; i < 120 && !f.landed; ++i) {
            Frame();
            f.opened = f.opened || player->AreWingsOpen();
            f.highest = std::max(f.highest, player->GetPosition().z);
            f.drift = std::max(f.drift, std::hypot(player->GetPosition().x - ground.x, player->GetPosition().y - ground.y));
            f.landed = f.opened && (player->IsLanding() || !player->AreWingsOpen());
        }
        // The rumble goes out at the next poll.
        for (int i = 0; i < 30 && !f.closed; ++i) {
            Frame();
            f.closed = !player->AreWingsOpen();
        }
        f.endZ = player->GetPosition().z;
        for (size_t i = rumblesBefore; i < layer->GetRumbles().size(); ++i) {
            const input::InputSystemHeadless::Rumble& r = layer->GetRumbles()[i];
            if (r.device == kPad && r.left == uint16_t(0.5f * 65535.0f) && r.right == uint16_t(0.25f * 65535.0f))
                f.rumbled = true;
        }
        return f;
    };
    auto expectFlight = [&](const Flight& f, const char* how) {
        EXPECT_TRUE(f.opened) << how << " opened the wings";
        EXPECT_GT(f.highest, ground.z + 0.5f) << how << ": it rose";
        EXPECT_LT(f.drift, 0.01f) << how << ": straight up from standstill";
        EXPECT_TRUE(f.landed) << how;
        EXPECT_TRUE(f.closed) << how << ": the landing ended";
        EXPECT_NEAR(f.endZ, ground.z, 0.05f) << how << ": back on the quay";
    };
    const Flight space = jump([&] { layer->PressKey(kKeySpace); }, [&] { layer->ReleaseKey(kKeySpace); });
    expectFlight(space, "Space");
    EXPECT_FALSE(space.rumbled) << "no rumble outside gamepad mode";

    EXPECT_TRUE(controls->HasGamepad());
    controls->SetGamepadActive(true);
    const uint16_t a = ControlButtonBit(XGAMEPAD_CONTROL_A);
    const Flight button = jump([&] { layer->PressPad(kPad, a); }, [&] { layer->ReleasePad(kPad, a); });
    expectFlight(button, "A");
    EXPECT_TRUE(button.rumbled) << "the landing rumble reached the layer";
}


// The sample's first-person gun carries the "Indicator" lamp over a row of three cells: dark
// until the "Wings" power-up of the sample's inventory, red on the ground with it, green in the
// air while the second jump it gives would be taken, red again once that jump is spent.
TEST_F(SamplePlayerOnTheDock, TheGunsLampShowsWhenTheWingsGiveAFurtherJump)
{
    XInventory inventory;
    XFile file;
    ASSERT_TRUE(file.Open(QDV_SAMPLE_DIR "/loose/media/PC/scene/Inventory.bin", true, false));
    ASSERT_TRUE(inventory.Load(file));
    XInventory* const savedInventory = std::exchange(g_pInventory, &inventory);
    auto* gun = XCast<XPlacedObjectMesh>(player->FindAttachment("Gun_first"));
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(gun->GetMeshObject(), nullptr);
    auto* lamp = XCast<XMesh>(gun->GetMeshObject()->FindSubMesh(XPlayerUser::kIndicatorPart, true));
    ASSERT_NE(lamp, nullptr);
    XAnimationUV* cells = lamp->GetUVAnimation();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->tilesU, 3u);
    const auto cell = [&] { return int(std::lround(cells->tileRect.u0 * 3.0f)); };
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(lamp->GetState(), 0);
    EXPECT_EQ(cell(), 0);

    ASSERT_TRUE(player->ApplyPowerUp(POWERUP_TYPE_WINGS, 1, 30.0f));
    Frame();
    EXPECT_EQ(lamp->GetState(), 1);
    EXPECT_EQ(cell(), 1);
    // Up from the quay, and at the top of the rise a second flap: the lamp goes green for the
    // jump the wings still hold, then red once it is taken.
    std::vector<int> shown;
    const auto note = [&] {
        if (shown.empty() || shown.back() != cell())
            shown.push_back(cell());
    };
    layer->PressKey(kKeySpace);
    Frame();
    layer->ReleaseKey(kKeySpace);
    for (int i = 0; i < 120 && player->GetReJumpCount() < 2; ++i) {
        Frame();
        note();
        if (player->GetIndicatorState() == 2 && i > 3) {
            layer->PressKey(kKeySpace);
            Frame();
            layer->ReleaseKey(kKeySpace);
            note();
        }
    }
    for (int i = 0; i < 150 && player->AreWingsOpen(); ++i)
        Frame();
    note();
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(lamp->GetState(), 1);
    g_pInventory = savedInventory;
}

// Dropped from ten units above the quay with no input: after n frames of step dt the player has
// fallen g dt^2 n(n+1)/2, the stepped form of 0.5 g t^2 with the engine's gravity, until it
// stands on the quay again.
TEST_F(SamplePlayerOnTheDock, DroppedFromAHeightItFallsAtTheEnginesGravity)
{
    for (int i = 0; i < 30; ++i)
        Frame();
    const float groundZ = player->GetPosition().z;
    // As the respawn places it: the controller is set two units above the point, no move made.
    Mat4 above = player->GetWorldMatrix();
    above.SetTranslation(Vec3(kStart.x, kStart.y, groundZ + 8.0f));
    player->SetTeleportPending(true);
    player->SetTransform(above, false);
    const float top = player->GetPosition().z;
    ASSERT_NEAR(top, groundZ + 10.0f, 1e-4f);
    const float dt = g_pEngineClocks->m_fFrameStep;
    const float g = XActorObject::kGravityZ;
    constexpr int kFrames = 12;
    for (int n = 1; n <= kFrames; ++n) {
        Frame();
        EXPECT_NEAR(player->GetPosition().z, top + g * dt * dt * float(n * (n + 1)) / 2.0f, 1e-3f) << "frame " << n;
    }
    EXPECT_NEAR(player->GetFallVelocity().z, g * dt * kFrames, 1e-3f);
    EXPECT_FALSE(player->AreWingsOpen());
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_NEAR(player->GetPosition().z, groundZ, 0.01f) << "back on the quay";
    EXPECT_FLOAT_EQ(player->GetFallVelocity().z, 0.0f);
}

}  // namespace
