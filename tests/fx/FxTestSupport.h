/*
 * Lets a test describe a particle definition in code and get a live emitter from it without
 * reading a file. Define stores a set-up function under a name; when Spawn asks the object manager
 * for an emitter, the registered handler looks that name up in the same map, builds the definition
 * and runs the function on it. A definition therefore has to be given before the first Spawn that
 * uses it. The fixture also resets the state shared between tests: the resource manager, the
 * particle arena and the random seeds.
 */
#pragma once
// Particle definitions made in memory by name for emitter tests, an object manager to hold
// the emitters, a fixed seed for the particles' generator and a clean arena.

#include "core/XRandom.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleMgr.h"
#include "fx/XParticleTypes.h"
#include "objects/XObjectMgr.h"
#include "objects/XObjectRegistry.h"
#include "resources/XResourceHandlerBase.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "scene/XSceneCamera.h"
#include "scene/XSceneTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

using ParticleSetup = std::function<void(XParticle&)>;

// The definition's name in a particle file's path ("...\\particles\\Sparks.bin" is "Sparks").
inline std::string ParticleNameOfPath(const char* path)
{
    // A null path is treated as empty, since std::string must not be built from a null pointer.
    std::string name(path ? path : "");
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // Cuts the extension only when something stands before it, so a bare .bin keeps its name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0)
        name.erase(name.size() - 4);
    return name;
}

// Definitions of the names it was given, each made with its set-up at its first load.
class MemoryParticleHandler : public XResourceHandlerBase {
public:
    // The map is borrowed, not copied: definitions added later are seen, and the map has to
    // outlive the handler.
    explicit MemoryParticleHandler(std::map<std::string, ParticleSetup>* setups) : m_setups(setups) {}

    void* CreateFromMemory(XFileBuffer&) override { return nullptr; }
    void* LoadFromFile(const char* path, int, const char*, uint32_t*) override
    {
        const std::string name = ParticleNameOfPath(path);
        auto found = m_setups->find(name);
        // A name without a set-up fails to load, so a misspelt name does not yield a default
        // definition.
        if (found == m_setups->end())
            return nullptr;
        auto* particle = new XParticle;
        particle->SetName(name.c_str());
        found->second(*particle);
        // Runs after the test's function so that it works from the values set there.
        particle->SetupUVAnimation();
        return particle;
    }
    bool Unload(void* resource) override
    {
        // The cast back to XParticle is needed for the destructor to run; deleting through a void
        // pointer is undefined.
        delete static_cast<XParticle*>(resource);
        return true;
    }

private:
    std::map<std::string, ParticleSetup>* m_setups;
};

// Looks along +y from (0, -10, 0): right +x, up +z.
class FixedCamera : public XSceneCamera {
public:
    Vec3 GetPosition() const override { return {0, -10, 0}; }
    Vec3 GetEyePosition() const override { return {0, -10, 0}; }
    float GetHeading() const override { return 0.0f; }
    // Index 0 is the right axis; any other index gives the up axis.
    Vec3 GetViewAxis(int index) const override { return index == 0 ? Vec3(1, 0, 0) : Vec3(0, 0, 1); }
    Vec3 GetViewReferencePoint() const override { return {0, 0, 0}; }
    // Returns false and leaves both plane arguments unwritten, so a caller must not read them.
    bool GetFrustumPlanes(Plane (&)[kSidePlaneCount], Plane&) const override { return false; }
    const Mat4& GetViewProjection() const override { return m_viewProjection; }
    bool IsSphereInFrustum(const Vec3&, float) const override { return true; }
    bool IsBoxInFrustum(const XAABB&) const override { return true; }

private:
    Mat4 m_viewProjection;
};

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterSceneTypes();
        RegisterParticleTypes();
        XResourceMgr::GetInstance().SetHandler(RESOURCE_PARTICLE, new MemoryParticleHandler(&m_setups));
        XParticleArena::Get().Clear();
        // Fixed seeds give each test the same random sequence, whichever tests ran before it.
        FastRandom::s_state = 12345u;
        SetNextRandomState(777u);
        m_manager.SetName("Room");
    }
    void TearDown() override
    {
        // The emitters go first, while the definitions they were made from are still held by the
        // resource manager; the arena is cleared last.
        XParticleMgr::Instance().DeleteSpawnedEmitters();
        m_manager.ClearChildren();
        XResourceMgr::GetInstance().Shutdown();
        XParticleArena::Get().Clear();
    }

    // Replaces an earlier set-up of the same name, but does not touch a definition already built
    // from it.
    void Define(const std::string& name, ParticleSetup setup) { m_setups[name] = std::move(setup); }

    // An activated emitter of the definition, at the origin.
    XParticleEmitter* Spawn(const char* name, int upgradeLevel = 0)
    {
        return XCast<XParticleEmitter>(m_manager.SpawnEmitter(name, XPlacement(), upgradeLevel, 0));
    }

    // Counts the slots whose born flag is set; the slot count itself also includes slots with no
    // particle.
    static int Born(const XParticleEmitter& emitter)
    {
        int born = 0;
        for (int i = 0; i < emitter.GetSlotCount(); ++i)
            born += emitter.GetSlots().born[i] ? 1 : 0;
        return born;
    }

    // Members are destroyed in reverse order: the manager goes before the registry scope, and both
    // go before the map. Keep this order when adding members.
    std::map<std::string, ParticleSetup> m_setups;
    XObjectRegistry::Scope m_registry;
    XObjectMgr m_manager;
};
