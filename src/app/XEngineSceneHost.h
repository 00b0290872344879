#pragma once
// XEngineSceneHost, the engine's side of the scene's host: what the scene asks above itself
// is answered from the engine's flags and forwarded to the managers as far as they exist
// (the rest keeps the host's do-nothing defaults until their subsystems come). One per
// engine, installed in the scene when the engine creates it. Game thread only.

#include "app/XEngineBasicEffect.h"
#include "app/XEngineSceneCamera.h"
#include "camera/XCameraSceneHost.h"

class XEngineWin32;

class XEngineSceneHost : public XCameraSceneHost {
public:
    explicit XEngineSceneHost(XEngineWin32& engine) : m_engine(engine) {}

    bool IsArchiveMode() const override;
    bool IsMediaError() const override;
    bool IsLoadingScreenActive() const override;
    void SetWorldRunning(bool running) override;
    const char* GetAreaName() const override;
    void SetAreaName(const char* name) override;
    void RestartAreaChangeTimer() override;
    void ReportException(int kind, const char* fileName) override;
    float GetGameTime() const override;
    float GetFrameTime() const override;
    bool IsInterfaceMenuMode() const override;
    bool IsInterfacePaused() const override;
    // The message box while it holds a message, else null.
    XSceneObject* GetMessageScreen() const override;
    // The interface manager's operations.
    void PostHudEvent(int event, int argument) override;
    bool IsMessageBoxShown() const override;
    XSceneObject* GetCurrentScreen() const override;
    void ShowOnlyMainHud() override;
    bool UpdateInterface() override;
    void PostUpdateInterface() override;
    void DrawInterface() override;
    void DrawInterfaceContainer() override;
    void InitAreaScript(XSceneObject& area, const char* bundlePath) override;
    void FreeAreaScript(XSceneObject& area) override;
    void CallScriptHandler(XSceneObject& object, const char* handler) override;
    void StopAllSound() override;
    // No player objects yet: every party member's motor.
    void SetRumble(XSceneObject* object, bool leftMotor, uint16_t speed) override;
    bool PlayCue(int bank, const char* cue) override;
    void StopCategory(int category) override;
    void StopCue(const char* cue) override;
    // The camera manager's current camera, or null.
    const XSceneCamera* GetCurrentCamera() const override;
    XSceneBasicEffect* GetBasicEffect() const override { return &m_basicEffect; }
    // Ring 0 is the modulated ring, 1 the additive one.
    void DrawDecals(int ring) override;
    // The screen-refraction steps; the other passes wait for their post-processes.
    void RunRenderPass(RenderPass pass) override;
    // The inventory's item of that name, or null.
    const XPickupItemInfo* FindPickupItem(const char* name) const override;
    void ApplyImpactEffect(const char* name, const Vec3& position) override;
    void StartTimeEffect(float level, float duration, float easeIn, float easeOut, const char* startCue,
                         const char* endCue) override;
    void NotifySceneChanged() override;
    // the party (g_pParty)
    void ResetPartyLists() override;
    void RefreshPartyForArea() override;
    void PlaceLeader(const Mat4& placement) override;
    int GetPickupCollectorCount() const override;
    XPickupCollector* GetPickupCollector(int index) const override;

private:
    XEngineWin32& m_engine;
    mutable XEngineSceneCamera m_camera;
    mutable XEngineBasicEffect m_basicEffect;
};
