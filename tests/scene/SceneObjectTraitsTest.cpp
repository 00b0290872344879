// The members of the sky box, fog, billboard, target object and placed item (written first in
// their bodies, before those of their bases): each survives
// a save and a load into a fresh object, and their defaults are the documented ones.
#include "../objects/TraitTestSupport.h"

#include "scene/XBillboard.h"
#include "scene/XPlacedItem.h"
#include "scene/XSkyBox.h"
#include "scene/XTargetObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Edits = std::vector<std::pair<const char*, const char*>>;

// Edits 'T' by text, saves it, loads the bytes into a fresh T and answers that object after
// checking that it saves the same bytes and differs from a default object.
template <class T>
std::string RoundTrip(const Edits& edits, T& loaded)
{
    T edited;
    for (const auto& [key, text] : edits)
        EXPECT_TRUE(edited.SetTraitText(key, text)) << key;
    const std::string bytes = Written([&](XFileBuffer& out) { edited.SaveTraits(out); });
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { loaded.LoadTraits(in); }), 0u);
    loaded.OnAllTraitsChanged();
    EXPECT_EQ(Written([&](XFileBuffer& out) { loaded.SaveTraits(out); }), bytes);
    T fresh;
    EXPECT_NE(Written([&](XFileBuffer& out) { fresh.SaveTraits(out); }), bytes);
    return bytes;
}

// The first bytes of the object's body: its own class's members come first.
template <class T>
std::string Head(const T& object, size_t size)
{
    return Written([&](XFileBuffer& out) { object.SaveTraits(out); }).substr(0, size);
}

TEST(SceneObjectTraits, SkyBoxAndFog)
{
    XSkyBox sky;
    EXPECT_EQ(Head(sky, 18), Bytes().Floats(0, 0, 0).Str("").U32(0xFFFFFFFFu).str());
    XSkyBox loadedSky;
    const std::string skyBytes = RoundTrip<XSkyBox>({{"SkyBox.Center", "1 2 3"}, {"SkyBox.Texture", "dusk"}}, loadedSky);
    EXPECT_EQ(skyBytes.substr(0, 22), Bytes().Floats(1, 2, 3).Str("dusk").U32(0xFFFFFFFFu).str());

    XFogObject fog;
    EXPECT_FALSE(fog.IsChanged());
    EXPECT_EQ(Head(fog, 16), Bytes().F32(0.5f).U32(0xFF808080u).Floats(10, 100).str());
    XFogObject loadedFog;
    RoundTrip<XFogObject>({{"Fog.Density", "0.25"}, {"Fog.Near", "3"}, {"Fog.Far", "40"}}, loadedFog);
    EXPECT_EQ(loadedFog.GetDensity(), 0.25f);
    EXPECT_EQ(loadedFog.GetNear(), 3.0f);
    EXPECT_EQ(loadedFog.GetFar(), 40.0f);
    EXPECT_TRUE(loadedFog.IsChanged());
}

TEST(SceneObjectTraits, Billboard)
{
    XBillboard billboard;
    // texture, align, size, axis, blend mode, UV type, speed, tiles U and V
    EXPECT_EQ(Head(billboard, 2 + 4 + 8 + 12 + 4 + 4 + 4 + 4 + 4),
              Bytes().Str("").I32(0).Floats(1, 1, 0, 0, 1).I32(-1).I32(0).F32(0).I32(1).I32(1).str());
    XBillboard loaded;
    RoundTrip<XBillboard>({{"Billboard.Texture filename", "spark"},
                           {"Billboard.Align", "Arbitrary Axis"},
                           {"Billboard.Size", "4 2"},
                           {"Render.Blend Mode", "Additive"},
                           {"AnimationUV.NumTilesU", "4"}},
                          loaded);
}

TEST(SceneObjectTraits, TargetObjectAndPlacedItem)
{
    XTargetObject target;
    EXPECT_EQ(Head(target, 24), Bytes().Floats(100, 0, 1.5707964f, 0, 0, 0).str());
    EXPECT_EQ(target.GetRanges().GetEnableMask(), 1);
    XTargetObject loadedTarget;
    RoundTrip<XTargetObject>({{"Model.Name", "crate"}}, loadedTarget);
    EXPECT_EQ(loadedTarget.GetRanges().GetRangeMax(XRanges::RANGE_SIGHT), 100.0f);
    EXPECT_STREQ(loadedTarget.GetModelName(), "crate");

    XPlacedItem item;
    EXPECT_EQ(Head(item, 3), Bytes().Str("").U8(0).str());
    XPlacedItem loadedItem;
    RoundTrip<XPlacedItem>({{"PlacedItem.Item", "Medkit"}, {"PlacedItem.Level Critical", "true"}}, loadedItem);
    EXPECT_TRUE(loadedItem.IsLevelCritical());
}

}  // namespace
