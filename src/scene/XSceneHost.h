#pragma once
// XSceneHost, what the scene asks of the systems above it: sound, shots and holograms, the
// party, AI, cameras, the game and interface managers, particles, scripts and the engine's
// own flags. The scene and its regions and areas call only this; the engine implements it by
// forwarding to its managers, naming every operation, and tests install a double. Every
// operation is pure, so an operation added here is answered wherever a host is made; a scene
// without a host asks nothing of anyone. Game thread only.

#include "core/XMatrix.h"
#include "core/XVector.h"

#include <cstdint>

class XPlacedObject;
class XSceneObject;
class XObjectMgr;
class XPickupCollector;
class XPickupItemInfo;
class XSceneBasicEffect;
class XSceneCamera;

class XSceneHost {
public:
    virtual ~XSceneHost() = default;

    // the engine
    virtual bool IsArchiveMode() const = 0;
    virtual bool IsMediaError() const = 0;
    virtual bool IsLoadingScreenActive() const = 0;
    virtual void SetWorldRunning(bool running) = 0;
    // The name of the area the game manager goes to next (the engine's area name).
    virtual const char* GetAreaName() const = 0;
    virtual void SetAreaName(const char* name) = 0;
    virtual void ReportException(int kind, const char* fileName) = 0;

    // sound
    virtual void StopAllSound() = 0;
    // True when the cue of the bank exists and started.
    virtual bool PlayCue(int bank, const char* cue) = 0;
    // The cue heard from a point of the world (on an emitter of its own there, which the cue
    // keeps while it plays); hosts without positioned sound play it as PlayCue does.
    virtual bool PlayCueAt(int bank, const char* cue, const Vec3& position) = 0;
    virtual void StopCategory(int category) = 0;
    virtual void StopCue(const char* cue) = 0;

    // shots, holograms, particles, AI, game manager
    virtual void ClearShots() = 0;
    virtual void RemoveHolograms() = 0;
    virtual void ClearParticleSystems() = 0;
    virtual void ForgetCombatZone() = 0;
    virtual void UpdateGameMgr() = 0;
    virtual void UpdateAmmunition() = 0;
    virtual void SetAmmunitionLightEnv(XObjectMgr* lightEnv) = 0;
    virtual void SetupAmmunitionPrimitives() = 0;
    virtual void DrawAmmunitionEffects() = 0;
    virtual void RestartAreaChangeTimer() = 0;
    // The game manager's game time in seconds, and this frame's step.
    virtual float GetGameTime() const = 0;
    virtual float GetFrameTime() const = 0;
    // The party leader's par-time factor for a difficulty.
    virtual float GetParTimeFactor(int difficulty) const = 0;
    virtual void EmptyDecals() = 0;

    // the party: the object itself is linked into the scene; these are its own operations
    virtual void ResetPartyLists() = 0;
    virtual void StopLeaderAnimations() = 0;
    // Step 12 of an area change: party cameras, AI, the network host's leader state, the party.
    virtual void RefreshPartyForArea() = 0;
    virtual void PlaceLeader(const Mat4& placement) = 0;
    virtual void PrepareLeaderView() = 0;

    // cameras
    virtual XSceneObject* GetGlobalCamera() const = 0;
    virtual void UseGlobalCamera() = 0;
    virtual void LeaveCinemaMode() = 0;
    virtual void RecomputeCameraDolly() = 0;
    // The party's first member and the global camera learn of each other.
    virtual void LinkLeaderAndCamera() = 0;
    virtual void CreateGlobalCamera() = 0;
    virtual bool HasCurrentCamera() const = 0;
    // The current camera as the scene's objects read it, or null.
    virtual const XSceneCamera* GetCurrentCamera() const = 0;
    virtual float GetCameraFieldOfView() const = 0;
    virtual void FadeCamera(bool fadeIn, bool immediate) = 0;
    virtual void CopyAreaCameraSettings(XSceneObject& area) = 0;
    // The view centre, at, front, up and right vectors of a start position and its look-at
    // point; then the heading reset.
    virtual void SetGlobalCameraView(const Vec3 (&view)[5], const Vec3& lookAt) = 0;
    virtual void ResetControls() = 0;
    // A rumble motor's speed: the object's own when it is a player with rumble on, else every
    // player's of the party.
    virtual void SetRumble(XSceneObject* object, bool leftMotor, uint16_t speed) = 0;
    // Camera settings the world render reads; false for any the camera does not have set.
    virtual bool GetCameraFlag(const char* key) const = 0;
    virtual bool HidesInterface() const = 0;
    virtual void RenderCameraEffects() = 0;
    virtual void RestoreFrameCamera() = 0;

    // the render passes above the rendering core (shadows, glow, refraction, post-processing)
    enum RenderPass : int {
        PASS_AMBIENT_OCCLUSION_DEPTH,
        PASS_STATIC_SHADOW_MAP,
        PASS_DYNAMIC_SHADOW_MAP,
        PASS_GLOW_PRE,
        PASS_GLOW_POST,
        PASS_REFRACTION_BEGIN,
        PASS_REFRACTION_MIDDLE,
        PASS_REFRACTION_END,
        PASS_AMBIENT_OCCLUSION,
        PASS_DEPTH_OF_FIELD,
        PASS_FAKE_HDR,
    };
    virtual void RunRenderPass(RenderPass pass) = 0;
    // The player's drawing options ("Glow", "Screen Refraction").
    virtual bool GetPlayerOption(const char* name) const = 0;
    virtual void DrawDecals(int ring) = 0;
    // The basic effect the scene's own geometry draws with, or null.
    virtual XSceneBasicEffect* GetBasicEffect() const = 0;

    // items and particles
    // The pickup definition of that name in the inventory, or null.
    virtual const XPickupItemInfo* FindPickupItem(const char* name) const = 0;
    // The party members that may collect pickups.
    virtual int GetPickupCollectorCount() const = 0;
    virtual XPickupCollector* GetPickupCollector(int index) const = 0;
    // The inventory's impact effect of that name applied at the position: its camera shake on
    // the current camera and the local player's rumble; nothing when there is no such effect or
    // no current camera.
    virtual void ApplyImpactEffect(const char* name, const Vec3& position) = 0;
    // The engine's slow-motion effect: scale 'level', held 'duration' seconds between its
    // ease-in and ease-out, with the cues played at its start and end.
    virtual void StartTimeEffect(float level, float duration, float easeIn, float easeOut, const char* startCue,
                                 const char* endCue) = 0;
    // The local player's character controller learns that the static scene changed (a
    // collidable was removed or added).
    virtual void NotifySceneChanged() = 0;
    // A particle emitter of that name spawned at the position by the moving-object manager.
    virtual XSceneObject* SpawnParticleEmitter(const char* name, const Vec3& position) = 0;
    // A spawned emitter's particles fly to 'attractor' (none: they stop) with that attractor
    // mode and gravity; anything but a particle emitter is left alone.
    virtual void SetEmitterAttractor(XSceneObject& emitter, XPlacedObject* attractor, int mode, float gravity) = 0;

    // triggers
    // Runs the trigger's test with an object that may set it off.
    virtual void TestTrigger(XSceneObject& trigger, XSceneObject& object) = 0;

    // scripts
    // The area's compiled script bundle and its script, started with the area as its object.
    virtual void InitAreaScript(XSceneObject& area, const char* bundlePath) = 0;
    virtual void FreeAreaScript(XSceneObject& area) = 0;
    virtual void CallScriptHandler(XSceneObject& object, const char* handler) = 0;

    // the interface
    virtual bool IsInterfaceMenuMode() const = 0;
    virtual bool IsInterfacePaused() const = 0;
    // The interface manager's flag that draws far billboards too.
    virtual bool IsInterfaceDrawOverride() const = 0;
    virtual void PostHudEvent(int event, int argument) = 0;
    virtual bool IsMessageBoxShown() const = 0;
    virtual XSceneObject* GetMessageScreen() const = 0;
    virtual XSceneObject* GetCurrentScreen() const = 0;
    virtual void ShowOnlyMainHud() = 0;
    // The interface path: false when the interface has nothing to show.
    virtual bool UpdateInterface() = 0;
    virtual void PostUpdateInterface() = 0;
    virtual void DrawInterface() = 0;
    virtual void DrawInterfaceContainer() = 0;
    virtual void ResetMouseFrameState() = 0;
    // The current screen's own post-processing over the drawn interface.
    virtual void RunInterfacePostProcess() = 0;
    // While a shadow map draws, the current camera looks from its light (so culling and
    // camera-facing objects follow the light), then the camera before it comes back.
    struct LightCamera {
        Vec3 eye;
        Vec3 target;
        Vec3 up;
        Mat4 projection;
        float nearClip = 0.1f;
        float farClip = 100.0f;
        bool orthographic = false;
    };
    virtual void BeginLightCamera(const LightCamera& camera) = 0;
    virtual void EndLightCamera() = 0;
    // A viewport's camera made current with its view set up; false when it is no camera.
    // RestoreFrameCamera brings the main camera back.
    virtual bool UseViewportCamera(XSceneObject* camera) = 0;
};
