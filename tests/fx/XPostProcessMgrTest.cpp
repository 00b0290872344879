// The passes in the world render's order, as a table of the conditions that switch them: the
// glow video setting, the camera's flags, whether anything glowed and whether the
// deferred-object phase drew anything to glow again.

#include "scene/SceneTestSupport.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// An object of the deferred-object phase: set up there, it queues one blended record.
class DeferredObject : public XSceneObject {
public:
    void SetupPrimitives() override
    {
        XRenderItem item;
        item.owner = this;
        g_pScene->GetQueues().Add(item);
    }
};

// Answers the camera's flags and the player's options from tables; something glows when
// 'glows' (the effects' request comes while the world is drawn).
class PassHost : public RecordingHost {
public:
    std::map<std::string, bool> cameraFlags;
    bool glowOption = true;
    bool refractionOption = false;
    bool glows = false;
    bool deferredObject = false;
    DeferredObject object;

    bool GetCameraFlag(const char* key) const override
    {
        const auto found = cameraFlags.find(key);
        return found != cameraFlags.end() ? found->second : false;
    }
    bool GetPlayerOption(const char* name) const override
    {
        return std::string(name) == "Glow" ? glowOption : refractionOption;
    }
    void DrawAmmunitionEffects() override
    {
        if (glows && g_pScene)
            g_pScene->RequestGlow();
        if (deferredObject && g_pScene)
            g_pScene->GetQueues().secondary.Add(&object);
    }
    std::string Passes() const
    {
        std::string out;
        for (const std::string& call : calls)
            if (call.rfind("Pass ", 0) == 0)
                out += (out.empty() ? "" : " ") + call.substr(5);
        return out;
    }
};

struct PassCase {
    const char* name;
    bool glowOption;
    bool cameraGlow;
    bool glows;
    bool ambientOcclusion;
    bool depthOfField;
    bool hdr;
    bool refraction;
    bool deferredObject;
    const char* passes;  // RenderPass numbers in order
};

// 0 AO depth, 3 glow pre, 4 glow post, 5-7 refraction, 8 AO composite, 9 DoF, 10 HDR.
const PassCase kCases[] = {
    {"nothing", true, true, false, false, false, false, false, true, ""},
    {"glow", true, true, true, false, false, false, false, true, "3 4 3 4"},
    {"glow, nothing in the deferred phase", true, true, true, false, false, false, false, false, "3 4"},
    {"glow setting off", false, true, true, false, false, false, false, true, "3 4"},
    {"camera glow off", true, false, true, false, false, false, false, true, ""},
    {"ambient occlusion", true, true, false, true, false, false, false, false, "0 8"},
    {"depth of field and HDR", true, true, false, false, true, true, false, false, "9 10"},
    {"glow around refraction", true, true, true, false, false, false, true, true, "3 5 6 7 4 3 4"},
};

class WorldRenderPasses : public ::testing::TestWithParam<PassCase> {};

} // namespace

TEST_P(WorldRenderPasses, RunInTheirOrderUnderTheirConditions)
{
    const PassCase& c = GetParam();
    NullGraphics graphics;
    ASSERT_TRUE(graphics.Created());
    SceneFixture fixture;
    PassHost host;
    fixture.scene.SetHost(&host);
    host.glowOption = c.glowOption;
    host.refractionOption = c.refraction;
    host.glows = c.glows;
    host.deferredObject = c.deferredObject;
    host.cameraFlags["Cam.Glow.Enable"] = c.cameraGlow;
    host.cameraFlags["Cam.Screen Space Ambient Occlusion.Enable"] = c.ambientOcclusion;
    host.cameraFlags["Cam.Depth of Field.Enable"] = c.depthOfField;
    host.cameraFlags["Cam.HDR.Enable"] = c.hdr;
    fixture.scene.RenderWorld();
    // The second glow of the deferred-object phase does not look at the glow setting, and
    // sits out a phase that listed nothing.
    EXPECT_EQ(host.Passes(), c.passes) << c.name;
    fixture.scene.SetHost(&fixture.host);
}

INSTANTIATE_TEST_SUITE_P(Table, WorldRenderPasses, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });
