// Content loading by region, area and interface, from loose files through the lists of
// "resources.txt" and from the data archive by group names.

#include "core/HashNameNoCase.h"
#include "core/XResourcePaths.h"
#include "resources/ArchiveBuilder.h"
#include "resources/RecordingHandler.h"
#include "resources/XResourceMgr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list with one region of two areas (one of them with a "_bins" record), a HUD and a menu.
const char kList[] =
    "[Global]\n{\n\tTextures\n\tglobal_tex\n\tCubeTextures\n\tglobal_cube\n}\n"
    "[Regions]\n{\n"
    "\t[Harbor]\n\t{\n\t\t[Common]\n\t\t{\n\t\t\tTextures\n\t\t\tharbor_tex\n\t\t}\n"
    "\t\t[Areas]\n\t\t{\n"
    "\t\t\t[Dock]\n\t\t\t{\n\t\t\t\tTextures\n\t\t\t\tdock_tex\n\t\t\t\t..\\..\\outside\n\t\t\t}\n"
    "\t\t\t[Dock_bins]\n\t\t\t{\n\t\t\t\tSkyboxTextures\n\t\t\t\tdock_sky\n\t\t\t\tParticles\n\t\t\t\tsmoke\n\t\t\t\tsmoke\n\t\t\t}\n"
    "\t\t\t[Pier]\n\t\t\t{\n\t\t\t\tTextures\n\t\t\t\tpier_tex\n\t\t\t}\n"
    "\t\t}\n\t}\n}\n"
    "[HUDS]\n{\n\t[MainHud]\n\t{\n\t\tInterfaceTextures\n\t\thud_tex\n\t}\n}\n"
    "[Menus]\n{\n\t[Start]\n\t{\n\t\tLocalizedInterfaceTextures\n\t\tmenu_tex\n\t}\n}\n";

// Target of both manager callbacks, which get it back as a void pointer: one stores particle
// definitions, the other counts frame ticks.
struct Sink {
    std::vector<void*> definitions;
    int frames = 0;
};

// Starts the manager in loose-file mode with the lists from kList, and records handler calls in a
// log so that tests can check what was loaded and in which order.
class LooseContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(manager.Start(false));
        for (int kind = 0; kind < RESOURCE_KIND_COUNT; ++kind) {
            if (kind != RESOURCE_FONT && kind != RESOURCE_RAW)
                manager.SetHandler(kind, new RecordingHandler(kind, log));
        }
        manager.SetPathState(&paths);
        // The size leaves out the literal's terminating null, which would otherwise be read as
        // text.
        manager.GetResourceLists().ReadText(kList, sizeof(kList) - 1);
        // The lambda captures nothing; the sink reaches it through the pointer registered beside
        // it.
        manager.SetParticleSink([](void* definition, void* sink) {
            static_cast<Sink*>(sink)->definitions.push_back(definition);
        }, &sink);
        manager.SetLooseFrameTick([](void* sink) { ++static_cast<Sink*>(sink)->frames; }, &sink);
    }
    // Also runs after a test that has already shut the manager down, so a second Shutdown has to
    // be harmless.
    void TearDown() override { manager.Shutdown(); }

    bool Has(const char* name) const { return manager.FindRecord(HashNameNoCase(name)) != nullptr; }
    // Keeps the calls that start with "load " and strips those five characters, so "load dock_tex"
    // becomes "dock_tex;". An "unload" entry does not match, because the prefix must stand at
    // position 0.
    std::string Loads() const
    {
        std::string loads;
        for (const std::string& call : log.calls) {
            if (call.rfind("load ", 0) == 0)
                loads += call.substr(5) + ";";
        }
        return loads;
    }

    // Members are destroyed in reverse order: the manager goes first, while the path state, log
    // and sink it was given still exist.
    XResourcePathState paths;
    HandlerLog log;
    Sink sink;
    XResourceMgr manager;
};

TEST_F(LooseContent, TheGlobalListLoadsWithAFramePerResourceButCubeTextures)
{
    EXPECT_TRUE(manager.LoadGlobalResources());
    EXPECT_EQ(Loads(), "global_cube;global_tex;");  // cube textures come before textures
    // Two resources were loaded but just one tick came: the cube texture gives none.
    EXPECT_EQ(sink.frames, 1);
}

TEST_F(LooseContent, ARegionThenItsAreaRecordsByName)
{
    EXPECT_FALSE(manager.LoadRegionResources("Nowhere"));
    EXPECT_TRUE(manager.LoadRegionResources("HARBOR"));
    // The lookup ignores case, yet the name is kept as the caller spelled it; the group name below
    // therefore starts with "HARBOR", not "Harbor".
    EXPECT_STREQ(manager.GetCurrentRegionName(), "HARBOR");
    EXPECT_TRUE(Has("harbor_tex"));
    // Empties the log so that the checks below see the area's loads without the region's.
    log.calls.clear();
    EXPECT_TRUE(manager.LoadAreaResources("dock"));
    // The area's record and its "_bins" record; the name that climbs out loads nothing.
    const std::string loads = Loads();
    EXPECT_NE(loads.find("dock_tex;"), std::string::npos);
    EXPECT_NE(loads.find("dock_sky;"), std::string::npos);
    EXPECT_EQ(loads.find("outside"), std::string::npos);
    EXPECT_EQ(loads.find("pier_tex"), std::string::npos);
    EXPECT_FALSE(manager.LoadAreaResources("Lighthouse"));

    XString group;
    manager.GetAreaGroupName(group, "Dock");
    EXPECT_STREQ(group.GetText(), "HARBOR_Dock");
}

// "Dock" does have a record, but under Harbor, which is not the region asked for here.
TEST_F(LooseContent, AnAreaOfARegionWithoutARecordLoadsNothing)
{
    manager.LoadRegionResources("Nowhere");
    EXPECT_FALSE(manager.LoadAreaResources("Dock"));
    EXPECT_EQ(Loads(), "");
}

// The list names smoke twice and the area is loaded twice, so four requests must end in a single
// definition handed to the sink.
TEST_F(LooseContent, AParticleDefinitionLoadedTwiceIsListedOnce)
{
    manager.LoadRegionResources("Harbor");
    manager.LoadAreaResources("Dock");
    manager.LoadAreaResources("Dock");
    ASSERT_EQ(sink.definitions.size(), 1u);
    // The resource record owns it: shutting down unloads it exactly once.
    manager.Shutdown();
    int smokeUnloads = 0;
    for (const std::string& call : log.calls)
        smokeUnloads += call.find("unload") == 0 && call.find("smoke") != std::string::npos;
    EXPECT_EQ(smokeUnloads, 1);
}

// The menu's texture stands under LocalizedInterfaceTextures and the HUD's under
// InterfaceTextures, so both kinds of interface list are covered.
TEST_F(LooseContent, InterfaceResourcesAreEveryHudThenEveryMenu)
{
    EXPECT_TRUE(manager.LoadInterfaceResources());
    EXPECT_EQ(Loads(), "hud_tex;menu_tex;");
}

// Harbor and Dock are both in the list, so the refusal comes from the loose mode and not from an
// unknown name.
TEST_F(LooseContent, ContentArchivesNeedTheArchiveMode)
{
    EXPECT_FALSE(manager.LoadRegionResourcesFromContentArchive("Harbor", "1"));
    EXPECT_FALSE(manager.LoadAreaResourcesFromContentArchive("Dock", "1"));
    EXPECT_EQ(Loads(), "");
}

// Builds an archive of four groups, each with one 64-byte texture named after its group plus
// "_entry", so finding that record proves the group was loaded. Leaving out interface_bins and any
// Pier group is deliberate: the tests for absent groups depend on it.
class ArchiveContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* group : {"Harbor_common", "Harbor_Dock", "Harbor_Dock_bins", "interface_tex"})
            builder.Add(group, std::string(group) + "_entry", RESOURCE_TEXTURE, NamedBytes(group, 64));
        manager.SetHandler(RESOURCE_TEXTURE, new RecordingHandler(RESOURCE_TEXTURE, log));
        ASSERT_TRUE(manager.Start(true, builder.Write().c_str()));
    }
    void TearDown() override { manager.Shutdown(); }
    bool Has(const std::string& name) const { return manager.FindRecord(HashNameNoCase(name.c_str())) != nullptr; }

    ArchiveBuilder builder;
    HandlerLog log;
    XResourceMgr manager;
};

// A region maps to "Harbor_common"; an area maps to two groups, "Harbor_Dock" and
// "Harbor_Dock_bins", and one call loads both.
TEST_F(ArchiveContent, GroupsAreNamedAfterTheRegionAndArea)
{
    EXPECT_TRUE(manager.LoadRegionResources("Harbor"));
    EXPECT_TRUE(Has("Harbor_common_entry"));
    EXPECT_TRUE(manager.LoadAreaResources("Dock"));
    EXPECT_TRUE(Has("Harbor_Dock_entry"));
    EXPECT_TRUE(Has("Harbor_Dock_bins_entry"));
}

TEST_F(ArchiveContent, AGroupTheArchiveDoesNotHoldIsReportedAsNotLoaded)
{
    EXPECT_TRUE(manager.LoadRegionResources("Harbor"));
    EXPECT_FALSE(manager.LoadAreaResources("Pier"));
    // interface_bins is missing from this archive.
    EXPECT_FALSE(manager.LoadInterfaceResources());
    // A false result does not mean that nothing was loaded: the group that was found stays.
    EXPECT_TRUE(Has("interface_tex_entry"));
}

TEST_F(ArchiveContent, AContentArchiveNeverMountedFailsCleanly)
{
    EXPECT_FALSE(manager.LoadRegionResourcesFromContentArchive("Harbor", "3"));
    EXPECT_FALSE(manager.LoadAreaResourcesFromContentArchive("Dock", "3"));
    // The main archive holds groups for Harbor and Dock, so a count of zero also shows that the
    // calls did not fall back to it.
    EXPECT_EQ(manager.GetResourceCount(), 0);
}

}  // namespace
