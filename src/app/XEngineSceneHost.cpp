/*
 * Carries the scene's questions and requests up to the engine and the global managers, so the
 * scene itself needs none of them. Manager pointers are tested at the time of each call, because a
 * manager may be absent while the scene runs; a query then falls back to a neutral answer or to
 * the engine's own value. Little state is kept here: the camera adapter is refreshed whenever the
 * current camera is asked for, and the light camera lives from BeginLightCamera to EndLightCamera.
 * Those two calls must come in pairs around the pass they serve.
 */
#include "app/XEngineSceneHost.h"

#include "app/XEngineWin32.h"
#include "audio/XGameSound.h"
#include "camera/XCamera.h"
#include "camera/XCameraGlobal.h"
#include "camera/XCameraMgr.h"
#include "camera/XTrigger.h"
#include "core/XGlobalManagers.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"
#include "fx/XPostProcessMgr.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/enemies/XAI.h"
#include "game/flow/XGameMgrWin32.h"
#include "game/items/XHologramMgr.h"
#include "game/items/XInventory.h"
#include "game/items/XItemImpactEffect.h"
#include "game/items/XItemPickup.h"
#include "hud/XInterfaceMgr.h"
#include "menus/XMenuScreen.h"
#include "input/XControlMgrWin32.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectScript.h"
#include "physics/XCharacterControllerPhysX.h"
#include "render/XDecalMgr.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XGraphics.h"
#include "scene/XArea.h"
#include "scene/XAreaBase.h"
#include "scene/XScene.h"
#include "scene/XSceneWin32.h"
#include "scene/XSoundEmitter.h"
#include "script/XScriptSystem.h"

#include <cstring>

bool XEngineSceneHost::IsArchiveMode() const
{
    return m_engine.IsArchiveMode();
}

bool XEngineSceneHost::IsMediaError() const
{
    return m_engine.m_bMediaError;
}

bool XEngineSceneHost::IsLoadingScreenActive() const
{
    return g_pGraphics && g_pGraphics->IsLoadingScreenActive();
}

void XEngineSceneHost::SetWorldRunning(bool running)
{
    m_engine.m_bWorldRunning = running;
}

const char* XEngineSceneHost::GetAreaName() const
{
    // The pointer leads into the engine's own string, so it must not be kept across a call to
    // SetAreaName, which may replace the text.
    return m_engine.m_strAreaName.GetText();
}

void XEngineSceneHost::SetAreaName(const char* name)
{
    m_engine.m_strAreaName = name ? name : "";
}

void XEngineSceneHost::RestartAreaChangeTimer()
{
    // Without a game manager there is no timer to restart, so the request goes straight to the
    // engine and the area change is not lost.
    if (g_pGameMgr)
        g_pGameMgr->RestartAreaChangeTimer();
    else
        m_engine.RequestAreaChange();
}

void XEngineSceneHost::UpdateGameMgr()
{
    if (g_pGameMgr)
        g_pGameMgr->Update(m_engine.m_Clocks.m_fFrameStep);
}

void XEngineSceneHost::ReportException(int kind, const char* fileName)
{
    XEngine::ReportException(kind, fileName);
}

float XEngineSceneHost::GetGameTime() const
{
    // The game manager's clock has precedence over the engine's. The two need not agree, so times
    // taken before and after the manager appears should not be subtracted from each other.
    return g_pGameMgr ? g_pGameMgr->GetGameTime() : m_engine.m_Clocks.m_fGameTime;
}

float XEngineSceneHost::GetFrameTime() const
{
    return m_engine.m_Clocks.m_fFrameStep;
}

bool XEngineSceneHost::IsInterfaceMenuMode() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMenuMode();
}

bool XEngineSceneHost::IsInterfacePaused() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsPaused();
}

XSceneObject* XEngineSceneHost::GetMessageScreen() const
{
    // The world render draws the message box only while it holds a message.
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown() ? g_pInterfaceMgr->GetMessageScreen() : nullptr;
}

void XEngineSceneHost::PostHudEvent(int event, int argument)
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostHudEvent(event, argument);
}

bool XEngineSceneHost::IsMessageBoxShown() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMessageBoxShown();
}

XSceneObject* XEngineSceneHost::GetCurrentScreen() const
{
    return g_pInterfaceMgr ? g_pInterfaceMgr->GetCurrentScreen() : nullptr;
}

void XEngineSceneHost::ShowOnlyMainHud()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->ShowMainHudOnly();
}

bool XEngineSceneHost::UpdateInterface()
{
    // False tells the caller that no interface was there to update; it says nothing about how an
    // update went.
    if (!g_pInterfaceMgr)
        return false;
    g_pInterfaceMgr->Update();
    return true;
}

void XEngineSceneHost::PostUpdateInterface()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->PostUpdate();
}

void XEngineSceneHost::DrawInterface()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->DoDraw();
    // Drawn outside the manager test, so the frame rate still shows when there is no interface.
    m_frameRate.DrawFrame();
}

void XEngineSceneHost::RunInterfacePostProcess()
{
    XPostProcessMgr* passes = XPostProcessMgr::Get();
    // The cast gives null for a current screen of another kind, and such a screen gets no
    // post-processing here.
    const auto* screen = g_pInterfaceMgr ? XCast<XMenuScreen>(g_pInterfaceMgr->GetCurrentScreen()) : nullptr;
    if (!passes || !screen)
        return;
    const XScreenPostProcess values = screen->GetPostProcess();
    if (values.glowEnable && GetPlayerOption("Glow"))
        passes->RunScreenGlow(values.glowScale, values.glowRange, values.glowBlendRatio);
    // Unlike the glow, this pass asks no player option: the screen's own flag decides alone. It
    // comes second, so with both enabled it works on a picture that already has the glow.
    if (values.hdrEnable)
        passes->RunScreenHdr(values.hdrBloomScale, values.hdrHotLevel, values.hdrBlendRatio);
}

void XEngineSceneHost::BeginLightCamera(const LightCamera& camera)
{
    // A light camera still held means a pass is open. A second begin leaves it alone, because
    // replacing it would delete a camera the manager is still using.
    if (!g_pCameraMgr || m_lightCamera)
        return;
    m_lightCamera.Reset(new XCameraGlobal());
    m_lightCamera->SetName("Shadow_Light_Camera");
    // The whole view is fixed before the manager receives the camera, so it is never current with
    // an unset view.
    m_lightCamera->SetFixedView(camera.eye, camera.target, camera.up, camera.projection, camera.nearClip,
                                camera.farClip, camera.orthographic);
    g_pCameraMgr->SetTemporaryCamera(m_lightCamera.Get());
}

void XEngineSceneHost::EndLightCamera()
{
    if (!m_lightCamera)
        return;
    // The order matters: the frame's camera becomes current again first, then the manager drops
    // its record of the light camera, and only then is the object deleted. Deleting it earlier
    // would leave the manager with a dangling pointer.
    if (g_pCameraMgr) {
        g_pCameraMgr->RestoreFrameCamera();
        g_pCameraMgr->ForgetCamera(m_lightCamera.Get());
    }
    // Outside the manager test, so the camera is freed even when the manager has gone since the
    // pass began. The empty pointer also lets the next BeginLightCamera through.
    m_lightCamera.Reset();
}

bool XEngineSceneHost::UseViewportCamera(XSceneObject* object)
{
    auto* camera = XCast<XCamera>(object);
    if (!g_pCameraMgr || !camera)
        return false;
    // The change is a temporary one, like that of the light camera, and nothing here takes it
    // back; RestoreFrameCamera is the call that does. SetupView follows so that the pass draws
    // with this camera's view and not with the one built before.
    g_pCameraMgr->SetTemporaryCamera(camera);
    camera->SetupView();
    return true;
}

void XEngineSceneHost::DrawInterfaceContainer()
{
    if (g_pInterfaceMgr)
        g_pInterfaceMgr->DrawRuntimeContainer();
    m_frameRate.DrawFrame();
}

void XEngineSceneHost::StopAllSound()
{
    if (!g_pGameSound)
        return;
    g_pGameSound->StopAllCategories(true);
    g_pGameSound->StopAllBanks();
}

bool XEngineSceneHost::PlayCue(int bank, const char* cue)
{
    if (!g_pGameSound)
        return false;
    // A cue name the bank does not hold gives a negative index. It is caught here so that it never
    // reaches the play calls, and the caller learns from the false that nothing started.
    const int index = g_pGameSound->GetCueIndex(bank, cue);
    if (index < 0)
        return false;
    // The music bank's cues play as the music, which replaces the one playing.
    if (bank == SOUND_BANK_MUSIC) {
        // PlayMusic's outcome is not looked at, so true on this path means only that the cue was
        // found.
        g_pGameSound->PlayMusic(index);
        return true;
    }
    return g_pGameSound->PlayCue(bank, index, {});
}

bool XEngineSceneHost::PlayCueAt(int bank, const char* cue, const Vec3& position)
{
    // Music has no place in the world, so its position is dropped and the cue takes the ordinary
    // path. A missing sound manager goes the same way, and PlayCue answers false for it.
    if (!g_pGameSound || bank == SOUND_BANK_MUSIC)
        return PlayCue(bank, cue);
    const int index = g_pGameSound->GetCueIndex(bank, cue);
    if (index < 0)
        return false;
    // The cue holds the emitter while it plays; ours goes at once.
    auto* emitter = new XSoundEmitter();
    // The position is set before the cue starts, so its first moment is already heard from the
    // right place. Our own reference keeps the emitter alive throughout PlayCue3D; if nothing
    // started and no reference was taken there, the Release below frees it.
    emitter->m_position = position;
    emitter->AddRef();
    const bool started = g_pGameSound->PlayCue3D(bank, index, emitter, {});
    emitter->Release();
    return started;
}

void XEngineSceneHost::StopCategory(int category)
{
    if (g_pGameSound)
        g_pGameSound->StopCategory(category, true);
}

void XEngineSceneHost::StopCue(const char* cue)
{
    if (!g_pGameSound)
        return;
    // The ambient cues of areas are in bank 1.
    const int index = g_pGameSound->GetCueIndex(1, cue);
    // An unknown name stops nothing. The index is valid for bank 1 alone, so a cue of the same
    // name playing from another bank goes on.
    if (index >= 0)
        g_pGameSound->StopCue(1, index);
}

void XEngineSceneHost::InitAreaScript(XSceneObject& area, const char*)
{
    // The scripting layer finds the area's bundle ("lua.bin" of its folder) by the area itself.
    area.InitScript(true);
}

void XEngineSceneHost::FreeAreaScript(XSceneObject& area)
{
    // The region's name is half of the bundle's name, so an area without a parent manager cannot
    // be looked up and its bundle is left as it is.
    const XSceneObject* region = area.GetParentMgr();
    if (!g_pScriptSystem || !region)
        return;
    // The bundle is named by region and area with a backslash between them: for an area "Docks" in
    // a region "City" the text built is City\Docks. It has to match the name the bundle was loaded
    // under, or nothing is found to free.
    XString folder(region->GetName());
    folder += "\\";
    folder += area.GetName();
    g_pScriptSystem->FreeBundle(folder.GetText());
}

void XEngineSceneHost::CallScriptHandler(XSceneObject& object, const char* handler)
{
    // An object without a script is passed over silently, so callers may send a handler to
    // anything.
    if (XObjectScript* script = object.GetScript())
        script->CallHandler(handler);
}

const XSceneCamera* XEngineSceneHost::GetCurrentCamera() const
{
    // The one adapter is pointed anew at the manager's camera on each call, which is why the
    // member is mutable. A pointer returned earlier is the same object and follows the change, so
    // callers should ask again instead of keeping it to remember an old camera.
    m_camera.SetCamera(XEngineSceneCamera::CurrentCamera());
    return m_camera.GetCamera() ? &m_camera : nullptr;
}

void XEngineSceneHost::SetRumble(XSceneObject* object, bool leftMotor, uint16_t speed)
{
    if (!g_pControlMgr)
        return;
    // The object's own motors when it is one of the party's players, else every player's.
    int player = -1;
    // Without a party the count is 0, the loop does not run and the index stays at -1, which
    // addresses every player.
    const int count = g_pParty ? g_pParty->GetPlayers().GetCount() : 0;
    // The party's entries are cast to the scene object base so that both sides compare as the same
    // type. For the second of three players the index becomes 1 and the other two feel nothing; a
    // null object skips the search and reaches everyone.
    for (int i = 0; object && i < count; ++i)
        if (static_cast<XSceneObject*>(g_pParty->GetPlayers()[i]) == object)
            player = i;
    g_pControlMgr->SetMotorSpeed(leftMotor, speed, player);
}

XSceneObject* XEngineSceneHost::GetGlobalCamera() const
{
    return g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr;
}

void XEngineSceneHost::UseGlobalCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->UseGlobalCamera();
}

void XEngineSceneHost::LeaveCinemaMode()
{
    if (g_pCameraMgr)
        g_pCameraMgr->LeaveCinemaMode();
}

void XEngineSceneHost::CreateGlobalCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->Initialize();
}

bool XEngineSceneHost::HasCurrentCamera() const
{
    return g_pCameraMgr && g_pCameraMgr->GetCurrentCamera();
}

float XEngineSceneHost::GetCameraFieldOfView() const
{
    return g_pCameraMgr ? g_pCameraMgr->GetFieldOfView() : 0.0f;
}

void XEngineSceneHost::FadeCamera(bool fadeIn, bool immediate)
{
    if (g_pCameraMgr)
        g_pCameraMgr->FadeCurrentCamera(fadeIn, immediate);
}

void XEngineSceneHost::SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt)
{
    if (g_pCameraMgr)
        g_pCameraMgr->SetGlobalCameraView(view, lookAt);
}

bool XEngineSceneHost::GetCameraFlag(const char* key) const
{
    // Before a camera is current the camera traits' defaults hold: glow on, the rest off.
    if (!g_pCameraMgr || !g_pCameraMgr->GetCurrentCamera())
        return key && std::strcmp(key, "Cam.Glow.Enable") == 0;
    return g_pCameraMgr->GetCameraFlag(key);
}

void XEngineSceneHost::RenderCameraEffects()
{
    if (g_pCameraMgr)
        g_pCameraMgr->RenderCameraEffects();
}

void XEngineSceneHost::RestoreFrameCamera()
{
    if (g_pCameraMgr)
        g_pCameraMgr->RestoreFrameCamera();
}

void XEngineSceneHost::TestTrigger(XSceneObject& trigger, XSceneObject& object)
{
    // An object of another kind fails the cast and is ignored, so the scene need not sort its
    // triggers first.
    if (XTrigger* kind = XCast<XTrigger>(&trigger))
        kind->RunTest(object);
}

XSceneBasicEffect* XEngineSceneHost::GetBasicEffect() const { return &m_basicEffect; }

void XEngineSceneHost::DrawDecals(int ring)
{
    // Ring 1 is passed on as true and any other number as false, so a ring beyond 0 and 1 would
    // draw the same decals as ring 0.
    if (g_pDecalMgr)
        g_pDecalMgr->RenderDecals(ring == 1);
}

void XEngineSceneHost::RunRenderPass(RenderPass pass)
{
    // The refraction steps are static and return from the switch, so they run even without a
    // post-process manager or a scene. All other passes go on to the code below, which needs both.
    switch (pass) {
    case PASS_REFRACTION_BEGIN: XEffect_ScreenRefraction::BeginCapture(); return;
    case PASS_REFRACTION_MIDDLE: XEffect_ScreenRefraction::BeginDisplacement(); return;
    case PASS_REFRACTION_END: XEffect_ScreenRefraction::Composite(); return;
    default: break;
    }
    XPostProcessMgr* passes = XPostProcessMgr::Get();
    if (!passes || !g_pScene)
        return;
    XPostProcessCamera values;
    // Without a current camera the values keep their defaults and the pass still runs, so a pass
    // that does not depend on the view is not lost.
    if (const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr) {
        values.position = camera->GetEyePosition();
        values.farClip = camera->GetFarClip();
        values.glowScale = camera->GetGlowScale();
        values.glowBloom = camera->GetGlowBloom();
        values.glowRatio = camera->GetGlowBlendRatio();
        values.hdrBloomScale = camera->GetHdrBloomScale();
        values.hdrHotLevel = camera->GetHdrHotLevel();
        values.hdrRatio = camera->GetHdrBlendRatio();
    }
    passes->RunPass(*g_pScene, pass, values);
}

void XEngineSceneHost::EmptyDecals()
{
    if (g_pDecalMgr)
        g_pDecalMgr->Clear();
}

void XEngineSceneHost::ClearParticleSystems()
{
    if (g_pParticleMgr)
        g_pParticleMgr->DeleteSpawnedEmitters();
}

XSceneObject* XEngineSceneHost::SpawnParticleEmitter(const char* name, const Vec3& position)
{
    XScene* scene = XScene::Current();
    // A null or empty name gives null before any spawning is tried. The caller also has to expect
    // null when no scene is current.
    return scene && name && *name ? scene->GetWorldSpawnMgr().SpawnEmitter(name, XPlacement(position), 0, 0) : nullptr;
}

void XEngineSceneHost::SetEmitterAttractor(XSceneObject& emitter, XPlacedObject* attractor, int mode, float gravity)
{
    if (auto* particles = XCast<XParticleEmitter>(&emitter))
        particles->SetAttractor(attractor, mode, gravity);
}

const XPickupItemInfo* XEngineSceneHost::FindPickupItem(const char* name) const
{
    return g_pInventory ? g_pInventory->FindItem(name) : nullptr;
}

void XEngineSceneHost::ApplyImpactEffect(const char* name, const Vec3& position)
{
    // The shake needs a camera and the two effects go together: without a current camera the
    // rumble is left out too, although it uses only the position.
    const XItemImpactEffect* effect = g_pInventory ? g_pInventory->FindImpactEffect(name) : nullptr;
    XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
    if (!effect || !camera)
        return;
    ApplyImpactCameraShake(*effect, *camera, position);
    effect->ApplyRumble(position);
}

bool XEngineSceneHost::GetPlayerOption(const char* name) const
{
    // The player's video settings, as the video screen sets them; any other option is on.
    const XProfileSettings& settings = m_engine.GetMenuHost().GetProfile()->GetSettings();
    const XString option(name ? name : "");
    // Names compare without regard to case, so "glow" and "Glow" are one option. A null name was
    // made into an empty string above, which keeps the comparisons valid.
    if (option.CompareNoCase("Glow") == 0)
        return settings.glow != 0;
    // Both spellings lead to the same setting, so callers may use either.
    if (option.CompareNoCase("Screen Refraction") == 0 || option.CompareNoCase("Refraction") == 0)
        return settings.refraction != 0;
    return true;
}

void XEngineSceneHost::ResetPartyLists()
{
    if (g_pParty)
        g_pParty->ResetLists(true);
}

void XEngineSceneHost::RefreshPartyForArea()
{
    // Each player's camera first comes back to its player in the new area, keeping first person.
    if (g_pParty)
        for (XHumanoid* member : g_pParty->GetPlayers())
            if (auto* player = dynamic_cast<XPlayerUser*>(member))
                if (XCameraGlobal* camera = player->GetPlayerCamera())
                    camera->RefreshForArea(player->IsFirstPersonMode());
    // The AI manager prepares the area's combat zones before the party builds its teams on
    // them; a network host sends its leader's state again.
    if (g_pAI)
        g_pAI->SetupArea();
    // Read only after the AI manager's setup, so the state that goes out belongs to the prepared
    // area. On a machine that is not the network host nothing is sent.
    XHumanoid* leader = g_pParty ? g_pParty->GetLocalPlayer() : nullptr;
    if (leader && g_pGameMgr && g_pGameMgr->IsNetworkHost())
        leader->SendState();
    // The area comes from the scene, so the scene must already have made the new area current when
    // this method is called; otherwise the teams would be built for the old one.
    if (g_pParty && g_pScene)
        g_pParty->Populate(g_pScene->GetCurrentArea());
}

void XEngineSceneHost::ForgetCombatZone()
{
    if (g_pAI)
        g_pAI->ClearCurrentCombatZone();
}

void XEngineSceneHost::PlaceLeader(const Mat4& placement)
{
    XHumanoid* leader = g_pParty ? g_pParty->GetLocalPlayer() : nullptr;
    if (!leader)
        return;
    // The move comes before the camera's reset below. In the reverse order the camera would be set
    // behind the place the leader has just left.
    leader->PlaceAtPoint(placement);
    // The player camera starts behind the player at its new place.
    if (auto* player = dynamic_cast<XPlayerUser*>(leader))
        if (XCameraGlobal* camera = player->GetPlayerCamera())
            camera->ResetPlacement();
}

void XEngineSceneHost::CopyAreaCameraSettings(XSceneObject& area)
{
    XCameraGlobal* global = g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr;
    // Both ends must be there: the global camera to receive the settings and an area of the type
    // that carries them. If either is missing, the camera keeps the settings it had.
    if (const auto* settings = XCast<XAreaBase>(&area); global && settings)
        global->CopyAreaCameraSettings(*settings);
}

int XEngineSceneHost::GetPickupCollectorCount() const
{
    return g_pParty ? g_pParty->GetPlayers().GetCount() : 0;
}

XPickupCollector* XEngineSceneHost::GetPickupCollector(int index) const
{
    // Valid indices run from 0 to one less than GetPickupCollectorCount. With two players, 0 and 1
    // give a collector, while -1 and 2 give null. The count is read afresh, so an index kept while
    // the party shrank is caught as well.
    if (!g_pParty || index < 0 || index >= g_pParty->GetPlayers().GetCount())
        return nullptr;
    return g_pParty->GetPlayers()[index];
}

void XEngineSceneHost::UpdateAmmunition()
{
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->Update();
}

void XEngineSceneHost::ClearShots()
{
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->Clear();
}

void XEngineSceneHost::SetAmmunitionLightEnv(XObjectMgr* lightEnv)
{
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->SetDefaultLightEnv(lightEnv);
}

void XEngineSceneHost::SetupAmmunitionPrimitives()
{
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->ShowProjectiles();
}

// Shots draw through their meshes; the manager's per-frame render hook has nothing of its own.
void XEngineSceneHost::DrawAmmunitionEffects()
{
    if (g_pAmmunitionMgr)
        g_pAmmunitionMgr->PreRender();
}

void XEngineSceneHost::StartTimeEffect(float level, float duration, float easeIn, float easeOut, const char* startCue,
                                       const char* endCue)
{
    if (g_pEngine)
        g_pEngine->StartTimeScaleEffect(level, duration, easeIn, easeOut, startCue, endCue);
}

void XEngineSceneHost::NotifySceneChanged()
{
    // The local player may be missing, may not be an actor, or may have no character controller
    // yet; in each case there is nothing to tell.
    auto* player = XCast<XActorObject>(GetLocalPlayerObject());
    if (player && player->GetCharController())
        player->GetCharController()->NotifySceneChanged();
}

// Every area change takes the deployed holograms away.
void XEngineSceneHost::RemoveHolograms()
{
    if (XHologramMgr* holograms = g_pGameMgr ? g_pGameMgr->GetHologramMgr() : nullptr)
        holograms->RemoveAll();
}

// The party leader's extra time; a level without a local player keeps its own par time.
float XEngineSceneHost::GetParTimeFactor(int difficulty) const
{
    const XPlayerUser* player = XPlayerUser::Local();
    return player ? player->GetExtraTimeFactor(difficulty) : 0.0f;
}

void XEngineSceneHost::StopLeaderAnimations()
{
    if (XHumanoid* leader = g_pParty ? g_pParty->GetLocalPlayer() : nullptr)
        leader->StopAllAnimations();
}

// The view about to be drawn decides between the first-person gun and the third-person ones.
void XEngineSceneHost::PrepareLeaderView()
{
    if (auto* player = XPlayerUser::Local())
        player->UpdateGunVisibility();
}

void XEngineSceneHost::LinkLeaderAndCamera()
{
    auto* player = XPlayerUser::Local();
    // The player is attached to the global camera, not to the current one, which may be a
    // temporary camera of a pass or a cinema.
    if (player && g_pCameraMgr)
        player->AttachCamera(g_pCameraMgr->GetGlobalCamera());
    // Called with or without a player, and after the attachment, so the menu host never links a
    // player whose camera is still to be set here.
    m_engine.GetMenuHost().LinkLocalPlayer();
}

void XEngineSceneHost::RecomputeCameraDolly()
{
    // The camera's own setting goes back in through its setter. The distance asked for stays the
    // same; only the work the setter does with it is repeated.
    if (XCameraGlobal* camera = g_pCameraMgr ? g_pCameraMgr->GetGlobalCamera() : nullptr)
        camera->SetFollowDistance(camera->GetFollowDistanceSetting());
}

void XEngineSceneHost::ResetControls()
{
    if (g_pControlMgr)
        g_pControlMgr->ResetInput();
}

// the menu screens
// A camera in cinema mode hides the interface's container.
bool XEngineSceneHost::HidesInterface() const
{
    // Having no camera counts as not being in cinema mode, so the interface stays visible while
    // none is current.
    const XCamera* camera = g_pCameraMgr ? g_pCameraMgr->GetCurrentCamera() : nullptr;
    return camera && camera->IsCinemaOn();
}

// The menu mode draws far billboards too.
bool XEngineSceneHost::IsInterfaceDrawOverride() const
{
    return g_pInterfaceMgr && g_pInterfaceMgr->IsMenuMode();
}

void XEngineSceneHost::ResetMouseFrameState()
{
    if (g_pControlMgr)
        g_pControlMgr->ResetMouseFrameState();
}
