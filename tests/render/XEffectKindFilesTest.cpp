// Each effect kind's shipped file on the null device: its techniques with their pass counts,
// the defaults of the parameters its kind sets, and the normal-map kind's batching helpers.

#include "EffectDrawDouble.h"
#include "platform/gfx/GfxEffect.h"
#include "fx/XEffect_ParticleSystem.h"
#include "render/XEffectFxKinds.h"
#include "render/XEffect_Fur.h"
#include "render/XEffect_MultiMap.h"
#include "render/XEffect_NormalMap.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XEffect_Simple.h"
#include "render/XMaterial.h"
#include "render/XRenderItem.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace effect_test;

// One expected row: the name is looked up in the loaded effect, and passes is compared with the
// count that Begin reports for it.
struct Technique {
    const char* name;
    uint32_t passes;
};

struct KindFile {
    // A pointer to the kind's accessor, not the record itself, so building the table calls none of
    // them; each record is fetched when the loop reaches its row.
    XEffectRecord& (*record)();
    std::vector<Technique> techniques;
};

TEST(XEffectKindFiles, TechniquesAndPassCounts)
{
    NullGraphics graphics;
    ASSERT_TRUE(graphics.Created());
    ShippedEffects files;
    const KindFile kinds[] = {
        {XEffect_Simple::Record, {{"Simple", 3}, {"GlowMask", 1}, {"Untextured", 1}, {"Black", 1}}},
        {XEffect_ScreenRefraction::Record, {{"ScreenRefraction", 5}}},
        {XEffect_NormalMap::Record, {{"Normal", 3}, {"GlowMask", 1}, {"Black", 1}}},
        {XEffect_MultiMap::Record, {{"MultiMap", 3}, {"Untextured", 1}}},
        {XEffect_Fur::Record, {{"FurTextured", 2}, {"FurProgrammatic", 2}, {"GlowMask", 1}, {"Black", 1}}},
        {XEffect_ParticleSystem::Record,
         {{"Simple", 1}, {"AnimatedTextureSimple", 1}, {"Normal", 1}, {"AnimatedTextureNormal", 1}, {"Refract", 2}}},
        {XEffect_RefractionMap::Record, {{"RefractionMap", 3}, {"GlowMask", 1}}},
        {XEffect_Water::Record, {{"Water", 3}, {"GlowMask", 1}}},
    };
    // The ASSERT checks leave the whole test at the first failure, so later kinds are then not
    // looked at, while a failed EXPECT lets the loop go on.
    for (const KindFile& kind : kinds) {
        XEffectRecord& record = kind.record();
        record.Load();
        GfxEffect* effect = record.GetEffect();
        ASSERT_NE(effect, nullptr) << record.GetFileName();
        const GfxEffectDesc& desc = effect->GetDesc();
        // Equal sizes, together with the lookups by name below, catch a technique in the file that
        // the table does not list. For the first row, four distinct names must be found among
        // exactly four techniques.
        ASSERT_EQ(desc.techniques.size(), kind.techniques.size()) << record.GetFileName();
        for (const Technique& t : kind.techniques) {
            const GfxEffectHandle handle = effect->GetTechniqueByName(t.name);
            ASSERT_NE(handle, 0u) << t.name;
            effect->SetTechnique(handle);
            uint32_t passes = 0;
            // Begin writes the selected technique's pass count through its pointer argument. No
            // pass is run: End follows at once, so that the next technique can be selected outside
            // a Begin/End pair.
            ASSERT_EQ(effect->Begin(&passes, GFX_FX_DONOTSAVESTATE), GFX_OK);
            effect->End();
            EXPECT_EQ(passes, t.passes) << t.name;
        }
        // Every pass carries both programs of the OpenGL backend.
        for (const GfxEffectTechnique& t : desc.techniques)
            for (const GfxEffectPass& p : t.passes) {
                // Only programs marked glsl330 are counted, so a pass may also carry programs for
                // other backends. One or three with that mark would fail.
                int stages = 0;
                for (const GfxEffectProgram& program : p.programs)
                    stages += program.backend == "glsl330" ? 1 : 0;
                EXPECT_EQ(stages, 2) << record.GetFileName() << " " << t.name << " " << p.name;
            }
        // Released only after the last use of effect and desc, which were both obtained from this
        // loaded record.
        record.Release();
    }
}

TEST(XEffectKindFiles, ParameterDefaults)
{
    NullGraphics graphics;
    ASSERT_TRUE(graphics.Created());
    ShippedEffects files;
    // Each kind goes through the same order: Load, fetch the effect, read the untouched
    // parameters, Release. Nothing is set in between, so the values read are those that loading
    // left.
    XEffect_Simple::Record().Load();
    GfxEffect* simple = XEffect_Simple::Record().GetEffect();
    ASSERT_NE(simple, nullptr);
    // Comparing vectors checks the length as well as each component, exactly; single floats below
    // use EXPECT_FLOAT_EQ, which allows a few units of rounding, as 0.95 needs.
    EXPECT_EQ(Floats(simple, "DETAILTEXTURESCALE", 2), (std::vector<float>{4, 4}));
    EXPECT_FLOAT_EQ(Float(simple, "ENVMAP_K"), 0.5f);
    EXPECT_FLOAT_EQ(Float(simple, "OPACITY"), 1.0f);
    EXPECT_EQ(Floats(simple, "AMBIENT", 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_FALSE(Bool(simple, "SPECULARENABLE"));
    XEffect_Simple::Record().Release();

    XEffect_ScreenRefraction::Record().Load();
    GfxEffect* refraction = XEffect_ScreenRefraction::Record().GetEffect();
    ASSERT_NE(refraction, nullptr);
    EXPECT_FLOAT_EQ(Float(refraction, "REFRACTIONINDEX"), 1.0f);
    EXPECT_FLOAT_EQ(Float(refraction, "REFRACTION_K"), 1.0f);
    EXPECT_FLOAT_EQ(Float(refraction, "DOF_FARBLURLIMIT"), 0.95f);
    XEffect_ScreenRefraction::Record().Release();

    XEffect_MultiMap::Record().Load();
    GfxEffect* multi = XEffect_MultiMap::Record().GetEffect();
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(Floats(multi, "MULTITEXTURESCALE", 2), (std::vector<float>{20, 20}));
    XEffect_MultiMap::Record().Release();

    XEffect_Fur::Record().Load();
    GfxEffect* fur = XEffect_Fur::Record().GetEffect();
    ASSERT_NE(fur, nullptr);
    EXPECT_EQ(Int(fur, "FUR_LAYERS"), 8);
    EXPECT_FLOAT_EQ(Float(fur, "FUR_DARKRAMP"), 1.0f);
    XEffect_Fur::Record().Release();
}

TEST(XEffectKindFiles, NormalMapBatchingHelpers)
{
    XRenderItem a, b, c;
    // The largest count sits in the middle, so returning the first or last entry's count would not
    // pass.
    const XNormalMapGroup groups[] = {{nullptr, 3}, {nullptr, 7}, {nullptr, 2}};
    EXPECT_EQ(XEffect_NormalMap::GetLargestGroupCount(groups, 3), 7);
    // The same array with a length of 0 gives 0, so the length argument decides what is read, not
    // the contents.
    EXPECT_EQ(XEffect_NormalMap::GetLargestGroupCount(groups, 0), 0);

    XEffect_NormalMap first;
    // The clone shares its parameter block with first, whereas other is constructed separately and
    // has its own. The test owns the clone and deletes it at the end.
    XEffect* sharing = first.Clone();
    XEffect_NormalMap other;
    a.effect = &first;
    a.effectCount = 1;
    b.effect = sharing;
    b.effectCount = 1;
    c.effect = &other;
    c.effectCount = 1;
    XRenderItem* list[] = {&a, &b, &c};
    // The helper takes the position of the current item and the end of the list, and looks at the
    // item after it: here a, then b with the clone.
    EXPECT_TRUE(first.NextItemSharesBlock(&list[0], list + 3));
    EXPECT_FALSE(first.NextItemSharesBlock(&list[1], list + 3));  // another block
    EXPECT_FALSE(first.NextItemSharesBlock(&list[2], list + 3));  // nothing after the last
    b.effectCount = 2;                                            // more than one material
    // The same pair gave true above, so the changed count alone turns the answer.
    EXPECT_FALSE(first.NextItemSharesBlock(&list[0], list + 3));
    delete sharing;
}

} // namespace
