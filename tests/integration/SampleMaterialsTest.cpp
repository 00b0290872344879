// The Dock's four special materials headless on the null device: the harbour water, the glass
// pane, the mixed ground patch and the furred buoy each draw once a frame (their effects
// advance their own state once a draw), and two runs of the same frames agree.

#include "SampleView.h"
#include "SampleWorld.h"

#include "render/XEffectFxKinds.h"
#include "render/XEffect_Fur.h"
#include "render/XEffect_MultiMap.h"
#include "render/XMaterial.h"
#include "render/XMeshObject.h"
#include "scene/XPlacedObjectMesh.h"

#include <gtest/gtest.h>

namespace {

template <class Kind>
Kind* EffectOf(SampleWorld& world, const char* objectName)
{
    XArea* dock = world.Scene().FindArea("Dock");
    auto* placed = dock ? XCast<XPlacedObjectMesh>(dock->GetObjects().FindObject(objectName, 0,
                                                                                 TypeId::XPlacedObjectMesh))
                        : nullptr;
    XMeshObject* mesh = placed ? placed->GetMeshObject() : nullptr;
    if (!mesh || mesh->GetMaterials().GetCount() == 0)
        return nullptr;
    auto* material = XCast<XMaterial>(mesh->GetMaterials()[0]);
    return material ? dynamic_cast<Kind*>(material->GetEffect()) : nullptr;
}

struct Outcome {
    float waterOffset = 0.0f;
    Vec3 furMotion;
};

Outcome RunDock(int frames)
{
    SampleWorld world;
    PublishedEffectView view;
    EXPECT_TRUE(world.loaded);
    world.LoadEffects();
    EXPECT_TRUE(world.Enter("Dock"));
    world.Step(frames);
    Outcome out;
    if (auto* water = EffectOf<XEffect_Water>(world, "Harbour Water"))
        out.waterOffset = water->GetLayerOffset(0, 0);
    if (auto* fur = EffectOf<XEffect_Fur>(world, "Buoy"))
        out.furMotion = fur->GetMotion().vector;
    return out;
}

} // namespace

TEST(SampleMaterials, TheDockHasItsFourMaterials)
{
    SampleWorld world;
    ASSERT_TRUE(world.loaded);
    ASSERT_TRUE(world.Enter("Dock"));
    EXPECT_NE(EffectOf<XEffect_Water>(world, "Harbour Water"), nullptr);
    EXPECT_NE(EffectOf<XEffect_RefractionMap>(world, "Glass Pane"), nullptr);
    EXPECT_NE(EffectOf<XEffect_MultiMap>(world, "Ground Patch"), nullptr);
    EXPECT_NE(EffectOf<XEffect_Fur>(world, "Buoy"), nullptr);
}

TEST(SampleMaterials, TheWaterDrawsOnceAFrameAndTwoRunsAgree)
{
    const int frames = 20;
    const Outcome first = RunDock(frames);
    // "NormalA.AnimationUV.SpeedU" 0.05 for every drawn frame of 1/30 s
    EXPECT_NEAR(first.waterOffset, frames * 0.05f / 30.0f, 1e-5f);
    // the sea breeze pushes the buoy's fur off its rest
    EXPECT_NE(first.furMotion.x, 0.0f);
    const Outcome second = RunDock(frames);
    EXPECT_EQ(first.waterOffset, second.waterOffset);
    EXPECT_EQ(first.furMotion.x, second.furMotion.x);
    EXPECT_EQ(first.furMotion.y, second.furMotion.y);
    EXPECT_EQ(first.furMotion.z, second.furMotion.z);
}
