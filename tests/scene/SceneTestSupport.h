/*
 * Lets scene code run without the game above it. SceneFixture swaps the global paths, clocks and
 * scene pointer for its own, gives the scene a host and a light list and then initializes it; its
 * destructor releases the area and puts the globals back. While the scene runs, its calls land in
 * RecordingHost, which notes many of them as text and answers from plain fields that a test can
 * set beforehand. Files for the scene can be built with Bytes and stored through WriteSceneFile.
 */
#pragma once
// Shared pieces of the scene tests: a host that records what the scene asks above itself, a
// scene folder in a temporary directory with the resource paths pointed at it, the engine
// clocks, and a writer of the little-endian fields the scene's files are made of.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "objects/XObjectModelTypes.h"
#include "resources/XResourceMgr.h"
#include "scene/XSceneLightList.h"
#include "scene/XSceneSound.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"
#include "support/NullSceneHost.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The game's sound as the world's objects reach it, recording the cues played on emitters.
class RecordingSceneSound final : public XSceneSound {
public:
    bool StopEmitterCues(XSoundEmitter*) override { return false; }
    void StopCuesByKey(XObjectHandle) override {}
    bool PlayEmitterCue(int bank, const char* cueName, XSoundEmitter* emitter) override
    {
        // The cue name is copied, so the entry outlives the caller's string; the emitter is only
        // pointed at and may be gone when a test looks.
        played.push_back({bank, cueName, emitter});
        return true;
    }
    struct Played {
        int bank;
        std::string cue;
        XSoundEmitter* emitter;
    };
    std::vector<Played> played;
};

// The calls the tests look at, by name, in order.
class RecordingHost : public NullSceneHost {
public:
    // An entry is the call's name, sometimes shortened, followed by those arguments the method
    // chooses to record, separated by spaces.
    std::vector<std::string> calls;
    bool worldRunning = false;
    bool menuMode = false;
    bool interfaceShows = true;
    bool hidesInterface = false;
    // Not owned: the test keeps these objects alive for as long as the scene may ask for them.
    XSceneObject* messageScreen = nullptr;
    XSceneObject* globalCamera = nullptr;
    std::string areaName;

    // Forgets the calls only; flags, area name, reported file and light camera stay.
    void Clear() { calls.clear(); }
    // Compares whole entries, arguments included: Called("Fade in") does not find "Fade in now".
    bool Called(const std::string& name) const
    {
        for (const std::string& call : calls) {
            if (call == name)
                return true;
        }
        return false;
    }

    void SetWorldRunning(bool running) override { worldRunning = running; calls.push_back("SetWorldRunning"); }
    float GetCameraFieldOfView() const override { return fieldOfView; }
    float fieldOfView = 0.0f;
    // The pointer leads into areaName and holds only until that string changes.
    const char* GetAreaName() const override { return areaName.c_str(); }
    void SetAreaName(const char* name) override { areaName = name; calls.push_back("SetAreaName"); }
    void RestartAreaChangeTimer() override { calls.push_back("RestartAreaChangeTimer"); }
    void ReportException(int kind, const char* fileName) override
    {
        calls.push_back("ReportException " + std::to_string(kind));
        // A null name becomes an empty one, as a std::string cannot be assigned a null pointer.
        reportedFile = fileName ? fileName : "";
    }
    std::string reportedFile;  // the file named by the last report
    void StopAllSound() override { calls.push_back("StopAllSound"); }
    void ApplyImpactEffect(const char* name, const Vec3&) override { calls.push_back(std::string("ApplyImpactEffect ") + name); }
    void StartTimeEffect(float level, float duration, float, float, const char* startCue, const char*) override
    {
        // std::to_string writes six decimals: level 0.5, duration 2 and cue "slow" give
        // "StartTimeEffect 0.500000 2.000000 slow".
        calls.push_back("StartTimeEffect " + std::to_string(level) + " " + std::to_string(duration) + " " + startCue);
    }
    void NotifySceneChanged() override { calls.push_back("NotifySceneChanged"); }
    bool PlayCue(int bank, const char* cue) override
    {
        calls.push_back("PlayCue " + std::to_string(bank) + " " + cue);
        return true;
    }
    void ClearShots() override { calls.push_back("ClearShots"); }
    void EmptyDecals() override { calls.push_back("EmptyDecals"); }
    void RemoveHolograms() override { calls.push_back("RemoveHolograms"); }
    void ClearParticleSystems() override { calls.push_back("ClearParticleSystems"); }
    void ForgetCombatZone() override { calls.push_back("ForgetCombatZone"); }
    void ResetPartyLists() override { calls.push_back("ResetPartyLists"); }
    void StopLeaderAnimations() override { calls.push_back("StopLeaderAnimations"); }
    void RefreshPartyForArea() override { calls.push_back("RefreshPartyForArea"); }
    void UseGlobalCamera() override { calls.push_back("UseGlobalCamera"); }
    void LeaveCinemaMode() override { calls.push_back("LeaveCinemaMode"); }
    void CopyAreaCameraSettings(XSceneObject&) override { calls.push_back("CopyAreaCameraSettings"); }
    void PlaceLeader(const Mat4&) override { calls.push_back("PlaceLeader"); }
    void SetGlobalCameraView(const Vec3 (&)[5], const Vec3&) override { calls.push_back("SetGlobalCameraView"); }
    void ResetControls() override { calls.push_back("ResetControls"); }
    void TestTrigger(XSceneObject& trigger, XSceneObject& object) override
    {
        calls.push_back(std::string("TestTrigger ") + trigger.GetName() + " " + object.GetName());
    }
    void CallScriptHandler(XSceneObject& object, const char* handler) override
    {
        calls.push_back(std::string("Handler ") + object.GetName() + " " + handler);
    }
    void FadeCamera(bool fadeIn, bool immediate) override
    {
        calls.push_back(std::string("Fade ") + (fadeIn ? "in" : "out") + (immediate ? " now" : ""));
    }
    bool HasCurrentCamera() const override { return true; }
    bool IsInterfaceMenuMode() const override { return menuMode; }
    XSceneObject* GetMessageScreen() const override { return messageScreen; }
    XSceneObject* GetGlobalCamera() const override { return globalCamera; }
    bool UpdateInterface() override
    {
        calls.push_back("UpdateInterface");
        return interfaceShows;
    }
    void PostUpdateInterface() override { calls.push_back("PostUpdateInterface"); }
    void DrawInterface() override { calls.push_back("DrawInterface"); }
    void DrawInterfaceContainer() override { calls.push_back("DrawInterfaceContainer"); }
    void RunInterfacePostProcess() override { calls.push_back("RunInterfacePostProcess"); }
    void BeginLightCamera(const LightCamera& camera) override
    {
        calls.push_back("BeginLightCamera");
        lightCamera = camera;
    }
    void EndLightCamera() override { calls.push_back("EndLightCamera"); }
    bool UseViewportCamera(XSceneObject* camera) override
    {
        // With no camera the entry ends in a space after the name, and the answer is false.
        calls.push_back(std::string("UseViewportCamera ") + (camera ? camera->GetName() : ""));
        return camera != nullptr;
    }
    void RestoreFrameCamera() override { calls.push_back("RestoreFrameCamera"); }
    LightCamera lightCamera;
    bool HidesInterface() const override { return hidesInterface; }
    void PrepareLeaderView() override { calls.push_back("PrepareLeaderView"); }
    void UpdateGameMgr() override
    {
        calls.push_back("UpdateGameMgr");
        // Noting the count here and in UpdateAmmunition shows on which side of the physics step
        // each call falls: equal counts mean that no step ran between them.
        RecordPhysicsSteps();
    }
    void UpdateAmmunition() override
    {
        // Recorded only when steps are counted, so the call lists of other tests are free of it.
        if (physicsSteps)
            calls.push_back("UpdateAmmunition");
        RecordPhysicsSteps();
    }
    // When set, the calls around the physics step also record how many steps physics has run.
    std::function<uint64_t()> physicsSteps;
    void RecordPhysicsSteps()
    {
        if (physicsSteps)
            calls.push_back("Steps " + std::to_string(physicsSteps()));
    }
    void RunRenderPass(RenderPass pass) override { calls.push_back("Pass " + std::to_string(pass)); }
    void ResetMouseFrameState() override { calls.push_back("ResetMouseFrameState"); }
};

// Little-endian fields of the engine's files.
class Bytes {
public:
    Bytes& Int(int32_t value)
    {
        // Low byte first: 519 is 0x207 and becomes 07 02 00 00. The shift is made on the unsigned
        // value, so -1 gives four FF bytes.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<char>(static_cast<uint32_t>(value) >> (8 * i)));
        return *this;
    }
    Bytes& Byte(uint8_t value)
    {
        m_bytes.push_back(static_cast<char>(value));
        return *this;
    }
    Bytes& Float(float value)
    {
        uint32_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        // Copies the bit pattern, not the value: 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
        std::memcpy(&bits, &value, sizeof bits);
        return Int(static_cast<int32_t>(bits));
    }
    Bytes& String(const std::string& text)
    {
        // A 16-bit length, low byte first, then the characters with no terminator: "icon" becomes
        // 04 00 and its four letters. The text must stay below 65536 bytes for the length to be
        // right.
        m_bytes.push_back(static_cast<char>(text.size() & 0xFF));
        m_bytes.push_back(static_cast<char>(text.size() >> 8));
        m_bytes += text;
        return *this;
    }
    Bytes& Raw(const std::string& bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    // A reference into this object: at the end of a chain on a temporary Bytes, copy the result
    // within the same statement.
    const std::string& Get() const { return m_bytes; }

private:
    std::string m_bytes;
};

// A scene folder ("media/PC/scene" under a temporary root) that the scene's paths point at,
// the engine clocks, and a scene with a recording host published as g_pScene.
class SceneFixture {
public:
    SceneFixture()
    {
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        m_paths.m_strRootPath = root.Path().c_str();
        // Each global is saved before it is replaced, so the destructor can put back whatever was
        // set before this fixture.
        m_savedPaths = XResourceMgr::GetInstance().GetPathState();
        XResourceMgr::GetInstance().SetPathState(&m_paths);
        m_savedClocks = g_pEngineClocks;
        g_pEngineClocks = &clocks;
        m_savedScene = g_pScene;
        g_pScene = &scene;
        scene.SetHost(&host);
        scene.SetLightList(&lights);
        scene.Initialize();
    }
    ~SceneFixture()
    {
        // Comes first, while the scene pointer, clocks and paths are still the fixture's own, so
        // that the release can use them.
        scene.ReleaseArea();
        g_pScene = m_savedScene;
        g_pEngineClocks = m_savedClocks;
        XResourceMgr::GetInstance().SetPathState(m_savedPaths);
    }

    // Writes a file below the scene folder ("Harbor/Region.bin").
    void WriteSceneFile(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = std::filesystem::path(root.Path()) / "media/PC/scene" / relative;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes as given on every platform, and the temporary stream closes
        // the file at the end of the statement.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Members are destroyed in reverse order, so the scene goes before the lights, host, clocks
    // and folder declared ahead of it.
    TempFolder root;
    XEngineClocks clocks;
    RecordingHost host;
    XSceneLightList lights;
    XSceneWin32 scene;

private:
    // The resource manager is given this object's address, so the old path state must be back
    // before the fixture goes.
    XResourcePathState m_paths;
    const XResourcePathState* m_savedPaths = nullptr;
    XEngineClocks* m_savedClocks = nullptr;
    XSceneWin32* m_savedScene = nullptr;
};

// The scene answers to 'host' while this lives, then to the fixture's own host again.
struct ScopedSceneHost {
    ScopedSceneHost(SceneFixture& fixture, XSceneHost& host) : world(fixture) { world.scene.SetHost(&host); }
    // Goes back to the fixture's host, not to the one set before: an outer ScopedSceneHost is not
    // reinstated when an inner one ends.
    ~ScopedSceneHost() { world.scene.SetHost(&world.host); }
    // A copy would reset the host when it ended, while the original still lives.
    ScopedSceneHost(const ScopedSceneHost&) = delete;
    ScopedSceneHost& operator=(const ScopedSceneHost&) = delete;
    SceneFixture& world;
};
