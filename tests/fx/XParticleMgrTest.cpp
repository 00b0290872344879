// The particle manager's list for editing tools: every particle file of the particles folder
// read into a definition named after its file, files that do not read skipped (an engine error
// reported with the path), and the name lists drawn from it.
#include "FxTestSupport.h"
#include "ParticleFileBuilder.h"

#include "scene/SceneTestSupport.h"
#include "support/NullGraphics.h"
#include "support/RecordingMessageSink.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(const XParticleMgr& manager, XParticleMgr::NameFilter filter, bool leadingEmpty)
{
    TArray<XString> names;
    manager.GetNames(names, filter, leadingEmpty);
    std::vector<std::string> out;
    for (const XString& name : names)
        out.emplace_back(name.GetText());
    return out;
}

} // namespace

class ParticleManagerList : public ParticleTest {
protected:
    void Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path folder = std::filesystem::path(scene.root.Path()) / "media/PC/particles";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
    }

    SceneFixture scene;
};

TEST_F(ParticleManagerList, LoadAllReadsTheFolderAndSkipsWhatDoesNotRead)
{
    Write("Spark.bin", ParticleFileBuilder().Header().Name("inside").AllFields().Bytes());
    Write("Newer.bin", ParticleFileBuilder().Header("XPP5", 39).Name("n").AllFields().Bytes());
    Write("Older.bin", ParticleFileBuilder().Header("XPP5", 37).Name("o").AllFields().Bytes());
    Write("Short.bin", ParticleFileBuilder().Header().Name("s").Bytes());  // ends inside the traits
    Write("notes.txt", "not a particle file");
    RecordingMessageSink boxes;
    XParticleMgr manager;
    EXPECT_TRUE(manager.LoadAll());
    ASSERT_EQ(manager.GetDefinitions().GetCount(), 1);
    EXPECT_STREQ(manager.GetDefinitions()[0]->GetName(), "Spark");  // the file's name, not the one inside
    // the newer file and the short one reported with their paths, the older one silently skipped
    int reports = 0;
    for (const std::string& call : scene.host.calls)
        reports += call.rfind("ReportException", 0) == 0 ? 1 : 0;
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(scene.host.Called("ReportException 3"));

    // Spark (every field its own value) is one-shot and dropped, but does not delete itself.
    EXPECT_EQ(Names(manager, XParticleMgr::NAMES_ALL, true), (std::vector<std::string>{"", "Spark"}));
    EXPECT_EQ(Names(manager, XParticleMgr::NAMES_ONE_SHOT, false), (std::vector<std::string>{"Spark"}));
    EXPECT_EQ(Names(manager, XParticleMgr::NAMES_ONE_SHOT_DROPPED, false), (std::vector<std::string>{"Spark"}));
    EXPECT_EQ(Names(manager, XParticleMgr::NAMES_ONE_SHOT_DROPPED_DELETED, true), (std::vector<std::string>{""}));

    // a second scan replaces the list
    EXPECT_TRUE(manager.LoadAll());
    EXPECT_EQ(manager.GetDefinitions().GetCount(), 1);
}

// The shared quad buffers go with the graphics device's release; a manager gone before the
// device is no longer the device's to release.
TEST(ParticleManagerBuffers, TheDevicesReleaseLetsThemGo)
{
    std::optional<NullGraphics> graphics;
    graphics.emplace();
    auto gone = std::make_unique<XParticleMgr>();
    XParticleMgr manager;
    ASSERT_NE(manager.GetVertices(), nullptr);
    ASSERT_NE(manager.GetNormalVertices(), nullptr);
    ASSERT_NE(manager.GetIndices(), nullptr);
    gone.reset();
    graphics.reset();
    EXPECT_EQ(manager.GetVertices(), nullptr);
    EXPECT_EQ(manager.GetNormalVertices(), nullptr);
    EXPECT_EQ(manager.GetIndices(), nullptr);
}
