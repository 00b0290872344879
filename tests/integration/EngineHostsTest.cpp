// The engine's hosts carry each call to the real object it names, in the program itself: the
// sample game runs headless on its loose tree with 1/30 s steps and a seed, enters the Dock
// through the game manager's level start, and between two of its frames (under the engine
// lock) each row calls one host operation the way its layer does and reads the effect on the
// object it reaches: the null sound output, the main HUD, the game clock, the area, the local
// player, the profile block, the cameras, the control manager, the scene and the sound
// listener. Each row starts from the same settled level (Settle) and sets up what it looks at
// itself; a row whose level is not there (no engine, main HUD or local player) reports why.

#include "integration/SampleRun.h"

#include "app/CPCApp.h"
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
#include "fx/XParticleEmitter.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XGun.h"
#include "game/actors/XPlayerUser.h"
#include "game/flow/XGameFlowHost.h"
#include "game/flow/XGameHudLink.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/flow/XSinglePlayerDataMgr.h"
#include "game/items/XDestructibleActionHost.h"
#include "game/items/XInventory.h"
#include "game/items/XItemAmmo.h"
#include "hud/XInterfaceHost.h"
#include "hud/XInterfaceMgr.h"
#include "input/XControlMgrWin32.h"
#include "hud/XMainHudCalls.h"
#include "menus/XMainHud.h"
#include "menus/XMenuScreen.h"
#include "objects/XTypeIds.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/AudioOutputNull.h"
#include "platform/app/ProcessSignals.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"
#include "script/XScriptSystem.h"

#include <gtest/gtest.h>

#include <chrono>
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
    // One lock scope covers both the test of the engine pointer and the read through it, so no
    // frame runs between the two.
    XEngineLockScope lock;
    return g_pEngine ? g_pEngine->GetClocks().m_nTickCount : -1;
}

// Lets the program run 'frames' more frames; false when it stopped first.
bool RunFrames(int frames)
{
    // The wait counts engine ticks, not time: from tick 100 with 10 frames it returns once tick
    // 110 is seen. The program does not stop there, so this is a lower bound and more frames may
    // pass. The caller must not hold the engine lock, or no frame could run and the wait would
    // last its full 60 seconds. An engine that is already gone reads as -1 and ends the wait at
    // once.
    const int start = TickCount();
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        const int now = TickCount();
        if (now < 0)
            return false;
        if (now >= start + frames)
            return true;
        // The sleep is outside the lock that TickCount takes and releases, which leaves the game
        // thread free to run its next frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Local() is dereferenced without a test, so this may be used only after MissingLevel has returned
// "" for the running level.
XPlayerUser& Player() { return *XPlayerUser::Local(); }

audio::AudioOutputNull* NullOutput()
{
    // Both casts give null when the program runs with another sound system or output, and a system
    // without an engine gives null too. The game sound itself must exist, which MissingLevel
    // checks.
    auto* system = dynamic_cast<XSoundSystemXact*>(g_pGameSound->GetSoundMgr()->GetSystem());
    return system && system->GetEngine() ? dynamic_cast<audio::AudioOutputNull*>(&system->GetEngine()->Output())
                                         : nullptr;
}

XPlacedObjectMesh* Crate()
{
    // The crate is looked up again at each call instead of being kept, so no row holds a pointer
    // across frames. Null means no current area, or no object of that name and kind in it.
    XArea* area = g_pScene->GetCurrentArea();
    return area ? XCast<XPlacedObjectMesh>(area->FindObject("Crate1", WALK_SUB_MANAGERS, TypeId::XPlacedObjectMesh))
                : nullptr;
}

std::string Describe(const char* what, double seen) { return std::string(what) + " " + std::to_string(seen); }

// "" when 'play' (run under the engine's lock) starts a voice within two frames.
template <class Play>
std::string VoiceStartedBy(Play play)
{
    // The count is taken and the sound played in one lock scope, so no frame can add a voice
    // between them. The lock is then released, because the voice starts only as frames run. The
    // level may start voices of its own in those two frames, so the check asks for at least one
    // and not exactly one.
    int before = 0;
    {
        XEngineLockScope lock;
        audio::AudioOutputNull* output = NullOutput();
        if (!output)
            return std::string("no null output");
        before = output->StartCount();
        play();
    }
    RunFrames(2);
    XEngineLockScope lock;
    const int started = NullOutput()->StartCount() - before;
    return started >= 1 ? std::string() : Describe("voices started:", started);
}

// What a row needs of the running level, or "" when it is all there. Under the engine lock.
std::string MissingLevel()
{
    // The managers come first because the later tests go through them. The accessors used by the
    // rows, such as Player and Crate, dereference these pointers without a test, so this has to
    // pass under the same lock before they are called.
    if (!g_pEngine || !g_pGameMgr || !g_pScene || !g_pCameraMgr || !g_pControlMgr || !g_pGameSound || !g_pActorHost ||
        !g_pScriptSystem)
        return "the engine or one of its managers is gone";
    if (!MainHud())
        return "no main HUD";
    if (!XPlayerUser::Local())
        return "no local player";
    if (!g_pScene->GetCurrentArea())
        return "no current area";
    return std::string();
}

// The level as every row finds it: the clock and the power-ups running free, no power-up held
// or shown, the main HUD shown and not holding the view, no results, no cinema, the time scale
// 1 and the player camera current. Under the engine lock.
void Settle()
{
    // Settle resets only what the rows switch on and off. Experience, scores, hit counts and
    // progress carry over from one row to the next, which is why those rows compare a value before
    // and after their call instead of expecting a fixed total.
    g_pActorHost->PauseGameTimer(false);
    Player().ClearTimedEffects();
    for (int type = 0; type < XHumanoid::kPowerupTypes; ++type)
        MainHud()->RemovePowerup(type, true);
    MainHud()->SetResultsFlag(false);
    MainHud()->HoldView(false);
    MainHud()->SetAimedObject(nullptr);
    g_pEngine->m_fTimeScale = 1.0f;
    // The player camera is made current first, so that cinema mode is ended on that camera and not
    // on whichever one the last row or the level left current.
    g_pCameraMgr->UseGlobalCamera();
    if (XCamera* camera = g_pCameraMgr->GetCurrentCamera())
        camera->EndCinemaMode();
}

// One row: what it calls and how, and the check of its effect, which returns "" when the effect
// was seen and what was seen otherwise. A check takes the engine lock itself, so that it can let
// frames run between its call and its reading.
struct Row {
    // The operation and the call serve only as text for the failure message; nothing is looked up
    // by them.
    const char* operation;
    const char* call;
    // The check must be entered without the engine lock held, since many rows release their own
    // lock to let frames run. An empty string is the only success; any other text is printed as
    // the reason.
    std::function<std::string()> check;
};

const std::vector<Row>& Rows()
{
    // The table is built once and keeps its order, because the test matches outcome i with row i.
    // A new row can go anywhere, as long as it starts from the state Settle gives and puts back
    // whatever Settle does not reset.
    static const std::vector<Row> rows = {
        {"PlayInterfaceCue", "the actors' host, with the UI bank's \"Click\"", [] {
             return VoiceStartedBy([] { g_pActorHost->PlayInterfaceCue(g_pGameSound->GetCueIndex(SOUND_BANK_UI, "Click")); });
         }},
        {"ShowHudPowerup", "the actors' host, for the Damage power-up the player holds at level 1", [] {
             XEngineLockScope lock;
             Player().ApplyPowerUp(POWERUP_TYPE_DAMAGE, 1, 10.0f);
             g_pActorHost->ShowHudPowerup(POWERUP_TYPE_DAMAGE);
             // The slot is matched by the address of the inventory's level entry, so a slot
             // showing another power-up or another level does not count. The test of level itself
             // keeps a missing entry from matching a slot that holds null.
             const XItemPowerupLevel* level = g_pInventory->GetPowerupLevel(POWERUP_TYPE_DAMAGE, 1);
             for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                 if (MainHud()->IsSlotUsed(slot) && MainHud()->GetSlotLevel(slot) == level && level)
                     return std::string();
             return std::string("no slot of the main HUD shows it");
         }},
        {"ShowHudPowerupSlot", "the actors' host hides every slot, as clearing the timed effects does", [] {
             XEngineLockScope lock;
             Player().ApplyPowerUp(POWERUP_TYPE_DAMAGE, 1, 10.0f);
             g_pActorHost->ShowHudPowerup(POWERUP_TYPE_DAMAGE);
             // The slot has to be seen in use first; otherwise hiding would appear to work on a
             // HUD that never showed anything.
             bool shown = false;
             for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                 shown = shown || MainHud()->IsSlotUsed(slot);
             if (!shown)
                 return std::string("no slot was shown to hide");
             for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                 g_pActorHost->ShowHudPowerupSlot(slot, false);
             for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                 if (MainHud()->IsSlotUsed(slot))
                     return Describe("still used: slot", slot);
             return std::string();
         }},
        {"RemoveHudPowerup", "the local player's own update, once a power-up's time has run out", [] {
             const XItemPowerupLevel* level = nullptr;
             // The lambda captures level by reference, so it compares with the entry found later
             // under the lock and not with the null it starts from.
             auto shown = [&level] {
                 for (int slot = 0; slot < XMainHud::kPowerupSlots; ++slot)
                     if (MainHud()->IsSlotUsed(slot) && MainHud()->GetSlotLevel(slot) == level)
                         return true;
                 return false;
             };
             {
                 XEngineLockScope lock;
                 // The power-up lasts 0.5 s. At 1/30 s a frame, 10 frames are about 0.33 s, when
                 // the slot must still be shown, and 15 more make about 0.83 s, when it must be
                 // gone. The row itself never removes it: the player's update has to.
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
             // The slot and the player's own level are separate records, so both must be cleared
             // once the time has run out.
             return Player().GetPowerupLevel(POWERUP_TYPE_DAMAGE) == 0 ? std::string() : std::string("level kept");
         }},
        {"ShowHudDamage", "the local player's damage entry, hit twice at once by a raw 10", [] {
             XEngineLockScope lock;
             auto* flash = XCast<XParticleEmitter>(MainHud()->FindObject("HUD_Damage_Flash", WALK_SUB_MANAGERS, TypeId::XParticleEmitter));
             auto* blots = XCast<XParticleEmitter>(MainHud()->FindObject("HUD_Damage", WALK_SUB_MANAGERS, TypeId::XParticleEmitter));
             if (!flash || !blots)
                 return std::string("the main HUD has no damage emitters");
             // The flash count is read as a difference, because earlier damage in the level may
             // already have raised it. Two hits in the same lock scope fall at the same game time,
             // so the second lands inside the repeat time and the count grows by 1.
             const int before = MainHud()->GetDamageFlashCount();
             const float health = Player().GetHealth();
             Player().TakeDamage(nullptr, nullptr, 10.0f);
             Player().TakeDamage(nullptr, nullptr, 10.0f);   // within the repeat time: no second flash
             // The health is put back so that the following rows do not run with a wounded player.
             Player().SetHealth(health);
             const int flashes = MainHud()->GetDamageFlashCount() - before;
             if (flashes != 1)
                 return Describe("damage flashes:", flashes);
             return flash->IsVisible() && flash->IsEmitting() && blots->IsVisible() && blots->IsEmitting()
                        ? std::string()
                        : std::string("an emitter did not start");
         }},
        {"PauseGameTimer", "the actors' host pauses, as a player without control does, then resumes", [] {
             float before = 0.0f;
             {
                 XEngineLockScope lock;
                 // The clock is read in the same lock scope as the pause, so no frame can advance
                 // it in between and the later comparison can be exact.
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
             // A paused clock must not move at all, hence the comparison without tolerance. After
             // the resume 10 frames are worth about 0.33 s, and the check asks for more than 0.2 s
             // to leave some slack.
             if (held != before)
                 return Describe("the paused clock moved by", held - before);
             return resumed > held + 0.2f ? std::string() : Describe("the resumed clock moved by", resumed - held);
         }},
        {"HoldGameTimer", "the actors' host holds the clock 2 s, as a Time pickup does", [] {
             float before = 0.0f;
             {
                 XEngineLockScope lock;
                 // Three readings follow the hold of 2 s: at once, after 15 frames (0.5 s, still
                 // held) and after 60 more (2.5 s in all, past its end). The results are judged
                 // only after the last one, so the hold has run out before the next row starts,
                 // even when this one fails.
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
             // The expected times are the 240 s multiplied by 1.5, 1.25 and 1 for difficulties 0,
             // 1 and 2, which gives 360, 300 and 240.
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
             // The points must be above zero, or an area without a reward would pass with nothing
             // awarded.
             return points > 0.0f && gained == points ? std::string() : Describe("experience gained:", gained);
         }},
        {"AwardAreaExperience", "the game manager's flow host, the current area's reward through the player", [] {
             XEngineLockScope lock;
             const float before = Player().GetExperience();
             // The caller passes no amount here, so the gain is compared with the current area's
             // own points, read before the call.
             const float points = g_pScene->GetCurrentArea()->GetExperiencePoints();
             g_pGameMgr->GetFlowHost()->AwardAreaExperience();
             const float gained = Player().GetExperience() - before;
             return points > 0.0f && gained == points ? std::string() : Describe("experience gained:", gained);
         }},
        {"AddLocalPlayerScore", "the interface's host, 25 points in category 9, as AddToScore does", [] {
             XEngineLockScope lock;
             const int before = Player().GetStats().scores[9];
             g_pInterfaceMgr->GetHost()->AddLocalPlayerScore(25, 9);
             // Only the difference is checked, as the level or an earlier row may already have
             // scored in this category.
             const int added = Player().GetStats().scores[9] - before;
             return added == 25 ? std::string() : Describe("points added:", added);
         }},
        {"ResetPlayerForRetry", "the menus' host, after the player gained 40 points in the attempt", [] {
             XEngineLockScope lock;
             Player().AddXP(40.0f);
             g_pEngine->GetMenuHost().ResetPlayerForRetry();
             // The attempt's 40 points must be gone entirely, which leaves the experience equal to
             // the value kept from the spawn. Experience earned before that point is not touched,
             // so the check is on the difference and not on zero experience.
             const float back = Player().GetExperience() - Player().GetSpawnExperience();
             return back == 0.0f ? std::string() : Describe("experience above the level start:", back);
         }},
        {"ResetProgress", "the menus' host, once the profile's record holds a completed Dock", [] {
             XEngineLockScope lock;
             XEngineMenuHost& menus = g_pEngine->GetMenuHost();
             XSinglePlayerDataMgr& records = menus.GetProfile()->GetSinglePlayer();
             // The steps are in a fixed order: the area is marked completed on the player, writing
             // the record takes that in, and only then is the level's result stored. The buffer is
             // thrown away; it exists for the side effect of the write. The count must read 1
             // before the reset, so that there is something to clear.
             Player().SetAreaCompleted(0, true);
             XFileBuffer saved;
             records.Write(saved);   // the record takes the player's progress in
             records.StoreLevelResult(0);
             if (menus.CountLevelsWithProgress() != 1)
                 return Describe("levels with progress before:", menus.CountLevelsWithProgress());
             menus.ResetProgress();
             // Progress is held in two places, the profile's record and the live player, and the
             // reset has to clear both. If the player kept the completed area, the next write
             // would carry it back into the record.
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
             // The flag and the display state are read in the same lock scope as each call, so the
             // HUD must react inside the call itself and not in a later frame.
             g_pGameMgr->GetHudLink()->SetResultsFlag(true);
             const bool set = MainHud()->IsResultsFlagSet();
             // The main HUD goes down under the results and comes back without them.
             const bool down = !MainHud()->IsDisplayed();
             g_pGameMgr->GetHudLink()->SetResultsFlag(false);
             if (!set || MainHud()->IsResultsFlagSet())
                 return std::string("the main HUD's flag did not follow");
             if (!down)
                 return std::string("the main HUD stayed up under the results");
             return MainHud()->IsDisplayed() ? std::string() : std::string("the main HUD did not come back");
         }},
        {"RefreshPartyForArea", "the scene's host, with the player camera left far from the player", [] {
             XEngineLockScope lock;
             XCameraGlobal* camera = Player().GetPlayerCamera();
             // As the area change leaves it: the player camera current.
             g_pCameraMgr->UseGlobalCamera();
             if (!camera || g_pCameraMgr->GetCurrentCamera() != camera)
                 return std::string("the player camera is not current");
             // The camera is sent far away on purpose, so that a refresh which does nothing leaves
             // it well off the player and fails.
             camera->SetEyeAndLookAt(Vec3(500.0f, 500.0f, 50.0f), Vec3(510.0f, 500.0f, 50.0f));
             g_pScene->GetHost().RefreshPartyForArea();
             Vec3 at;
             camera->GetLookAtPoint(at);
             const float offset = (camera->GetView().center - Player().GetPosition()).Length();
             // In first person the eye sits at the player, so the expected distance is 0; in the
             // other modes it is the follow distance. The check allows 15 units either way.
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
                 // The hits are counted from the player's statistics, so the shot must name the
                 // player as its shooter. It starts 4 units from the crate's target point along y,
                 // and the three frames after the lock is released give the hit time to be
                 // registered.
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
        {"PlayMenuMoveSound", "the control manager's host, as a menu list's step does", [] {
             // The cue is not named here; the host chooses it, so the row can only tell that some
             // voice started.
             return VoiceStartedBy([] { g_pControlMgr->GetHost().PlayMenuMoveSound(); });
         }},
        {"GetMouseMultiplier", "the control manager's host, for each \"MouseMult\" index and one past the table", [] {
             XEngineLockScope lock;
             if (!g_pApp)
                 return std::string("no application");
             // The player's setting is saved and put back after the loop. A mismatch is noted in
             // seen instead of returned at once, so the setting is restored on failure too. Index
             // 4 is past the four-entry table and must give the neutral factor 1.
             const int kept = g_pApp->m_nMouseMult;
             const float expected[] = {0.5f, 1.0f, 5.0f, 10.0f, 1.0f};
             std::string seen;
             for (int index = 0; index < 5; ++index) {
                 g_pApp->m_nMouseMult = index;
                 const float factor = g_pControlMgr->GetHost().GetMouseMultiplier();
                 if (factor != expected[index])
                     seen = Describe("a factor of", factor) + " at index " + std::to_string(index);
             }
             g_pApp->m_nMouseMult = kept;
             return seen;
         }},
        {"ClearCinemaHud", "the player camera's cinema mode, entered and left, ending on its own", [] {
             {
                 XEngineLockScope lock;
                 XCamera* camera = g_pCameraMgr->GetCurrentCamera();
                 if (!camera || !MainHud()->IsDisplayed())
                     return std::string("no camera, or the main HUD is not shown");
                 // The HUD must be down before the lock is released, so entering cinema mode hides
                 // it inside the call. Leaving is different: it takes frames, and the HUD may
                 // return only when the ramp has ended.
                 camera->SetCinemaMode(true);
                 if (MainHud()->IsDisplayed())
                     return std::string("the main HUD stayed up in cinema mode");
             }
             RunFrames(15);
             {
                 XEngineLockScope lock;
                 g_pCameraMgr->GetCurrentCamera()->SetCinemaMode(false);
             }
             // The leaving ramp ("Cam.Wide Cinema.Time") ends cinema mode within a few frames.
             RunFrames(30);
             XEngineLockScope lock;
             if (g_pCameraMgr->GetCurrentCamera()->IsCinemaOn())
                 return std::string("cinema mode did not end");
             return MainHud()->IsDisplayed() ? std::string() : std::string("the main HUD stayed hidden after the cinematic");
         }},
        {"IsViewHeld", "the player camera's update while the main HUD holds the view, then lets go", [] {
             XEngineLockScope lock;
             XCameraHost& host = g_pCameraMgr->GetHost();
             MainHud()->HoldView(true);
             // The flag is sampled while set and the host asked again after it is cleared, so a
             // host that always answers true or always false fails.
             const bool held = host.IsViewHeld();
             MainHud()->HoldView(false);
             return held && !host.IsViewHeld() ? std::string() : std::string("the camera host does not follow the hold flag");
         }},
        {"GetAimTargetVelocity", "the camera host, with the main HUD aiming at the player, then at nothing", [] {
             XEngineLockScope lock;
             XCameraHost& host = g_pCameraMgr->GetHost();
             MainHud()->SetAimedObject(&Player());
             // The vector starts at 9, 9, 9, so a host that returns true without writing the
             // velocity is noticed. The aimed object is cleared before the result is judged, so a
             // failing row leaves nothing aimed at.
             Vec3 velocity(9.0f, 9.0f, 9.0f);
             const bool aimed = host.GetAimTargetVelocity(velocity);
             const float off = (velocity - Player().GetVelocity()).Length();
             MainHud()->SetAimedObject(nullptr);
             if (!aimed || off > 0.0f)
                 return Describe("the aimed object's velocity is off by", off);
             return host.GetAimTargetVelocity(velocity) ? std::string("a velocity without an aimed object") : std::string();
         }},
        {"RestartControlCameraTimer", "the camera script function SetPlayerCamera", [] {
             XEngineLockScope lock;
             g_pCameraMgr->GetHost().RestartControlCameraTimer();
             // The lockout is known only to the concrete control manager, hence the cast; another
             // kind of manager fails the row.
             auto* controls = dynamic_cast<XControlMgrWin32*>(g_pControlMgr);
             return controls && controls->IsLockoutRunning() ? std::string() : std::string("no input lockout runs");
         }},
        {"GetZoomLerpIn", "the timed zoom, with the scene's \"... Lerp In Pct\" and \"... Lerp Out Pct\" set", [] {
             XEngineLockScope lock;
             XCameraHost& host = g_pCameraMgr->GetHost();
             const float in = host.GetZoomLerpIn(), out = host.GetZoomLerpOut();
             if (in != g_pScene->GetZoomLerpIn() || out != g_pScene->GetZoomLerpOut())
                 return std::string("the host's ramps are not the scene's");
             // Agreement with the scene's present values could be chance, so both are changed and
             // read again through the same host, which must follow at once without a frame. The
             // old values are then written back as text before the result is judged.
             g_pScene->SetTraitText("Cam.First Person.Timed Zoom.Lerp In Pct", "0.4");
             g_pScene->SetTraitText("Cam.First Person.Timed Zoom.Lerp Out Pct", "0.7");
             const float newIn = host.GetZoomLerpIn(), newOut = host.GetZoomLerpOut();
             g_pScene->SetTraitText("Cam.First Person.Timed Zoom.Lerp In Pct", std::to_string(in).c_str());
             g_pScene->SetTraitText("Cam.First Person.Timed Zoom.Lerp Out Pct", std::to_string(out).c_str());
             return newIn == 0.4f && newOut == 0.7f ? std::string() : Describe("the ramps read", newIn) + " and " + std::to_string(newOut);
         }},
        {"GetLevelStatistics", "the menus' host, for the statistics screens", [] {
             XEngineLockScope lock;
             // The addresses are compared, not the contents: the screens must read the player's
             // live statistics and not a copy.
             return g_pEngine->GetMenuHost().GetLevelStatistics() == &Player().GetStats()
                        ? std::string()
                        : std::string("not the local player's statistics");
         }},
        {"FindObject", "the script system's host, for Crate1 by name and kind, and for a name nobody has", [] {
             XEngineLockScope lock;
             XScriptHost& host = g_pScriptSystem->Host();
             if (host.FindObject("Crate1", TypeId::XPlacedObjectMesh) != Crate())
                 return std::string("Crate1 was not found");
             // A name that nobody has must give null and not some nearest or default object.
             return host.FindObject("NoSuchObject", 0) ? std::string("a missing name found an object") : std::string();
         }},
        {"GetCurrentArea", "the script system's host, for an object of no area", [] {
             XEngineLockScope lock;
             return g_pScriptSystem->Host().GetCurrentArea() == g_pScene->GetCurrentArea() ? std::string()
                                                                                         : std::string("not the Dock");
         }},
        {"SetTimeScale", "the script function SetTimeScale, at half speed", [] {
             XEngineLockScope lock;
             g_pScriptSystem->Host().SetTimeScale(0.5f);
             // The scale is read before it is set back to 1, and all within one lock scope, so no
             // frame runs at half speed.
             const float scale = g_pEngine->m_fTimeScale;
             g_pScriptSystem->Host().SetTimeScale(1.0f);
             return scale == 0.5f ? std::string() : Describe("the engine's time scale is", scale);
         }},
        {"SetListener", "each frame's sound update", [] {
             // One frame has to pass after Settle, so that the listener has been placed from the
             // camera that is now current.
             RunFrames(1);
             XEngineLockScope lock;
             const XCamera* camera = g_pCameraMgr->GetCurrentCamera();
             auto* system = g_pGameSound->GetSoundMgr()->GetSystem();
             if (!camera)
                 return std::string("no current camera");
             const XSoundListener& listener = system->GetListener();
             const Vec3 eye = camera->GetEyePosition();
             const Vec3 front = camera->GetView().front;
             // The two distances are added, so the sum is near zero only if both position and
             // direction match. The eye must also be away from the origin, or a listener and
             // camera both left at their defaults would pass.
             const float off = (listener.m_position - eye).Length() + (listener.m_front - front).Length();
             return off < 1e-4f && eye.Length() > 0.0f ? std::string() : Describe("the listener stands off the camera by", off);
         }},
    };
    return rows;
}

TEST(EngineHosts, EachOperationReachesTheObjectItNames)
{
    // There is no frame limit, so the run lasts until the driver asks for the stop. Run keeps this
    // thread, and the driver works beside it, touching the engine only under its lock.
    SampleRun run(0, "0.0333333");
    run.environment.Set("QDV_SEED", "7");
    std::vector<std::string> outcomes;
    std::string notStarted;
    std::thread driver([&] {
        if (!run.WaitForTraceLine("lua: entered Dock", std::chrono::seconds(120)))
            notStarted = "the Dock was not entered";
        // Until the level's clock runs under the main HUD.
        for (int tries = 0; notStarted.empty() && tries < 600; ++tries) {
            {
                XEngineLockScope lock;
                // Entering the area is not enough: the clock rows need a level clock that already
                // runs. The loop looks once a frame, for at most 600 frames, about 20 s of game
                // time.
                if (MissingLevel().empty() && g_pGameMgr->IsLevelClockStarted())
                    break;
            }
            if (!RunFrames(1))
                notStarted = "the program stopped before the level's clock ran";
        }
        if (notStarted.empty())
            for (const Row& row : Rows()) {
                std::string missing;
                {
                    // The level is checked again before each row, since an earlier row or the game
                    // itself may have ended it. The lock is released before the check is called,
                    // so that the row can let frames run. A row that cannot run still adds an
                    // outcome, which keeps outcomes and rows in step.
                    XEngineLockScope lock;
                    missing = MissingLevel();
                    if (missing.empty())
                        Settle();
                }
                outcomes.push_back(missing.empty() ? row.check() : "not run: " + missing);
            }
        // A program still running is asked to stop; one that ended on its own has its exit code.
        if (TickCount() >= 0)
            app::RequestStop();
    });
    run.Run();
    // The driver writes outcomes and notStarted without a lock; reading them is sound only after
    // this join.
    driver.join();
    ASSERT_EQ(notStarted, "") << run.TraceText();
    EXPECT_EQ(run.exitCode, 0);
    // Equal sizes are asserted first, because the loop below uses the same index for both lists.
    ASSERT_EQ(outcomes.size(), Rows().size());
    for (size_t i = 0; i < outcomes.size(); ++i)
        EXPECT_EQ(outcomes[i], "") << Rows()[i].operation << " through " << Rows()[i].call;
    // The engine took its hosts back: a second engine in this process starts from the absent ones.
    EXPECT_EQ(g_pActorHost, nullptr);
    EXPECT_EQ(XDestructibleActionHost::Get(), nullptr);
    EXPECT_EQ(XMenuScreen::GetHost(), nullptr);
    EXPECT_EQ(XMainHudCalls::Installed(), nullptr);
}

}  // namespace
