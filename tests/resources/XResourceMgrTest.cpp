/*
 * Exercises a resource manager that keeps one record per name hash and counts its holders. Each
 * test starts the manager with handlers that note what they make and unload in a shared log, so a
 * result is judged both by the returned pointer or record and by that log. A load passes through
 * the manager to the handler of its kind; one made while a group is current is also credited to
 * that group, whose release gives those holds back. The last tests cover the group handle and raw
 * resources.
 */
#include "resources/XResourceMgr.h"

#include "core/HashNameNoCase.h"
#include "core/XFileBuffer.h"
#include "resources/RecordingHandler.h"
#include "resources/XResourceGroup.h"
#include "resources/XResourceHandlerRaw.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class ResourceMgr : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager.Start(false));
        for (int kind : {RESOURCE_TEXTURE, RESOURCE_CUBE_TEXTURE, RESOURCE_SKYBOX_TEXTURE, RESOURCE_MESH})
            manager.SetHandler(kind, new RecordingHandler(kind, log));
    }
    void TearDown() override { manager.Shutdown(); }

    void* Load(int kind, const char* name) { return manager.LoadResource(kind, name, 9); }
    // Looks up by hash, so any letter case of the name finds the record; null means that nothing
    // is recorded.
    const XResourceRecord* Record(const char* name) { return manager.FindRecord(HashNameNoCase(name)); }

    // Declared before the manager, so it is destroyed after it: the recording handlers are built
    // on this log.
    HandlerLog log;
    XResourceMgr manager;
};

TEST_F(ResourceMgr, LoadsOnceAndCountsEveryHolder)
{
    uint32_t hash = 0;
    void* first = manager.LoadResource(RESOURCE_TEXTURE, "Rock", 9, nullptr, &hash);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(hash, HashNameNoCase("rock"));
    EXPECT_EQ(Load(RESOURCE_TEXTURE, "ROCK"), first) << "the name hash ignores case";
    EXPECT_EQ(log.calls.size(), 1u) << "the second load reads nothing";
    // refCount counts the holders beyond the first: one load leaves 0, the second makes it 1.
    EXPECT_EQ(Record("rock")->refCount, 1);

    // Two holders: the first release keeps the texture, the second unloads it.
    EXPECT_TRUE(manager.ReleaseResourceByName("rock", false));
    ASSERT_NE(Record("rock"), nullptr);
    EXPECT_EQ(Record("rock")->refCount, 0);
    EXPECT_EQ(log.unloads, 0);
    EXPECT_TRUE(manager.ReleaseResourceByName("rock", false));
    EXPECT_EQ(Record("rock"), nullptr);
    EXPECT_EQ(log.unloads, 1);
    EXPECT_FALSE(manager.ReleaseResourceByName("rock", false)) << "an unknown hash";

    // A forced release unloads whatever the count.
    Load(RESOURCE_TEXTURE, "sand");
    Load(RESOURCE_TEXTURE, "sand");
    Load(RESOURCE_TEXTURE, "sand");
    // Three loads leave refCount at 2, so a plain release would only have counted down.
    EXPECT_TRUE(manager.ReleaseResourceByName("sand", true));
    EXPECT_EQ(Record("sand"), nullptr);
    EXPECT_EQ(log.unloads, 2);
}

TEST_F(ResourceMgr, ANameRecordedAsAnotherKindGivesNothing)
{
    void* cube = Load(RESOURCE_CUBE_TEXTURE, "sky1");
    ASSERT_NE(cube, nullptr);
    // The hash is already recorded as a cube texture, and the kind must match as well: the load is
    // refused rather than handing out a pointer to another type.
    EXPECT_EQ(Load(RESOURCE_TEXTURE, "sky1"), nullptr);
    EXPECT_EQ(Record("sky1")->refCount, 0) << "a refused load is no holder";
    // A sky box is keyed by its name + ".sky": it never meets the cube texture of its name.
    void* skybox = Load(RESOURCE_SKYBOX_TEXTURE, "sky1");
    ASSERT_NE(skybox, nullptr);
    EXPECT_NE(skybox, cube);
    EXPECT_EQ(static_cast<TestResource*>(skybox)->name, "sky1") << "the handler gets the name as given";
    EXPECT_EQ(Record("sky1.sky")->kind, RESOURCE_SKYBOX_TEXTURE);
    EXPECT_EQ(Load(RESOURCE_SKYBOX_TEXTURE, "SKY1"), skybox);
    EXPECT_EQ(Load(RESOURCE_TEXTURE, "sky1.sky"), nullptr) << "same record, other kind";
}

TEST_F(ResourceMgr, FailedAndUnhandledLoadsRecordNothing)
{
    EXPECT_EQ(Load(RESOURCE_TEXTURE, "missing_rock"), nullptr);
    // -1 and RESOURCE_KIND_COUNT lie just outside the range of kinds on either side and must give
    // null.
    EXPECT_EQ(Load(-1, "rock"), nullptr);
    EXPECT_EQ(Load(RESOURCE_KIND_COUNT, "rock"), nullptr);
    EXPECT_EQ(Load(RESOURCE_PARTICLE, "smoke"), nullptr) << "no particle handler yet";
    EXPECT_EQ(Load(RESOURCE_FONT, "arial"), nullptr) << "the font handler makes nothing";
    EXPECT_EQ(manager.GetResourceCount(), 0);
    // SetUp sets no raw handler: the manager brings this one itself.
    EXPECT_NE(manager.GetHandler(RESOURCE_RAW), nullptr);
    EXPECT_EQ(manager.GetHandler(RESOURCE_INTERFACE_TEXTURE), nullptr);
}

TEST_F(ResourceMgr, AddFromMemoryKeepsARecordedHash)
{
    uint8_t bytes[] = {1, 2, 3};
    XFileBuffer stream;
    stream.OpenMemory(bytes, sizeof(bytes));
    uint32_t hash = 0;
    // A resource from memory has no name; the caller's 77 becomes its key and comes back through
    // the last argument.
    void* made = manager.AddResourceFromMemory(stream, RESOURCE_TEXTURE, 77, &hash);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(hash, 77u);
    EXPECT_EQ(manager.AddResourceFromMemory(stream, RESOURCE_TEXTURE, 77), made);
    EXPECT_EQ(manager.FindRecord(77)->refCount, 0) << "a second copy from memory is no holder";
    EXPECT_EQ(manager.AddResourceFromMemory(stream, RESOURCE_MESH, 77), nullptr);
    EXPECT_EQ(log.created, 1);
    bytes[0] = 0xFF;
    EXPECT_EQ(manager.AddResourceFromMemory(stream, RESOURCE_TEXTURE, 78), nullptr);
    EXPECT_EQ(manager.FindRecord(78), nullptr);
    EXPECT_EQ(manager.AddResourceFromMemory(stream, 9, 79), nullptr);
}

TEST_F(ResourceMgr, GroupsReleaseWhatTheyTook)
{
    const uint32_t area = manager.CreateGroup("Area1");
    EXPECT_EQ(manager.CreateGroup("AREA1"), area) << "group names ignore case";
    const uint32_t other = manager.CreateGroup("Area2");
    EXPECT_EQ(other, area + 1);

    Load(RESOURCE_TEXTURE, "outside");  // belongs to no group
    // From here each successful load also adds a hold to this group, until another id is set.
    manager.SetCurrentGroup(area);
    Load(RESOURCE_TEXTURE, "a");
    Load(RESOURCE_MESH, "m");
    Load(RESOURCE_TEXTURE, "outside");  // taken again: the group holds it too
    Load(RESOURCE_TEXTURE, "missing_b");
    manager.SetCurrentGroup(other);
    Load(RESOURCE_TEXTURE, "a");
    manager.SetCurrentGroup(0);
    EXPECT_TRUE(manager.GroupHasResources(area));
    EXPECT_TRUE(manager.GroupHasResources(other));

    log.calls.clear();
    // Gives back one hold for each of the group's loads: "a" and "outside" go from 1 to 0 and
    // stay, while "m" is already at 0 and unloads.
    EXPECT_TRUE(manager.ReleaseGroup(area, false));
    // "a" is still held by the other group and "outside" by its first loader.
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0], "unload m");
    EXPECT_NE(Record("a"), nullptr);
    EXPECT_NE(Record("outside"), nullptr);
    EXPECT_FALSE(manager.ReleaseGroup(area, false)) << "released once";
    EXPECT_FALSE(manager.GroupHasResources(area));
    EXPECT_NE(manager.CreateGroup("Area1"), area) << "ids are never reused";

    EXPECT_TRUE(manager.ReleaseGroup(other, false));
    EXPECT_EQ(Record("a"), nullptr);
    EXPECT_TRUE(manager.ReleaseResourceByName("outside", false));
    EXPECT_EQ(manager.GetResourceCount(), 0);
}

TEST_F(ResourceMgr, ForcedGroupReleaseUnloadsSharedResources)
{
    // Held once outside the group and once inside: a plain release of the group would leave it
    // loaded.
    Load(RESOURCE_TEXTURE, "shared");
    manager.SetCurrentGroup(manager.CreateGroup("g"));
    Load(RESOURCE_TEXTURE, "shared");
    Load(RESOURCE_TEXTURE, "own");
    EXPECT_TRUE(manager.ReleaseGroup(manager.GetCurrentGroup(), true));
    EXPECT_EQ(manager.GetResourceCount(), 0);
}

TEST_F(ResourceMgr, LinksTheLevelsOfDetailOfTheCurrentGroupsMeshes)
{
    manager.LinkMeshLods();  // no current group: nothing
    const uint32_t group = manager.CreateGroup("area");
    manager.SetCurrentGroup(group);
    Load(RESOURCE_MESH, "tree");
    // The texture between the two meshes shows that linking passes over other kinds and keeps the
    // load order.
    Load(RESOURCE_TEXTURE, "bark");
    Load(RESOURCE_MESH, "bush");
    log.calls.clear();
    manager.LinkMeshLods();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"post tree", "post bush"}));
}

TEST_F(ResourceMgr, ShutdownUnloadsEverything)
{
    Load(RESOURCE_TEXTURE, "a");
    Load(RESOURCE_TEXTURE, "a");
    manager.SetCurrentGroup(manager.CreateGroup("g"));
    Load(RESOURCE_MESH, "m");
    // Shutdown ignores the counts and unloads each resource once: "a" with its two holders and "m"
    // make 2. TearDown calls it again afterwards, when nothing is left to unload.
    EXPECT_TRUE(manager.Shutdown());
    EXPECT_EQ(manager.GetResourceCount(), 0);
    EXPECT_EQ(log.unloads, 2);
    EXPECT_EQ(manager.GetHandler(RESOURCE_TEXTURE), nullptr);
    EXPECT_EQ(manager.GetCurrentGroup(), 0u);
}

TEST_F(ResourceMgr, GroupHandleLoadsAndReleases)
{
    {
        XResourceGroup group(manager);
        EXPECT_FALSE(group.Release(false)) << "nothing created yet";
        EXPECT_FALSE(group.HasResources());
        group.SetName("Puzzle");
        // The first load creates the group in the manager; before it the handle has no group and
        // Release answers false.
        ASSERT_NE(group.LoadResource(RESOURCE_TEXTURE, "p1", 5), nullptr);
        EXPECT_NE(group.GetId(), 0u);
        EXPECT_EQ(manager.GetCurrentGroup(), 0u) << "current only during the load";
        EXPECT_TRUE(group.HasResources());

        XResourceGroup global(manager);
        // Begin and End bracket loads that go straight to the manager, such as "g1" below; in
        // between, this group is the current one.
        global.Begin("Global");
        EXPECT_EQ(manager.GetCurrentGroup(), global.GetId());
        Load(RESOURCE_TEXTURE, "g1");
        global.End();
        EXPECT_EQ(manager.GetCurrentGroup(), 0u);
        EXPECT_TRUE(global.Release(false));
        // Release also resets the id, so the handle's own end has no group left to release.
        EXPECT_EQ(global.GetId(), 0u);
        EXPECT_EQ(Record("g1"), nullptr);
    }
    // The handle released its group when it went.
    EXPECT_EQ(Record("p1"), nullptr);
}

TEST_F(ResourceMgr, RawResourcesFromMemoryAndFiles)
{
    uint8_t bytes[] = {9, 8, 7, 6};
    XFileBuffer stream;
    stream.OpenMemory(bytes, sizeof(bytes));
    auto* raw = static_cast<XRawResource*>(manager.AddResourceFromMemory(stream, RESOURCE_RAW, 5));
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw->size, 4u);
    EXPECT_EQ(raw->data[3], 6);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(raw->data) % 16, 0u);
    XFileBuffer empty;
    // No bytes from memory count as a failure, whereas the empty file below gives a resource with
    // null data and size 0: callers must check the size before reading.
    empty.OpenMemory(bytes, 0);
    EXPECT_EQ(manager.AddResourceFromMemory(empty, RESOURCE_RAW, 6), nullptr) << "an empty entry makes nothing";
    EXPECT_TRUE(manager.ReleaseResource(5, false));

    TempFolder folder;
    folder.WriteFile("script.lua", "print(1)");
    folder.WriteFile("empty.bin", "");
    raw = static_cast<XRawResource*>(manager.LoadResource(RESOURCE_RAW, folder.EnginePath("script.lua").c_str(), 0));
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw->data), raw->size), "print(1)");
    raw = static_cast<XRawResource*>(manager.LoadResource(RESOURCE_RAW, folder.EnginePath("empty.bin").c_str(), 0));
    ASSERT_NE(raw, nullptr) << "an empty file makes an empty resource";
    EXPECT_EQ(raw->data, nullptr);
    EXPECT_EQ(raw->size, 0u);
    EXPECT_EQ(manager.LoadResource(RESOURCE_RAW, folder.EnginePath("none.bin").c_str(), 0), nullptr);
}

} // namespace
