#pragma once
// XEngineSceneHost, the engine's side of the scene's host: what the scene asks above itself is
// answered from the engine's flags and forwarded to the managers (the party and its local
// player, the cameras, the interface, the control manager, sound, effects and the game
// manager); an operation whose target is absent does nothing. One per engine, installed in the
// scene when the engine creates it. Game thread only.

#include "app/XEngineBasicEffect.h"
#include "camera/XCameraGlobal.h"
#include "core/TAutoPtr.h"
#include "app/XEngineSceneCamera.h"
#include "app/XFrameRateDisplay.h"
#include "scene/XSceneHost.h"

class XEngineWin32;

class XEngineSceneHost : public XSceneHost {
public:
    explicit XEngineSceneHost(XEngineWin32& engine) : m_engine(engine) {}

    // the engine
    bool IsArchiveMode() const override;
    bool IsMediaError() const override;
    bool IsLoadingScreenActive() const override;
    void SetWorldRunning(bool running) override;
    const char* GetAreaName() const override;
    void SetAreaName(const char* name) override;
    void RestartAreaChangeTimer() override;
    // The game manager's frame, with the frame step.
    void UpdateGameMgr() override;
    void ReportException(int kind, const char* fileName) override;
    float GetGameTime() const override;
    float GetFrameTime() const override;
    // sound
    void StopAllSound() override;
    bool PlayCue(int bank, const char* cue) override;
    bool PlayCueAt(int bank, const char* cue, const Vec3& position) override;
    void StopCategory(int category) override;
    void StopCue(const char* cue) override;
    // cameras
    XSceneObject* GetGlobalCamera() const override;
    void UseGlobalCamera() override;
    void LeaveCinemaMode() override;
    void CreateGlobalCamera() override;
    bool HasCurrentCamera() const override;
    const XSceneCamera* GetCurrentCamera() const override;
    float GetCameraFieldOfView() const override;
    void FadeCamera(bool fadeIn, bool immediate) override;
    void SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt) override;
    bool GetCameraFlag(const char* key) const override;
    void RenderCameraEffects() override;
    void RestoreFrameCamera() override;
    void TestTrigger(XSceneObject& trigger, XSceneObject& object) override;
    // drawing
    XSceneBasicEffect* GetBasicEffect() const override;
    // Ring 0 is the modulated ring, 1 the additive one.
    void DrawDecals(int ring) override;
    void EmptyDecals() override;
    // The screen-refraction steps, the shadow maps and the post-processing passes.
    void RunRenderPass(RenderPass pass) override;
    // scripts
    void InitAreaScript(XSceneObject& area, const char* bundlePath) override;
    void FreeAreaScript(XSceneObject& area) override;
    void CallScriptHandler(XSceneObject& object, const char* handler) override;
    // input
    void SetRumble(XSceneObject* object, bool leftMotor, uint16_t speed) override;
    // the interface manager
    bool IsInterfaceMenuMode() const override;
    bool IsInterfacePaused() const override;
    // The message box while it holds a message, else null.
    XSceneObject* GetMessageScreen() const override;
    void PostHudEvent(int event, int argument) override;
    bool IsMessageBoxShown() const override;
    XSceneObject* GetCurrentScreen() const override;
    void ShowOnlyMainHud() override;
    bool UpdateInterface() override;
    void PostUpdateInterface() override;
    void DrawInterface() override;
    void DrawInterfaceContainer() override;
    // The current menu screen's Cam.* glow and fake HDR (the glow only with the glow setting on).
    void RunInterfacePostProcess() override;
    // A camera of the engine's own, made current quietly for the pass and deleted after it.
    void BeginLightCamera(const LightCamera& camera) override;
    void EndLightCamera() override;
    // A placed camera of the scene, quietly current with its view set up for the viewport.
    bool UseViewportCamera(XSceneObject* camera) override;
    // particles: the emitters other emitters spawned go with the area; a new emitter of a
    // definition goes into the scene's world-spawn manager
    void ClearParticleSystems() override;
    XSceneObject* SpawnParticleEmitter(const char* name, const Vec3& position) override;
    void SetEmitterAttractor(XSceneObject& emitter, XPlacedObject* attractor, int mode, float gravity) override;
    // the time-scale effect and the character controller's view of a changed scene
    void StartTimeEffect(float level, float duration, float easeIn, float easeOut, const char* startCue,
                         const char* endCue) override;
    void NotifySceneChanged() override;
    // the party (g_pParty) and the area's camera settings for the player camera
    void ResetPartyLists() override;
    void RefreshPartyForArea() override;
    void PlaceLeader(const Mat4& placement) override;
    void CopyAreaCameraSettings(XSceneObject& area) override;
    // items: the inventory's pickups and impact effects, the party's collectors
    const XPickupItemInfo* FindPickupItem(const char* name) const override;
    void ApplyImpactEffect(const char* name, const Vec3& position) override;
    int GetPickupCollectorCount() const override;
    XPickupCollector* GetPickupCollector(int index) const override;
    // the shots (g_pAmmunitionMgr)
    void UpdateAmmunition() override;
    void ClearShots() override;
    void SetAmmunitionLightEnv(XObjectMgr* lightEnv) override;
    void SetupAmmunitionPrimitives() override;
    void DrawAmmunitionEffects() override;
    // The video settings "Glow" and "Refraction": on until the settings screens come.
    bool GetPlayerOption(const char* name) const override;

    // the game manager's hologram manager
    void RemoveHolograms() override;
    // waiting for the AI manager
    void ForgetCombatZone() override;
    // waiting for the game manager's par times
    float GetParTimeFactor(int difficulty) const override;
    // waiting for the local player and the player camera
    void StopLeaderAnimations() override;
    void PrepareLeaderView() override;
    void LinkLeaderAndCamera() override;
    void RecomputeCameraDolly() override;
    void ResetControls() override;
    // waiting for the menu screens
    bool HidesInterface() const override;
    bool IsInterfaceDrawOverride() const override;
    void ResetMouseFrameState() override;

private:
    XEngineWin32& m_engine;
    mutable XEngineSceneCamera m_camera;
    TAutoPtr<XCameraGlobal> m_lightCamera;
    mutable XEngineBasicEffect m_basicEffect;
    XFrameRateDisplay m_frameRate;
};
