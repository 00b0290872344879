#pragma once
// XSceneHost, what the scene asks of the systems above it: sound, shots and holograms, the
// party, AI, cameras, the game and interface managers, particles, scripts and the engine's
// own flags. The scene and its regions and areas call only this; the engine implements it by
// forwarding to its managers, and tests install a recording double. Every operation has a
// default that does nothing (or answers "nothing there"), so a scene works headless with the
// base class alone. Game thread only.

#include "core/XMatrix.h"
#include "core/XVector.h"

#include <cstdint>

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
    virtual bool IsArchiveMode() const { return false; }
    virtual bool IsMediaError() const { return false; }
    virtual bool IsLoadingScreenActive() const { return false; }
    virtual void SetWorldRunning(bool /*running*/) {}
    // The name of the area the game manager goes to next (the engine's area name).
    virtual const char* GetAreaName() const { return ""; }
    virtual void SetAreaName(const char* /*name*/) {}
    virtual void ReportException(int /*kind*/, const char* /*fileName*/) {}

    // sound
    virtual void StopAllSound() {}
    // True when the cue of the bank exists and started.
    virtual bool PlayCue(int /*bank*/, const char* /*cue*/) { return false; }
    virtual void StopCategory(int /*category*/) {}
    virtual void StopCue(const char* /*cue*/) {}

    // shots, holograms, particles, AI, game manager
    virtual void ClearShots() {}
    virtual void RemoveHolograms() {}
    virtual void ClearParticleSystems() {}
    virtual void ForgetCombatZone() {}
    virtual void UpdateGameMgr() {}
    virtual void UpdateAmmunition() {}
    virtual void SetAmmunitionLightEnv(XObjectMgr* /*lightEnv*/) {}
    virtual void SetupAmmunitionPrimitives() {}
    virtual void DrawAmmunitionEffects() {}
    virtual void RestartAreaChangeTimer() {}
    // The game manager's game time in seconds, and this frame's step.
    virtual float GetGameTime() const { return 0.0f; }
    virtual float GetFrameTime() const { return 0.0f; }
    // The party leader's par-time factor for a difficulty.
    virtual float GetParTimeFactor(int /*difficulty*/) const { return 0.0f; }
    virtual void EmptyDecals() {}

    // the party: the object itself is linked into the scene; these are its own operations
    virtual void ResetPartyLists() {}
    virtual void StopLeaderAnimations() {}
    // Step 12 of an area change: party cameras, AI, the network host's leader state, the party.
    virtual void RefreshPartyForArea() {}
    virtual void PlaceLeader(const Mat4& /*placement*/) {}
    virtual void PrepareLeaderView() {}

    // cameras
    virtual XSceneObject* GetGlobalCamera() const { return nullptr; }
    virtual void UseGlobalCamera() {}
    virtual void LeaveCinemaMode() {}
    virtual void RecomputeCameraDolly() {}
    // The party's first member and the global camera learn of each other.
    virtual void LinkLeaderAndCamera() {}
    virtual void CreateGlobalCamera() {}
    virtual bool HasCurrentCamera() const { return false; }
    // The current camera as the scene's objects read it, or null.
    virtual const XSceneCamera* GetCurrentCamera() const { return nullptr; }
    virtual float GetCameraFieldOfView() const { return 0.0f; }
    virtual void FadeCamera(bool /*fadeIn*/, bool /*immediate*/) {}
    virtual void CopyAreaCameraSettings(XSceneObject& /*area*/) {}
    // The view centre, at, front, up and right vectors of a start position and its look-at
    // point; then the heading reset.
    virtual void SetGlobalCameraView(const Vec3 (&/*view*/)[5], const Vec3& /*lookAt*/) {}
    virtual void ResetControls() {}
    // A rumble motor's speed: the object's own when it is a player with rumble on, else every
    // player's of the party.
    virtual void SetRumble(XSceneObject* /*object*/, bool /*leftMotor*/, uint16_t /*speed*/) {}
    // Camera settings the world render reads; false for any the camera does not have set.
    virtual bool GetCameraFlag(const char* /*key*/) const { return false; }
    virtual bool HidesInterface() const { return false; }
    virtual void RenderCameraEffects() {}
    virtual void RestoreFrameCamera() {}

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
    virtual void RunRenderPass(RenderPass /*pass*/) {}
    // The player's drawing options ("Glow", "Screen Refraction").
    virtual bool GetPlayerOption(const char* /*name*/) const { return false; }
    virtual void DrawDecals(int /*ring*/) {}
    // The basic effect the scene's own geometry draws with, or null.
    virtual XSceneBasicEffect* GetBasicEffect() const { return nullptr; }

    // items and particles
    // The pickup definition of that name in the inventory, or null.
    virtual const XPickupItemInfo* FindPickupItem(const char* /*name*/) const { return nullptr; }
    // The party members that may collect pickups.
    virtual int GetPickupCollectorCount() const { return 0; }
    virtual XPickupCollector* GetPickupCollector(int /*index*/) const { return nullptr; }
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
    virtual XSceneObject* SpawnParticleEmitter(const char* /*name*/, const Vec3& /*position*/) { return nullptr; }

    // triggers
    // Runs the trigger's test with an object that may set it off.
    virtual void TestTrigger(XSceneObject& /*trigger*/, XSceneObject& /*object*/) {}

    // scripts
    // The area's compiled script bundle and its script, started with the area as its object.
    virtual void InitAreaScript(XSceneObject& /*area*/, const char* /*bundlePath*/) {}
    virtual void FreeAreaScript(XSceneObject& /*area*/) {}
    virtual void CallScriptHandler(XSceneObject& /*object*/, const char* /*handler*/) {}

    // the interface
    virtual bool IsInterfaceMenuMode() const { return false; }
    virtual bool IsInterfacePaused() const { return false; }
    // The interface manager's flag that draws far billboards too.
    virtual bool IsInterfaceDrawOverride() const { return false; }
    virtual void PostHudEvent(int /*event*/, int /*argument*/) {}
    virtual bool IsMessageBoxShown() const { return false; }
    virtual XSceneObject* GetMessageScreen() const { return nullptr; }
    virtual XSceneObject* GetCurrentScreen() const { return nullptr; }
    virtual void ShowOnlyMainHud() {}
    // The interface path: false when the interface has nothing to show.
    virtual bool UpdateInterface() { return false; }
    virtual void PostUpdateInterface() {}
    virtual void DrawInterface() {}
    virtual void DrawInterfaceContainer() {}
    virtual void ResetMouseFrameState() {}
};
