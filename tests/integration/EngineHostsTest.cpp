// The engine's hosts carry each call to the real object it names, in the program itself: the
// sample game runs headless on its loose tree with 1/30 s steps and a seed, enters the Dock
// through the game manager's level start, and between two of its frames (under the engine
// lock) each row calls one host operation the way its layer does and reads the effect on the
// object it reaches: the null sound output, the main HUD, the game clock, the area, the local
// player, the profile block and the sound listener.

#include "integration/SampleRun.h"

#include "app/XEngineLock.h"
#include "app/XEngineWin32.h"
#include "audio/XGameSound.h"
#include "audio/XSoundMgr.h"
#include "audio/XSoundSystemXact.h"
#include "camera/XCamera.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "core/XFileBuffer.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XGun.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XGameHudLink.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSinglePlayerDataMgr.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "menus/XMainHud.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputNull.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The frame the engine ticked last; -1 once it is gone.
int TickCount()
{
    XEngineLockScope lock;
    return g_pEngine ? g_pEngine->GetClocks().m_nTickCount : -1;
}

// Lets the program run 'frames' more frames; false when it stopped first.
bool RunFrames(int frames)
{
    const int start = TickCount();
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        const int now = TickCount();
        if (now < 0)
            return false;
        if (now >= start + frames)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

XPlayerUser& Player() { return *XPlayerUser::Local(); }

audio::AudioOutputNull* NullOutput()
{
    auto* system = dynamic_cast<XSoundSystemXact*>(g_pGameSound->GetSoundMgr()->GetSystem());
    return system && system->GetEngine() ? dynamic_cast<audio::AudioOutputNull*>(&system->GetEngine()->Output())
                                         : nullptr;
}

XPlacedObjectMesh* Crate()
{
    XArea* area = g_pScene->GetCurrentArea();
    return area ? XCast<XPlacedObjectMesh>(area->FindObject("Crate1", WALK_SUB_MANAGERS, TypeId::XPlacedObjectMesh))
                : nullptr;
}

std::string Describe(const char* what, double seen) { return std::string(what) + " " + std::to_string(seen); }

// One row: what it calls and how, and the check of its effect, which returns "" when the effect
// was seen and what was seen otherwise. A check takes the engine lock itself, so that it can let
// frames run between its call and its reading.
struct Row {
    const char* operation;
    const char* call;
    std::function<std::string()> check;
};

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {"PlayInterfaceCue", "the actors' host, with the UI bank's \"Click\"", [] {
             int before = 0;
             {
                 XEngineLockScope lock;
                 audio::AudioOutputNull* output = NullOutput();
                 if (!output)
                     return std::string("no null output");
                 before = output->StartCount();
                 g_pActorHost->PlayInterfaceCue(g_pGameSound->GetCueIndex(SOUND_BANK_UI, "Click"));
             }
             RunFrames(2);
             XEngineLockScope lock;
             const int started = NullOutput()->StartCount() - before;
             return started >= 1 ? std::string() : Describe("voices started:", started);
         }},
        {"ShowHudPowerup", "the actors' host, for the Damage power-up the player holds at level 1", [] {
             XEngineLockScope lock;
             Player().ApplyPowerUp(POWERUP_TYPE_DAMAGE, 1, 10.0f);
             g_pActorHost->ShowHudPowerup(POWERUP_TYPE_DAMAGE);
             const XItemPowerupLevel* level = g_pInventory->GetPowerupLevel(POWERUP_TYPE_DAMAGE, 1);
             for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                 if (MainHud()->IsSlotUsed(slot) && MainHud()->GetSlotLevel(slot) == level && level)
                     return std::string();
             return std::string("no slot of the main HUD shows it");
         }},
        {"ShowHudPowerupSlot", "the actors' host hides every slot, as clearing the timed effects does", [] {
             XEngineLockScope lock;
             for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                 g_pActorHost->ShowHudPowerupSlot(slot, false);
             for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                 if (MainHud()->IsSlotUsed(slot))
                     return Describe("still used: slot", slot);
             return std::string();
         }},
        {"RemoveHudPowerup", "the local player's own update, once a power-up's time has run out", [] {
             const XItemPowerupLevel* level = nullptr;
             auto shown = [&level] {
                 for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                     if (MainHud()->IsSlotUsed(slot) && MainHud()->GetSlotLevel(slot) == level)
                         return true;
                 return false;
             };
             {
                 XEngineLockScope lock;
                 Player().ApplyPowerUp(POWERUP_TYPE_DAMAGE, 1, 0.5f);
                 g_pActorHost->ShowHudPowerup(POWERUP_TYPE_DAMAGE);
                 level = g_pInventory->GetPowerupLevel(POWERUP_TYPE_DAMAGE, 1);
                 if (!level || !shown())
                     return std::string("the Damage power-up was not shown");
             }
             RunFrames(10);
             {
                 XEngineLockScope lock;
                 if (!shown())
                     return std::string("gone before its time ran out");
             }
             RunFrames(15);
             XEngineLockScope lock;
             if (shown())
                 return std::string("its slot stayed after its time ran out");
             return Player().GetPowerupLevel(POWERUP_TYPE_DAMAGE) == 0 ? std::string() : std::string("level kept");
         }},
        {"PauseGameTimer", "the actors' host pauses, as a player without control does, then resumes", [] {
             float before = 0.0f;
             {
                 XEngineLockScope lock;
                 g_pActorHost->PauseGameTimer(true);
                 before = g_pGameMgr->GetGameTime();
             }
             RunFrames(10);
             float held = 0.0f;
             {
                 XEngineLockScope lock;
                 held = g_pGameMgr->GetGameTime();
                 g_pActorHost->PauseGameTimer(false);
             }
             RunFrames(10);
             XEngineLockScope lock;
             const float resumed = g_pGameMgr->GetGameTime();
             if (held != before)
                 return Describe("the paused clock moved by", held - before);
             return resumed > held + 0.2f ? std::string() : Describe("the resumed clock moved by", resumed - held);
         }},
        {"HoldGameTimer", "the actors' host holds the clock 2 s, as a Time pickup does", [] {
             float before = 0.0f;
             {
                 XEngineLockScope lock;
                 g_pActorHost->HoldGameTimer(2.0f);
                 before = g_pGameMgr->GetGameTime();
             }
             RunFrames(15);
             float held = 0.0f;
             bool freeze = false;
             {
                 XEngineLockScope lock;
                 held = g_pGameMgr->GetGameTime();
                 freeze = g_pActorHost->IsGamePauseTimerRunning();
             }
             // Past the two seconds the rules resume the clock.
             RunFrames(60);
             XEngineLockScope lock;
             const float after = g_pGameMgr->GetGameTime();
             if (!freeze)
                 return std::string("the pause timer does not run");
             if (held != before)
                 return Describe("the held clock moved by", held - before);
             if (g_pActorHost->IsGamePauseTimerRunning())
                 return std::string("the pause timer still runs after 2.5 s");
             return after > held ? std::string() : std::string("the clock did not run again");
         }},
        {"GetParTimeFactor", "the Dock's par time (240 s to complete) at each difficulty", [] {
             XEngineLockScope lock;
             const XArea* area = g_pScene->GetCurrentArea();
             const int expected[] = {360, 300, 240};
             for (int difficulty = 0; difficulty < 3; ++difficulty)
                 if (area->GetParTime(difficulty) != expected[difficulty])
                     return Describe("a par time of", area->GetParTime(difficulty)) + " at difficulty " +
                            std::to_string(difficulty);
             return std::string();
         }},
        {"AwardExperience", "the game manager's flow host, with the area's experience points", [] {
             XEngineLockScope lock;
             const float before = Player().GetExperience();
             const float points = g_pScene->GetCurrentArea()->GetExperiencePoints();
             g_pGameMgr->GetFlowHost()->AwardExperience(points);
             const float gained = Player().GetExperience() - before;
             return points > 0.0f && gained == points ? std::string() : Describe("experience gained:", gained);
         }},
        {"AddLocalPlayerScore", "the interface's host, 25 points in category 9, as AddToScore does", [] {
             XEngineLockScope lock;
             const int before = Player().GetStats().scores[9];
             g_pInterfaceMgr->GetHost()->AddLocalPlayerScore(25, 9);
             const int added = Player().GetStats().scores[9] - before;
             return added == 25 ? std::string() : Describe("points added:", added);
         }},
        {"ResetPlayerForRetry", "the menus' host, after the player gained 40 points in the attempt", [] {
             XEngineLockScope lock;
             Player().AddXP(40.0f);
             g_pEngine->GetMenuHost().ResetPlayerForRetry();
             const float back = Player().GetExperience() - Player().GetSpawnExperience();
             return back == 0.0f ? std::string() : Describe("experience above the level start:", back);
         }},
        {"ResetProgress", "the menus' host, once the profile's record holds a completed Dock", [] {
             XEngineLockScope lock;
             XEngineMenuHost& menus = g_pEngine->GetMenuHost();
             XSinglePlayerDataMgr& records = menus.GetProfile()->GetSinglePlayer();
             Player().SetAreaCompleted(0, true);
             XFileBuffer saved;
             records.Write(saved);   // the record takes the player's progress in
             records.StoreLevelResult(0);
             if (menus.CountLevelsWithProgress() != 1)
                 return Describe("levels with progress before:", menus.CountLevelsWithProgress());
             menus.ResetProgress();
             if (menus.CountLevelsWithProgress() != 0 || Player().IsAreaCompleted(0))
                 return Describe("levels with progress:", menus.CountLevelsWithProgress());
             if (records.GetLevelRecord(0).levelFlag != 0)
                 return std::string("the Dock's record is kept");
             return Player().GetExperience() == 0.0f && Player().GetStats().scores[9] == 0
                        ? std::string()
                        : Describe("experience left:", Player().GetExperience());
         }},
        {"SetResultsFlag", "the game manager's HUD link sets it, then clears it", [] {
             XEngineLockScope lock;
             g_pGameMgr->GetHudLink()->SetResultsFlag(true);
             const bool set = MainHud()->IsResultsFlagSet();
             g_pGameMgr->GetHudLink()->SetResultsFlag(false);
             return set && !MainHud()->IsResultsFlagSet() ? std::string() : std::string("the main HUD's flag did not follow");
         }},
        {"RefreshPartyForArea", "the scene's host, with the player camera left far from the player", [] {
             XEngineLockScope lock;
             XCameraGlobal* camera = Player().GetPlayerCamera();
             // As the area change leaves it: the player camera current.
             g_pCameraMgr->UseGlobalCamera();
             if (!camera || g_pCameraMgr->GetCurrentCamera() != camera)
                 return std::string("the player camera is not current");
             camera->SetEyeAndLookAt(Vec3(500.0f, 500.0f, 50.0f), Vec3(510.0f, 500.0f, 50.0f));
             g_pScene->GetHost().RefreshPartyForArea();
             Vec3 at;
             camera->GetLookAtPoint(at);
             const float offset = (camera->GetView().center - Player().GetPosition()).Length();
             const float expected = camera->GetMode() == XCameraGlobal::MODE_FIRST_PERSON ? 0.0f : camera->GetFollowDistance();
             return std::fabs(offset - expected) < 15.0f ? std::string() : Describe("the eye stays away from the player:", offset);
         }},
        {"OnHitTarget", "an instant shot of the player's gun fired at Crate1 from 4 units", [] {
             int before = 0;
             {
                 XEngineLockScope lock;
                 XPlacedObjectMesh* crate = Crate();
                 const XItemAmmo* rounds = g_pInventory->FindAmmo("Heavy Rounds");
                 if (!crate || !rounds)
                     return std::string("no crate or no Heavy Rounds");
                 before = Player().GetStats().shotsHit[1];
                 XAmmunition* shot = XGun::CreateAmmunition(*rounds, 0);
                 const Vec3 target = crate->GetTargetPoint();
                 shot->Launch(&Player(), target + Vec3(0.0f, -4.0f, 0.0f), target, nullptr, nullptr, 0.0f, false);
             }
             RunFrames(3);
             XEngineLockScope lock;
             const int hits = Player().GetStats().shotsHit[1] - before;
             return hits == 1 ? std::string() : Describe("hits counted:", hits);
         }},
        {"SetListener", "each frame's sound update", [] {
             RunFrames(1);
             XEngineLockScope lock;
             const XCamera* camera = g_pCameraMgr->GetCurrentCamera();
             auto* system = g_pGameSound->GetSoundMgr()->GetSystem();
             if (!camera)
                 return std::string("no current camera");
             const XSoundListener& listener = system->GetListener();
             const Vec3 eye = camera->GetEyePosition();
             const Vec3 front = camera->GetView().front;
             const float off = (listener.m_position - eye).Length() + (listener.m_front - front).Length();
             return off < 1e-4f && eye.Length() > 0.0f ? std::string() : Describe("the listener stands off the camera by", off);
         }},
    };
    return rows;
}

TEST(EngineHosts, EachOperationReachesTheObjectItNames)
{
    SampleRun run(0, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    std::vector<std::string> outcomes;
    bool reached = false;
    std::thread driver([&] {
        reached = run.WaitForTraceLine("lua: entered Dock", std::chrono::seconds(120));
        // Until the level's clock runs under the main HUD.
        for (int tries = 0; reached && tries < 600; ++tries) {
            {
                XEngineLockScope lock;
                if (g_pGameMgr && g_pGameMgr->IsLevelClockStarted() && MainHud() && XPlayerUser::Local())
                    break;
            }
            RunFrames(1);
        }
        if (reached)
            for (const Row& row : Rows())
                outcomes.push_back(row.check());
        std::raise(SIGTERM);
    });
    run.Run();
    driver.join();
    ASSERT_TRUE(reached) << "the Dock was not entered";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(outcomes.size(), Rows().size());
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i], "") << Rows()[i].operation << " through " << Rows()[i].call;
}

}  // namespace
