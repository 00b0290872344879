// Spawning children by name: emitters of particle definitions, effectors, and placed meshes of
// the mesh table's mesh objects; what each creates, where it goes, and null when a name names
// nothing.
#include "ObjectModelTestClasses.h"

#include "core/XGlobalManagers.h"
#include "render/XMeshObject.h"
#include "render/XMeshTable.h"
#include "fx/XParticle.h"
#include "fx/XParticleEmitter.h"
#include "fx/XParticleTypes.h"
#include "resources/XResourceHandlerBase.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "scene/XParticleEffector.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XSceneTypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The definition's name in a particle file's path ("...\\particles\\Sparks.bin" is "Sparks").
inline std::string ParticleNameOfPath(const char* path)
{
    // A std::string cannot be built from a null pointer, so a null path is replaced before
    // construction.
    std::string name(path ? path : "");
    // Both separators are searched, so the last one of either kind ends the directory part.
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    // The size test comes first because size() - 4 would wrap around for a shorter name and
    // compare would throw. A name that is just ".bin" has size 4, fails the test and stays as it
    // is.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0)
        name.erase(name.size() - 4);
    return name;
}

// Particle definitions of the names it knows; remembers every load it was asked for.
class XTestParticleHandler : public XResourceHandlerBase {
public:
    // The handler keeps a bare pointer to the load list and writes through it on each load, so the
    // list must outlive the handler's use.
    explicit XTestParticleHandler(std::set<std::string> known, std::vector<std::pair<std::string, std::string>>* loads)
        : m_known(std::move(known)), m_loads(loads)
    {
    }

    void* CreateFromMemory(XFileBuffer&) override { return nullptr; }
    void* LoadFromFile(const char* path, int, const char* extra, uint32_t*) override
    {
        const std::string name = ParticleNameOfPath(path);
        // The request is recorded before the name is checked, so failed loads are counted too. A
        // null extra is replaced because a string cannot be built from it.
        m_loads->emplace_back(name, extra ? extra : "");
        if (!m_known.count(name))
            return nullptr;
        // The new definition leaves as a void pointer and is freed in Unload, which casts it back
        // to the same type. Both places must name the same class, since a void pointer carries no
        // type to check.
        auto* particle = new XParticle;
        particle->SetName(name.c_str());
        return particle;
    }
    bool Unload(void* resource) override
    {
        delete static_cast<XParticle*>(resource);
        return true;
    }

private:
    std::set<std::string> m_known;
    std::vector<std::pair<std::string, std::string>>* m_loads;
};

XPlacement At(float x, float y, float z)
{
    return XPlacement(Vec3(x, y, z));
}

// The names cover each combination: "Crate" is both a mesh object and a particle definition,
// "Barrel" only a mesh object, "Sparks" only a definition and "Smoke" neither. Adding a name to
// one side changes which branch SpawnObject takes for it.
class XObjectMgrSpawn : public XObjectModelTest {
protected:
    void SetUp() override
    {
        XObjectModelTest::SetUp();
        RegisterSceneTypes();
        RegisterParticleTypes();
        // Only "Sparks" and "Crate" load. A request for another name is still noted in m_loads but
        // yields null.
        XResourceMgr::GetInstance().SetHandler(RESOURCE_PARTICLE,
                                               new XTestParticleHandler({"Sparks", "Crate"}, &m_loads));
        m_crate.SetName("Crate");
        m_barrel.SetName("Barrel");
        m_table.AddMeshObject(&m_crate);
        m_table.AddMeshObject(&m_barrel);
        // The table is published through the global that SpawnObject depends on, and the earlier
        // pointer is kept for TearDown.
        m_previousTable = std::exchange(g_pMeshTable, &m_table);
        m_manager.SetName("Room");
    }
    void TearDown() override
    {
        // The children go first, while the mesh table and the loaded definitions that active
        // emitters point to still exist. The global is then put back before m_table dies with the
        // fixture, and the resources are shut down last.
        m_manager.ClearChildren();
        g_pMeshTable = m_previousTable;
        XResourceMgr::GetInstance().Shutdown();
    }

    // Counts requests, not successes, by exact spelling. The second string of each pair, the
    // manager's name, is ignored.
    int LoadsOf(const std::string& name) const
    {
        int count = 0;
        for (const auto& load : m_loads)
            count += load.first == name;
        return count;
    }

    // Declared first and so destroyed last, which keeps the list valid for as long as the other
    // members exist.
    std::vector<std::pair<std::string, std::string>> m_loads;
    XMeshObject m_crate;
    XMeshObject m_barrel;
    // The table is given this function to load the definition that goes with a mesh object's name.
    // The written return type makes it return the base pointer instead of XParticle*. The table
    // comes after the mesh objects whose addresses it holds, so it is destroyed before them.
    XMeshTable m_table{[](const char* name, const char* managerName) -> XFileObjectTyped* {
        return XParticle::LoadByName(name, managerName);
    }};
    XMeshLookup* m_previousTable = nullptr;
    XObjectMgr m_manager;
};

TEST_F(XObjectMgrSpawn, CreateEmitterAddsANamedPlacedEmitterWithoutActivatingIt)
{
    // The last two arguments are the upgrade level and the bone traversal, given different values
    // so that a swap would show below.
    XParticleEmitter* emitter = XCast<XParticleEmitter>(m_manager.CreateEmitter("Sparks", At(1, 2, 3), 2, 1));
    ASSERT_NE(emitter, nullptr);
    ASSERT_EQ(m_manager.GetChildCount(), 1);
    EXPECT_EQ(m_manager.GetChildren().GetHead()->value.Get(), emitter);
    EXPECT_EQ(emitter->GetParentMgr(), &m_manager);
    EXPECT_STREQ(emitter->GetName(), "Sparks");
    EXPECT_STREQ(emitter->GetParticleName(), "Sparks");
    EXPECT_EQ(emitter->GetPlacement(), At(1, 2, 3));
    EXPECT_EQ(emitter->GetUpgradeLevel(), 2);
    EXPECT_EQ(emitter->GetBoneTraversal(), 1);
    // The definition was already loaded to check the name, yet the emitter holds no pointer to it
    // until it is activated.
    EXPECT_EQ(emitter->GetDefinition(), nullptr);
    // The definition is looked up with the manager's name along.
    ASSERT_FALSE(m_loads.empty());
    EXPECT_EQ(m_loads[0], std::make_pair(std::string("Sparks"), std::string("Room")));
}

TEST_F(XObjectMgrSpawn, SpawnEmitterActivatesTheEmitterSoThatItHasItsDefinition)
{
    XParticleEmitter* emitter = XCast<XParticleEmitter>(m_manager.SpawnEmitter("Sparks", At(0, 0, 5), 0, 2));
    ASSERT_NE(emitter, nullptr);
    ASSERT_NE(emitter->GetDefinition(), nullptr);
    EXPECT_STREQ(emitter->GetDefinition()->GetName(), "Sparks");
    EXPECT_EQ(emitter->GetBoneTraversal(), 2);

    // This variant takes no bone traversal and leaves it at 0; its last argument is the upgrade
    // level.
    XParticleEmitter* plain = XCast<XParticleEmitter>(m_manager.SpawnEmitterDefault("Sparks", At(0, 0, 6), 3));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetBoneTraversal(), 0);
    EXPECT_EQ(plain->GetUpgradeLevel(), 3);
    EXPECT_EQ(plain->GetDefinition(), emitter->GetDefinition());   // definitions are shared
    EXPECT_EQ(m_manager.GetChildCount(), 2);
}

TEST_F(XObjectMgrSpawn, EmittersOfUnknownDefinitionsAreNotCreated)
{
    // The cast gives the three elements one type. A bare nullptr would deduce a different one and
    // the list would not compile.
    for (const char* name : {"Smoke", "", static_cast<const char*>(nullptr)}) {
        const char* label = name ? name : "(null)";
        EXPECT_EQ(m_manager.CreateEmitter(name, At(0, 0, 0), 0, 0), nullptr) << label;
        EXPECT_EQ(m_manager.SpawnEmitter(name, At(0, 0, 0), 0, 0), nullptr) << label;
        EXPECT_EQ(m_manager.SpawnEmitterDefault(name, At(0, 0, 0), 0), nullptr) << label;
        // Checked after all three calls, so a refused name must not leave a half-made child
        // behind.
        EXPECT_EQ(m_manager.GetChildCount(), 0) << label;
    }
}

TEST_F(XObjectMgrSpawn, CreateEffectorAddsAnEffectorForTheNamedParticles)
{
    XParticleEffector* effector = XCast<XParticleEffector>(m_manager.CreateEffector(At(4, 0, 0), "Sparks", -9.5f));
    ASSERT_NE(effector, nullptr);
    EXPECT_EQ(effector->GetParentMgr(), &m_manager);
    EXPECT_EQ(m_manager.GetChildCount(), 1);
    EXPECT_EQ(effector->GetPlacement(), At(4, 0, 0));
    EXPECT_STREQ(effector->GetParticleName(), "Sparks");
    EXPECT_EQ(effector->GetGravity(), -9.5f);
    EXPECT_TRUE(effector->AppliesTo("Sparks"));
    // Particle names are compared with regard to case here, unlike the mesh object names that
    // SpawnObject looks up.
    EXPECT_FALSE(effector->AppliesTo("sparks"));

    XParticleEffector* everyParticle = XCast<XParticleEffector>(m_manager.CreateEffector(XPlacement(), "", 1.0f));
    EXPECT_TRUE(everyParticle->AppliesTo("Smoke"));
}

TEST_F(XObjectMgrSpawn, SpawnObjectOfAMeshObjectsNameSpawnsAPlacedMeshOfIt)
{
    // The lookup ignores case, and the spawned object takes the mesh object's own spelling,
    // "Barrel", not the one asked for. That the handler knows no "Barrel" definition does not
    // prevent the spawn.
    XSceneObject* object = m_manager.SpawnObject("barrel", At(7, 8, 9), 0);
    XPlacedObjectMesh* mesh = XCast<XPlacedObjectMesh>(object);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetParentMgr(), &m_manager);
    EXPECT_STREQ(mesh->GetName(), "Barrel");
    EXPECT_STREQ(mesh->GetModelName(), "Barrel");
    EXPECT_EQ(mesh->GetPlacement(), At(7, 8, 9));
    EXPECT_EQ(m_manager.GetChildCount(), 1);
}

TEST_F(XObjectMgrSpawn, AMeshObjectsParticleDefinitionIsRequestedTheFirstTimeItsNameIsSpawned)
{
    ASSERT_NE(m_manager.SpawnObject("Crate", At(0, 0, 0), 0), nullptr);
    // Another spelling finds the same mesh object, so the count below stays at 1 after two spawns.
    ASSERT_NE(m_manager.SpawnObject("CRATE", At(0, 0, 0), 0), nullptr);
    EXPECT_EQ(LoadsOf("Crate"), 1);
    // The definition stays loaded: asking for it again loads nothing more.
    EXPECT_NE(XParticle::LoadByName("Crate"), nullptr);
    EXPECT_EQ(LoadsOf("Crate"), 1);
    // "Crate" is also a particle definition, but the mesh object wins: neither spawn produced an
    // emitter.
    for (const TAutoPtr<XSceneObject>& child : m_manager.GetChildren())
        EXPECT_NE(XCast<XPlacedObjectMesh>(child.Get()), nullptr);
}

TEST_F(XObjectMgrSpawn, SpawnObjectOfAParticleNameSpawnsAnActiveEmitterAndOfAnyOtherNameNothing)
{
    // No mesh object is called "Sparks", so the name falls through to the particles. The last
    // argument, 4, becomes the upgrade level.
    XParticleEmitter* emitter = XCast<XParticleEmitter>(m_manager.SpawnObject("Sparks", At(1, 1, 1), 4));
    ASSERT_NE(emitter, nullptr);
    EXPECT_NE(emitter->GetDefinition(), nullptr);
    EXPECT_EQ(emitter->GetUpgradeLevel(), 4);
    EXPECT_EQ(emitter->GetBoneTraversal(), 0);

    EXPECT_EQ(m_manager.SpawnObject("Smoke", At(0, 0, 0), 0), nullptr);
    EXPECT_EQ(m_manager.SpawnObject("", At(0, 0, 0), 0), nullptr);
    EXPECT_EQ(m_manager.SpawnObject(nullptr, At(0, 0, 0), 0), nullptr);
    // Only the emitter from the first call is there; the refused names added nothing.
    EXPECT_EQ(m_manager.GetChildCount(), 1);
}

TEST_F(XObjectMgrSpawn, WithoutAMeshTableEveryNameIsAParticleName)
{
    // TearDown restores the global from m_previousTable, so it needs no restoring here.
    g_pMeshTable = nullptr;
    // "Barrel" is still in m_table, but with nothing published it is tried as a particle name, and
    // no such definition exists.
    EXPECT_EQ(m_manager.SpawnObject("Barrel", At(0, 0, 0), 0), nullptr);
    EXPECT_NE(XCast<XParticleEmitter>(m_manager.SpawnObject("Sparks", At(0, 0, 0), 0)), nullptr);
    EXPECT_EQ(m_manager.GetChildCount(), 1);
}

TEST_F(XObjectMgrSpawn, SpawnedChildrenCanBeSpawnedIntoTheSubManager)
{
    XObjectMgr* spawned = m_manager.GetSubMgr();
    XSceneObject* object = spawned->SpawnObject("Crate", At(0, 0, 0), 0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetParentMgr(), spawned);
    // The sub-manager keeps a child list of its own, so what it spawns does not count among the
    // outer manager's children.
    EXPECT_EQ(m_manager.GetChildCount(), 0);
    EXPECT_EQ(spawned->GetChildCount(), 1);
}

}  // namespace
