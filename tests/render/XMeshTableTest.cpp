// The mesh table (add, replace, remove, files) and the mesh handler, with levels of detail
// linked through the global table.
#include "render/XMeshTable.h"

#include "MeshStreamBytes.h"
#include "MeshViewDouble.h"
#include "anim/XAnimTypes.h"
#include "core/HashNameNoCase.h"
#include "core/XGlobalManagers.h"
#include "core/XResourcePaths.h"
#include "render/FindMeshFile.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshView.h"
#include "render/XRenderTypes.h"
#include "render/XResourceHandlerMesh.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"
#include "support/ExceptionKind.h"
#include "support/ScopedWorkingDirectory.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using namespace mesh_test;

// Gives each test a table of its own and publishes it as the global one, because the static lookup
// and the linking of levels go through g_pMeshTable. The table does not delete its objects when
// they are removed, so the fixture keeps the ones it has to free.
class MeshTableTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterAnimTypes();
        RegisterRenderTypes();
    }
    void SetUp() override { g_pMeshTable = &table; }
    void TearDown() override
    {
        // Takes every object out before the first is deleted, so the table never holds a pointer
        // to a freed object. Some were already removed or replaced by the test; removing them
        // again changes nothing.
        for (XMeshObject* mesh : owned)
            table.RemoveMeshObject(mesh);
        for (XMeshObject* mesh : owned)
            delete mesh;
        // The table is a member and goes with the fixture, so the global pointer must not outlast
        // it.
        g_pMeshTable = nullptr;
    }

    // Makes an object with a name and no contents. It is not in the table until the test adds it.
    XMeshObject* Named(const char* name)
    {
        auto* mesh = new XMeshObject;
        mesh->SetName(name);
        owned.push_back(mesh);
        return mesh;
    }
    // Reads a whole mesh file from memory; LoadMeshObject also enters the object in the table. If
    // it throws, the push is not reached, so a failed load leaves nothing in the owned list.
    XMeshObject* FromFile(const std::string& file)
    {
        XMeshObject* mesh = nullptr;
        ReadFrom(file, [&](XFile& stream) { mesh = table.LoadMeshObject(stream); });
        owned.push_back(mesh);
        return mesh;
    }

    XMeshTable table;
    // Objects TearDown deletes. Those a handler or resource manager releases must stay out of it,
    // or they would be freed twice.
    std::vector<XMeshObject*> owned;
};

TEST_F(MeshTableTest, AddReplaceAndRemove)
{
    XMeshObject* a = Named("Crate");
    XMeshObject* b = Named("Barrel");
    table.AddMeshObject(a);
    table.AddMeshObject(b);
    // Added as "Crate" and found as "crate": lookups go without case.
    EXPECT_EQ(table.Find("crate"), a);
    EXPECT_EQ(table.Find(nullptr), nullptr);
    EXPECT_EQ(table.Find("none"), nullptr);
    EXPECT_EQ(XMeshTable::FindMeshObject("BARREL"), b);

    // A second object of the same name takes the first one's place in the list and the names.
    XMeshObject* a2 = Named("CRATE");
    table.AddMeshObject(a2);
    EXPECT_EQ(table.Find("Crate"), a2);
    EXPECT_EQ(table.GetCount(), 2);
    // The first object added sits at the tail, so new ones go in at the head. Finding the
    // replacement at the tail shows that it took over the old entry; taking the old one out and
    // adding the new one would have left Barrel there.
    EXPECT_EQ(table.GetMeshObjects().GetTail()->value, a2);

    table.RemoveMeshObject(b);
    EXPECT_EQ(table.Find("Barrel"), nullptr);
    EXPECT_EQ(table.GetCount(), 1);
    // Removing an object the table no longer names leaves the one that has the name.
    table.RemoveMeshObject(a);
    // Both objects answer to the same name without case, so removal has to compare the object
    // itself and not just its name.
    EXPECT_EQ(table.Find("crate"), a2);
}

TEST_F(MeshTableTest, MeshFilesOfVersion180Only)
{
    MeshStream s;
    XMeshObject* mesh = FromFile(s.File());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(table.Find("crate"), mesh);
    EXPECT_EQ(ExceptionKindOf([&] { FromFile(s.File(179)); }), QDV_EXCEPTION_FILE_ERROR);

    // Loose files: a missing one gives null, a bad one is thrown on.
    TempFolder folder;
    const std::string good = folder.Path() + "/good.bin";
    const std::string bad = folder.Path() + "/bad.bin";
    // A name not used so far, so that the lookup below can only find the object read from disk.
    s.name = "fromdisk";
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the load. Binary mode keeps them from being changed as line ends.
    std::ofstream(good, std::ios::binary) << s.File();
    std::ofstream(bad, std::ios::binary) << s.File(179);
    XMeshObject* loaded = table.LoadMeshFile(good.c_str());
    ASSERT_NE(loaded, nullptr);
    // This load did not go through FromFile, so the object is entered by hand.
    owned.push_back(loaded);
    EXPECT_EQ(table.Find("fromdisk"), loaded);
    EXPECT_EQ(table.LoadMeshFile((folder.Path() + "/missing.bin").c_str()), nullptr);
    EXPECT_EQ(ExceptionKindOf([&] { table.LoadMeshFile(bad.c_str()); }), QDV_EXCEPTION_FILE_ERROR);
}

TEST_F(MeshTableTest, LevelsComeFromTheTableAndSwitchByDistance)
{
    MeshStream s;
    s.cutoffs[0] = 50;
    s.cutoffs[1] = 100;
    s.lodNames[1] = "crate_lod1";
    // No mesh has this name, so the slot yields no level: three are described, yet the count below
    // is 2.
    s.lodNames[2] = "missing_level";
    XMeshObject* mesh = FromFile(s.File());
    MeshStream levelStream;
    levelStream.name = "crate_lod1";
    XMeshObject* level = FromFile(levelStream.File());
    EXPECT_EQ(mesh->GetLodCount(), 1);   // post-load ran before the level was in the table
    table.FinishAll();
    ASSERT_EQ(mesh->GetLodCount(), 2);
    EXPECT_NE(mesh->GetLod(1), level);   // a clone of the level mesh
    EXPECT_TRUE(mesh->GetLod(1)->IsInstance());
    EXPECT_STREQ(mesh->GetLod(1)->GetName(), "crate_lod1");
    table.FinishAll();                   // linking again replaces the clones
    EXPECT_EQ(mesh->GetLodCount(), 2);

    const OpenView view(true);
    // Level and fade are compared only for rows that are drawn. At 20 the near side is at 19,
    // which leaves 50 - 19 = 31 before the first cutoff, more than the 10 units of fading.
    struct Row {
        float distance;
        bool drawn;
        int level;
        float fade;
    };
    // Radius 1: at 60 level 0 is past (50 - 59 < 0) and level 1 does not fade (41 >= 10);
    // at 97 it fades to 4 / 10; from 101 nothing is drawn.
    for (const Row& row : {Row{20, true, 0, 1.0f}, Row{60, true, 1, 1.0f}, Row{97, true, 1, 0.4f},
                           Row{101, false, 0, 0}, Row{150, false, 0, 0}}) {
        const bool drawn = mesh->PrepareDraw({}, At(row.distance), &view, false);
        ASSERT_EQ(drawn, row.drawn) << row.distance;
        if (!drawn)
            continue;
        EXPECT_EQ(mesh->GetLodIndex(), row.level) << row.distance;
        EXPECT_EQ(mesh->GetDrawnLevel(), mesh->GetLod(row.level));
        EXPECT_NEAR(mesh->GetFade(), row.fade, 1e-5) << row.distance;
    }
}

TEST_F(MeshTableTest, HandlerCreatesLinksAndUnloads)
{
    // Made without a table, the handler enters its meshes in the global one, which here is the
    // fixture's.
    XResourceHandlerMesh handler;
    MeshStream s;
    s.lodNames[1] = "lod";
    std::string bytes = s.File();
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    auto* mesh = static_cast<XMeshObject*>(handler.CreateFromMemory(stream));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(table.Find("crate"), mesh);

    MeshStream levelStream;
    levelStream.name = "lod";
    std::string levelBytes = levelStream.File();
    XFileBuffer levelReader;
    levelReader.OpenMemory(levelBytes.data(), levelBytes.size());
    auto* level = static_cast<XMeshObject*>(handler.CreateFromMemory(levelReader));
    // The mesh was created before its level existed, so the link can only be made in this later
    // step, once both are in the table.
    handler.PostLoad(mesh);
    EXPECT_EQ(mesh->GetLodCount(), 2);

    // Neither mesh is in the owned list, so unloading has to take them out of the table; the
    // pointers are not used again.
    EXPECT_TRUE(handler.Unload(mesh));
    EXPECT_EQ(table.Find("crate"), nullptr);
    EXPECT_TRUE(handler.Unload(level));
    EXPECT_EQ(table.GetCount(), 0);

    // A damaged entry is the file error, and nothing is entered.
    std::string cut = s.File().substr(0, 40);
    XFileBuffer cutReader;
    cutReader.OpenMemory(cut.data(), cut.size());
    EXPECT_EQ(ExceptionKindOf([&] { handler.CreateFromMemory(cutReader); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(table.GetCount(), 0);
}

TEST_F(MeshTableTest, ResourceManagerLinksTheGroupsMeshes)
{
    XResourceMgr manager;
    // The handler is handed over to the manager, and the test does not delete it.
    manager.SetHandler(RESOURCE_MESH, new XResourceHandlerMesh(&table));
    const uint32_t group = manager.CreateGroup("Global");
    // Has to come before the meshes are added, so that they belong to the group released at the
    // end.
    manager.SetCurrentGroup(group);
    MeshStream s;
    s.lodNames[1] = "b_lod";
    std::string a = s.File();
    MeshStream b;
    b.name = "b_lod";
    std::string bb = b.File();
    XFileBuffer sa;
    sa.OpenMemory(a.data(), a.size());
    XFileBuffer sb;
    sb.OpenMemory(bb.data(), bb.size());
    auto* first = static_cast<XMeshObject*>(manager.AddResourceFromMemory(sa, RESOURCE_MESH, 1));
    manager.AddResourceFromMemory(sb, RESOURCE_MESH, 2);
    ASSERT_NE(first, nullptr);
    // Only the mesh itself counts so far: its level was added after it, and adding does not go
    // back to link earlier meshes.
    EXPECT_EQ(first->GetLodCount(), 1);
    manager.LinkMeshLods();
    EXPECT_EQ(first->GetLodCount(), 2);
    manager.ReleaseGroup(group, true);
    EXPECT_EQ(table.GetCount(), 0);
}

TEST_F(MeshTableTest, AMeshFileTheResourceManagerHoldsIsAnsweredWithoutOpeningIt)
{
    // The table asks the one shared manager whether a file is already held, so a local manager
    // would not do here.
    XResourceMgr& manager = XResourceMgr::GetInstance();
    manager.SetHandler(RESOURCE_MESH, new XResourceHandlerMesh(&table));
    MeshStream s;
    std::string bytes = s.File();
    XFileBuffer stream;
    stream.OpenMemory(bytes.data(), bytes.size());
    const char* path = "media\\PC\\rtgbin\\Crate.bin";   // no such file
    auto* held = static_cast<XMeshObject*>(manager.AddResourceFromMemory(stream, RESOURCE_MESH, HashNameNoCase(path)));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(table.LoadMeshFile(path), held);
    EXPECT_EQ(table.LoadMeshFile("media\\PC\\RTGBIN\\crate.bin"), held);   // names go without case
    manager.ReleaseResource(HashNameNoCase(path), true);
    // Once the resource is released the same path gives null, which shows that the earlier answers
    // came from the manager and not from disk.
    EXPECT_EQ(table.LoadMeshFile(path), nullptr);
    // The shared manager outlives this test while its handler was given the fixture's table, so it
    // is shut down before that table goes.
    manager.Shutdown();
}

TEST_F(MeshTableTest, TheRtgbinFolderLoadsWholeAndReloadsInPlace)
{
    TempFolder folder;
    // Paths are relative to the working directory. Declared after the folder, this is destroyed
    // before it.
    ScopedWorkingDirectory inside(folder.Path().c_str());
    XResourcePathState paths;
    EXPECT_FALSE(table.LoadAllMeshFiles(paths));   // no folder yet
    std::filesystem::create_directories("media/PC/rtgbin");
    MeshStream base;
    base.name = "base";
    MeshStream linked;
    linked.name = "linked";
    // Names the other file's mesh, so the level can be linked only after both files are read,
    // whichever comes first.
    linked.lodNames[1] = "base";
    std::ofstream("media/PC/rtgbin/base.bin", std::ios::binary) << base.File();
    std::ofstream("media/PC/rtgbin/linked.bin", std::ios::binary) << linked.File();
    ASSERT_TRUE(table.LoadAllMeshFiles(paths));
    for (const XMeshObject* mesh : table.GetMeshObjects())
        owned.push_back(const_cast<XMeshObject*>(mesh));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.Find("linked")->GetLodCount(), 2);   // finished after both were in

    // Read again in place: the same object takes the file's new contents.
    XMeshObject* mesh = table.Find("base");
    // The fourth value of the sphere is its radius, the one checked after the reload.
    base.sphere[3] = 7.0f;
    std::ofstream("media/PC/rtgbin/base.bin", std::ios::binary | std::ios::trunc) << base.File();
    ASSERT_TRUE(table.ReloadMeshObject(*mesh, paths));
    EXPECT_FLOAT_EQ(mesh->GetShared().GetBoundingSphere().radius, 7.0f);
    EXPECT_TRUE(table.EnsureLoaded(*mesh, paths));
    // A file whose record is of another kind is refused before its body is read.
    std::ofstream("media/PC/rtgbin/base.bin", std::ios::binary | std::ios::trunc)
        << Bytes().I32(180).I32(0).U32(39).str() << base.Body();
    // The version word is still 180, so it is the kind that gets the file refused.
    EXPECT_EQ(ExceptionKindOf([&] { table.ReloadMeshObject(*mesh, paths); }), QDV_EXCEPTION_FILE_ERROR);
    // Not in the table, and with no file of its name: that gives false and not an exception.
    XMeshObject nowhere;
    nowhere.SetName("nowhere");
    EXPECT_FALSE(table.ReloadMeshObject(nowhere, paths));
}

TEST_F(MeshTableTest, SourceFilesAreFoundDepthFirstUnderRtgAndNamedBelowIt)
{
    TempFolder folder;
    ScopedWorkingDirectory inside(folder.Path().c_str());
    XResourcePathState paths;
    std::filesystem::create_directories("media/PC/rtg/props/small");
    // The contents are placeholders, since the search goes by file name alone. The two files also
    // cover both extensions and a folder two levels down.
    std::ofstream("media/PC/rtg/crate.gltf") << "{}";
    std::ofstream("media/PC/rtg/props/small/rock.glb") << "glb";
    XPath found;
    ASSERT_TRUE(FindMeshFile(paths, "crate", found));
    EXPECT_STREQ(found.GetText(), ".\\media\\PC\\rtg\\crate.gltf");
    ASSERT_TRUE(FindMeshFile(paths, "rock", found));
    EXPECT_STREQ(found.GetText(), ".\\media\\PC\\rtg\\props\\small\\rock.glb");
    EXPECT_FALSE(FindMeshFile(paths, "barrel", found));
    EXPECT_FALSE(FindMeshFile(paths, "..\\escape", found));
    // A mesh object's source path is the part below the "rtg" folder.
    XMeshObject rock;
    rock.SetName("rock");
    // The object's name drives the same search, and the part up to and including "rtg" is then
    // dropped from the path found.
    ASSERT_TRUE(rock.GetRelativeSourcePath(paths, found));
    EXPECT_STREQ(found.GetText(), "props\\small\\rock.glb");
    XMeshObject barrel;
    barrel.SetName("barrel");
    EXPECT_FALSE(barrel.GetRelativeSourcePath(paths, found));
}

}  // namespace
