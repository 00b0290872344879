// The local player jumps on the sample game's dock, headless with fixed steps of 1/30 s: with
// the fighter figure and its character controller on the quay, the jump control opens the wings
// and the player flies straight up from standstill, comes down on the ground it left, and the
// landing rumble reaches the headless input layer's record for the player's controller. The
// keyboard's Space and the gamepad's A (the scene's default control set) both jump; the rumble
// goes out in gamepad mode only.

#include "SampleWorld.h"

#include "app/XEngineCameraHost.h"
#include "app/XEngineInputHost.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectRegistry.h"
#include "platform/input/InputSystemHeadless.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Beside the scene's own player, who stands at (0, -20) with its capsule.
const Vec3 kStart(4.0f, -20.0f, 0.5f);
constexpr uint32_t kPad = 0x7A01;
constexpr int kKeySpace = 57;

TEST(SamplePlayerJump, SpaceAndTheJumpButtonJumpStraightUpAndLandOnTheQuay)
{
    XObjectRegistry::Scope registry;
    NullActorHost host;
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    g_pEngineClocks->m_fRealTime = 100.0f;
    g_pEngineClocks->m_fFrameStep = 1.0f / 30.0f;

    XParty party;
    XParty* savedParty = g_pParty;
    g_pParty = &party;
    XCameraMgr* savedCameras = g_pCameraMgr;
    XEngineCameraHost cameraHost;
    XCameraMgr cameras;
    cameras.SetHost(&cameraHost);
    g_pCameraMgr = &cameras;
    cameras.Initialize();
    auto* layer = new input::InputSystemHeadless();
    // The player's controller: its rumble goes out in gamepad mode.
    layer->AttachController(kPad);
    XControlMgrWin32* savedControls = g_pControlMgr;
    XControlMgrWin32* controls = XControlMgrWin32::Create(TAutoPtr<input::InputSystem>(layer));
    g_pControlMgr = controls;
    XEngineInputHost inputHost;
    controls->SetHost(&inputHost);
    layer->GainFocus();

    auto* player = new XPlayerUser(true);
    player->SetName("Player");
    EXPECT_TRUE(player->SetTraitText("Model.Name", "fighter"));
    EXPECT_TRUE(player->SetTraitText("Physics.Create CharController", "true"));
    // The figure has no collidable of its own to size the controller by.
    EXPECT_TRUE(player->SetTraitText("Physics.CharController.Radius", "0.35"));
    EXPECT_TRUE(player->SetTraitText("Physics.CharController.Height", "1.1"));
    EXPECT_TRUE(player->SetTraitText("Physics.CharController.VertOffset", "0.9"));
    EXPECT_TRUE(player->SetTraitText("Jump.Landing Rumble.Light Value", "0.25"));
    EXPECT_TRUE(player->SetTraitText("Jump.Landing Rumble.Heavy Value", "0.5"));
    // The pad's actions are the scene's default control set: A jumps.
    XControllerState* pad = controls->GetControllerState(0);
    pad->LoadControlSet(0, inputHost);
    EXPECT_EQ(pad->GetActionControl(XPlayerUser::ACTION_JUMP), XGAMEPAD_CONTROL_A);
    player->SetControllerState(pad);
    player->SetPosition(kStart, false);
    party.AddMember(player);
    player->Activate();
    player->AttachCamera(cameras.GetGlobalCamera());
    EXPECT_TRUE(player->HasSkeleton());
    EXPECT_NE(player->GetCharController(), nullptr);

    auto frame = [&] {
        controls->Update();
        world.Step(1);
        host.gameTime = g_pEngineClocks->m_fGameTime;
        player->DoUpdate();
        player->DoPostUpdate();
    };
    for (int i = 0; i < 30; ++i)
        frame();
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
        frame();
        release();
        for (int i = 0; i < 120 && !f.landed; ++i) {
            frame();
            f.opened = f.opened || player->AreWingsOpen();
            f.highest = std::max(f.highest, player->GetPosition().z);
            f.drift = std::max(f.drift, std::hypot(player->GetPosition().x - ground.x, player->GetPosition().y - ground.y));
            f.landed = f.opened && (player->IsLanding() || !player->AreWingsOpen());
        }
        // The rumble goes out at the next poll.
        for (int i = 0; i < 30 && !f.closed; ++i) {
            frame();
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

    player->AttachCamera(nullptr);
    player->Deactivate();
    party.RemovePlayer(player);   // deletes it
    g_pControlMgr = savedControls;
    controls->SetHost(nullptr);
    delete controls;
    g_pCameraMgr = savedCameras;
    g_pParty = savedParty;
}

}  // namespace
