#pragma once
// The device's post-processing passes made on a graphics object of the test's size, with the
// shipped effect files loaded as loose files.

#include "fx/XPostProcessMgr.h"
#include "render/EffectDrawDouble.h"
#include "render/XVertexDecl.h"
#include "scene/SceneTestSupport.h"

#include <gtest/gtest.h>

// Every effect, the full-screen quad and the post-processing passes, made on the graphics
// object the caller published; released in the order the device releases them.
class PostProcessPasses {
public:
    PostProcessPasses()
    {
        CreateVertexDecls();
        XEffect::LoadAllEffects();
        passes.Install();
    }
    ~PostProcessPasses()
    {
        XEffect::ReleaseAllEffects();
        passes.Uninstall();
        ReleaseVertexDecls();
    }
    PostProcessPasses(const PostProcessPasses&) = delete;
    PostProcessPasses& operator=(const PostProcessPasses&) = delete;

    effect_test::ShippedEffects files;
    XPostProcessMgr passes;
};

inline void ReadVector(GfxEffect* effect, const char* name, float (&out)[4])
{
    effect->GetValue(effect->GetParameterByName(0, name), out, sizeof out);
}

// A scene with nothing in it for the passes to draw.
struct SceneFixtureLite {
    SceneFixture fixture;
    XScene& scene = fixture.scene;
};
