#pragma once
// XAbsentSceneHost, the host of a scene that no engine owns (a tool's, or one before the engine
// installs its own): it asks nothing of anyone above the scene, does nothing and answers
// "nothing there". Tests derive their hosts from it and override what they look at.

#include "scene/XSceneHost.h"

class XAbsentSceneHost : public XSceneHost {
public:
    bool IsArchiveMode() const override { return false; }
    bool IsMediaError() const override { return false; }
    bool IsLoadingScreenActive() const override { return false; }
    void SetWorldRunning(bool /*running*/) override {}
    const char* GetAreaName() const override { return ""; }
    void SetAreaName(const char* /*name*/) override {}
    void ReportException(int /*kind*/, const char* /*fileName*/) override {}
    void StopAllSound() override {}
    bool PlayCue(int /*bank*/, const char* /*cue*/) override { return false; }
    // Without positioned sound the cue plays as PlayCue plays it (a test's own PlayCue hears it).
    bool PlayCueAt(int bank, const char* cue, const Vec3& /*position*/) override { return PlayCue(bank, cue); }
    void StopCategory(int /*category*/) override {}
    void StopCue(const char* /*cue*/) override {}
    void ClearShots() override {}
    void RemoveHolograms() override {}
    void ClearParticleSystems() override {}
    void ForgetCombatZone() override {}
    void UpdateGameMgr() override {}
    void UpdateAmmunition() override {}
    void SetAmmunitionLightEnv(XObjectMgr* /*lightEnv*/) override {}
    void SetupAmmunitionPrimitives() override {}
    void DrawAmmunitionEffects() override {}
    void RestartAreaChangeTimer() override {}
    float GetGameTime() const override { return 0.0f; }
    float GetFrameTime() const override { return 0.0f; }
    float GetParTimeFactor(int /*difficulty*/) const override { return 0.0f; }
    void EmptyDecals() override {}
    void ResetPartyLists() override {}
    void StopLeaderAnimations() override {}
    void RefreshPartyForArea() override {}
    void PlaceLeader(const Mat4& /*placement*/) override {}
    void PrepareLeaderView() override {}
    XSceneObject* GetGlobalCamera() const override { return nullptr; }
    void UseGlobalCamera() override {}
    void LeaveCinemaMode() override {}
    void RecomputeCameraDolly() override {}
    void LinkLeaderAndCamera() override {}
    void CreateGlobalCamera() override {}
    bool HasCurrentCamera() const override { return false; }
    const XSceneCamera* GetCurrentCamera() const override { return nullptr; }
    float GetCameraFieldOfView() const override { return 0.0f; }
    void FadeCamera(bool /*fadeIn*/, bool /*immediate*/) override {}
    void CopyAreaCameraSettings(XSceneObject& /*area*/) override {}
    void SetGlobalCameraView(const Vec3 (&/*view*/)[5], const Vec3& /*lookAt*/) override {}
    void ResetControls() override {}
    void SetRumble(XSceneObject* /*object*/, bool /*leftMotor*/, uint16_t /*speed*/) override {}
    bool GetCameraFlag(const char* /*key*/) const override { return false; }
    bool HidesInterface() const override { return false; }
    void RenderCameraEffects() override {}
    void RestoreFrameCamera() override {}
    void RunRenderPass(RenderPass /*pass*/) override {}
    bool GetPlayerOption(const char* /*name*/) const override { return false; }
    void DrawDecals(int /*ring*/) override {}
    XSceneBasicEffect* GetBasicEffect() const override { return nullptr; }
    const XPickupItemInfo* FindPickupItem(const char* /*name*/) const override { return nullptr; }
    int GetPickupCollectorCount() const override { return 0; }
    XPickupCollector* GetPickupCollector(int /*index*/) const override { return nullptr; }
    XSceneObject* SpawnParticleEmitter(const char* /*name*/, const Vec3& /*position*/) override { return nullptr; }
    void TestTrigger(XSceneObject& /*trigger*/, XSceneObject& /*object*/) override {}
    void InitAreaScript(XSceneObject& /*area*/, const char* /*bundlePath*/) override {}
    void FreeAreaScript(XSceneObject& /*area*/) override {}
    void CallScriptHandler(XSceneObject& /*object*/, const char* /*handler*/) override {}
    bool IsInterfaceMenuMode() const override { return false; }
    bool IsInterfacePaused() const override { return false; }
    bool IsInterfaceDrawOverride() const override { return false; }
    void PostHudEvent(int /*event*/, int /*argument*/) override {}
    bool IsMessageBoxShown() const override { return false; }
    XSceneObject* GetMessageScreen() const override { return nullptr; }
    XSceneObject* GetCurrentScreen() const override { return nullptr; }
    void ShowOnlyMainHud() override {}
    bool UpdateInterface() override { return false; }
    void PostUpdateInterface() override {}
    void DrawInterface() override {}
    void DrawInterfaceContainer() override {}
    void ResetMouseFrameState() override {}
    void ApplyImpactEffect(const char* /*name*/, const Vec3& /*position*/) override {}
    void StartTimeEffect(float, float, float, float, const char*, const char*) override {}
    void NotifySceneChanged() override {}
    void SetEmitterAttractor(XSceneObject& /*emitter*/, XPlacedObject* /*attractor*/, int /*mode*/,
                             float /*gravity*/) override
    {
    }
    void RunInterfacePostProcess() override {}
    void BeginLightCamera(const LightCamera& /*camera*/) override {}
    void EndLightCamera() override {}
    bool UseViewportCamera(XSceneObject* /*camera*/) override { return false; }
};
