/*
 * Loads effect files on the null device and checks what comes back: the effect, the message boxes,
 * the exception kind and the number of device calls. The fixture tests write small sources under a
 * temporary root, hand the load settings to the loader and then go through XEffect or a kind's
 * static Record(). The load settings and those records outlive a single effect object, so tests
 * that fill a record release it again before they end. The XEffectKinds tests use no fixture; they
 * cover the type table, block sharing, default values, reading from a stream and the filter
 * mapping.
 */
#include "core/XFileBuffer.h"
#include "core/XResourcePaths.h"
#include "platform/gfx/GfxEffectBinary.h"
#include "platform/gfx/GfxEffectNull.h"
#include "platform/gfx/GfxEffectText.h"
#include "render/XEffectFile.h"
#include "render/XEffectStateCache.h"
#include "fx/XEffect_ParticleSystem.h"
#include "render/XEffectFxKinds.h"
#include "render/XEffect_Basic.h"
#include "render/XEffect_Fur.h"
#include "render/XEffect_MultiMap.h"
#include "render/XEffect_NormalMap.h"
#include "render/XEffect_ScreenRefraction.h"
#include "render/XEffect_Simple.h"
#include "render/XRenderTypes.h"
#include "render/XVertexDecl.h"
#include "support/ExceptionKind.h"
#include "support/NullGraphics.h"
#include "support/RecordingMessageSink.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Climbs two folders up from the fixtures to reach the sample data, so the shipped effect files
// are found relative to the build's fixture path and not to the working folder.
const std::string kSampleRoot = std::string(QDV_FIXTURES_DIR) + "/../../data/sample";

// Loose effect files under a temporary root, on the null device, with loading settings that
// go back to their defaults afterwards.
class EffectFileTest : public ::testing::Test {
protected:
    // The device is asserted first because the tests count calls on it. The settings carry a
    // pointer to this fixture's own paths, so the root path is filled in before they are handed to
    // the loader.
    void SetUp() override
    {
        ASSERT_TRUE(graphics.Created());
        XEffect_ParticleSystem::RegisterKind();
        paths.m_strRootPath = folder.Path().c_str();
        settings.paths = &paths;
        SetEffectLoadSettings(settings);
    }
    // Replaces the settings while paths is still alive; left in place, they would go on pointing
    // at a member of a destroyed fixture.
    void TearDown() override { SetEffectLoadSettings({}); }

    uint32_t EffectsCreated() const { return CallCount(GfxNullCall::CreateEffect); }
    uint32_t CallCount(GfxNullCall call) const
    {
        // The cast is unchecked: it holds because the fixture's NullGraphics is what supplies the
        // device. With another backend behind g_pGfxDevice this would be undefined behaviour.
        return static_cast<GfxDeviceNull*>(g_pGfxDevice)->CallCount(call);
    }

    NullGraphics graphics;
    TempFolder folder;
    // Must live as long as settings, which points at it; being declared earlier, it is also
    // destroyed later.
    XResourcePathState paths;
    XEffectLoadSettings settings;
    // Catches the message boxes of a failed load, so a test can count them and read their text;
    // successful loads are checked by finding it empty.
    RecordingMessageSink boxes;
};

const char* const kTiny = "effect Tiny;\nfloat fOpacity : OPACITY = 0.5;\ntechnique First { pass P0 { } }\n";
// Differs from kTiny in the opacity alone, so the value read back tells which of the two texts an
// effect was made from. Both 0.5 and 0.25 are exact in binary, which lets the tests compare with
// EXPECT_EQ.
const char* const kTinyAlternative = "effect Tiny;\nfloat fOpacity : OPACITY = 0.25;\ntechnique First { pass P0 { } }\n";

// Finds the parameter by its semantic, OPACITY, and not by its variable name fOpacity.
float OpacityOf(GfxEffect* effect) { return effect->GetFloat(effect->GetParameterBySemantic(0, "OPACITY")); }

TEST_F(EffectFileTest, SourceIsLoadedWithItsFirstTechnique)
{
    // The loader is given the bare name "Tiny"; the folder below the root and the extension are
    // its own to add, so this path has to match what it builds.
    folder.WriteFile("media/PC/effects/Tiny.fx", kTiny);
    GfxEffect* effect = XEffect::LoadEffectFile("Tiny");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(OpacityOf(effect), 0.5f);
    // The test never sets a technique, so the current one must have been chosen during loading.
    EXPECT_EQ(effect->GetCurrentTechnique(), effect->GetTechniqueByName("First"));
    effect->Release();
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(EffectFileTest, PrecompiledFileWinsOverTheSource)
{
    folder.WriteFile("media/PC/effects/Tiny.fx", kTiny);
    GfxEffectDesc desc;
    GfxEffectError error;
    // The binary is made from the alternative text, not from the source beside it. An opacity of
    // 0.25 can therefore come from the .fxpc file only; 0.5 would mean the source was parsed.
    ASSERT_TRUE(GfxParseEffectText(kTinyAlternative, std::strlen(kTinyAlternative), desc, error));
    const std::vector<uint8_t> binary = GfxWriteEffectBinary(desc);
    folder.WriteFile("media/PC/effects/Tiny.fxpc", std::string(binary.begin(), binary.end()));
    GfxEffect* effect = XEffect::LoadEffectFile("Tiny");
    EXPECT_EQ(OpacityOf(effect), 0.25f);
    effect->Release();
}

TEST_F(EffectFileTest, SyntaxErrorShowsTheCompileBoxWithLineAndColumn)
{
    folder.WriteFile("media/PC/effects/Bad.fx", "effect Bad;\nfloat x = 1\n");
    EXPECT_EQ(ExceptionKindOf([] { XEffect::LoadEffectFile("Bad"); }), QDV_EXCEPTION_FILE_ERROR);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    const std::string& text = boxes.Boxes()[0].text;
    // rfind with start position 0 can match at the very beginning only, so this is a prefix test.
    // The file's path follows the quote and varies with the temporary folder, so it is searched
    // for separately.
    EXPECT_EQ(text.rfind("Error compiling effect file \"", 0), 0u) << text;
    EXPECT_NE(text.find("Bad.fx"), std::string::npos) << text;
    EXPECT_NE(text.find("3(1): expected ';'"), std::string::npos) << text;
}

TEST_F(EffectFileTest, MissingFileShowsTheLoadingBox)
{
    // A missing file ends in the same exception kind as a syntax error; the opening words of the
    // box, "loading" against "compiling", are what tell the two apart.
    EXPECT_EQ(ExceptionKindOf([] { XEffect::LoadEffectFile("Nowhere"); }), QDV_EXCEPTION_FILE_ERROR);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text.rfind("Error loading effect file \"", 0), 0u);
    EXPECT_NE(boxes.Boxes()[0].text.find("Nowhere.fx"), std::string::npos);
}

TEST_F(EffectFileTest, CompileModeWritesOutsideTheSources)
{
    // A second folder, apart from the one with the sources, so that the place where the compiled
    // file lands can be checked from both sides.
    TempFolder build;
    settings.compileEffects = true;
    settings.compiledFolder = build.Path().c_str();
    SetEffectLoadSettings(settings);
    folder.WriteFile("media/PC/effects/Tiny.fx", kTiny);
    GfxEffect* effect = XEffect::LoadEffectFile("Tiny");
    EXPECT_EQ(OpacityOf(effect), 0.5f);
    effect->Release();
    EXPECT_FALSE(folder.Exists("media/PC/effects/Tiny.fxb"));
    ASSERT_TRUE(build.Exists("Tiny.fxb"));
    const std::string written = build.ReadFile("Tiny.fxb");
    // Looks at the content as well as the name: a copy of the source text under the .fxb name
    // would fail here.
    EXPECT_TRUE(GfxIsEffectBinary(written.data(), written.size()));

    // Without a folder nothing is written and the parsed source is used.
    settings.compiledFolder = "";
    // The changed settings are handed over again, as after each change in this test, before the
    // next load.
    SetEffectLoadSettings(settings);
    effect = XEffect::LoadEffectFile("Tiny");
    EXPECT_EQ(OpacityOf(effect), 0.5f);
    effect->Release();
    EXPECT_FALSE(folder.Exists("media/PC/effects/Tiny.fxb"));
}

TEST_F(EffectFileTest, ArchiveModeReportsAMissingEffectByName)
{
    settings.archive = true;
    SetEffectLoadSettings(settings);
    // No file is written for this test. In archive mode the box quotes the bare effect name, where
    // the loose-file box names the file with its .fx extension.
    EXPECT_EQ(ExceptionKindOf([] { XEffect::LoadEffectFile("NotPacked"); }), QDV_EXCEPTION_FILE_ERROR);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("\"NotPacked\""), std::string::npos) << boxes.Boxes()[0].text;
}

TEST_F(EffectFileTest, LoadingAKindTwiceLoadsTheFileOnce)
{
    // XEffect_Basic asks for the file "BasicHLSL", so the tiny source is stored under that name.
    // It declares OPACITY and no other parameter, which is why the lookups below give one null
    // handle and one valid one.
    folder.WriteFile("media/PC/effects/BasicHLSL.fx", kTiny);
    XEffect_Basic::LoadEffect();
    XEffect_Basic::LoadEffect();
    EXPECT_EQ(EffectsCreated(), 1u);
    EXPECT_TRUE(XEffect_Basic::Record().IsLoaded());
    // A handle the file lacks stays null.
    EXPECT_EQ(XEffect_Basic::Record().Parameter(0), 0u);
    EXPECT_NE(XEffect_Basic::Record().Parameter(13), 0u);  // OPACITY
    // One release undoes both loads: the record keeps a loaded state, not a count of LoadEffect
    // calls.
    XEffect_Basic::ReleaseEffect();
    EXPECT_FALSE(XEffect_Basic::Record().IsLoaded());
}

// Every effect kind's shipped file has every parameter, light member and technique its kind
// looks up.
TEST_F(EffectFileTest, ShippedEffectFilesHaveEveryNameTheirKindsUse)
{
    for (const auto& entry : std::filesystem::directory_iterator(kSampleRoot + "/effects")) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Copies the shipped files to the place the loader searches, so they load by the ordinary
        // path. Both streams of bytes are taken unchanged because the input is opened as binary.
        folder.WriteFile("media/PC/effects/" + entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    XEffect::LoadAllEffects();
    for (int type = 0; type < kEffectKindCount; ++type) {
        // The object is made just to learn its type id and can go at once; the record looked up
        // below is static to the kind and does not belong to the instance.
        XEffect* effect = XEffect::CreateEffectOfType(type);
        const int typeId = effect->GetTypeId();
        delete effect;
        XEffectRecord* record = nullptr;
        // There is no default case: a type id without a line here leaves record null and the
        // assertion after the switch stops the test. A new effect kind needs its own case.
        switch (typeId) {
        case TypeId::XEffect_Basic: record = &XEffect_Basic::Record(); break;
        case TypeId::XEffect_Simple: record = &XEffect_Simple::Record(); break;
        case TypeId::XEffect_ScreenRefraction: record = &XEffect_ScreenRefraction::Record(); break;
        case TypeId::XEffect_NormalMap: record = &XEffect_NormalMap::Record(); break;
        case TypeId::XEffect_Fur: record = &XEffect_Fur::Record(); break;
        case TypeId::XEffect_MultiMap: record = &XEffect_MultiMap::Record(); break;
        case TypeId::XEffect_Water: record = &XEffect_Water::Record(); break;
        case TypeId::XEffect_RefractionMap: record = &XEffect_RefractionMap::Record(); break;
        case TypeId::XEffect_ParticleSystem: record = &XEffect_ParticleSystem::Record(); break;
        }
        ASSERT_NE(record, nullptr) << type;
        ASSERT_TRUE(record->IsLoaded()) << record->GetFileName();
        std::string missing;
        // Gathers the names into one string, so a failure lists all that a file lacks and not just
        // the first.
        for (const char* name : record->MissingNames())
            missing += std::string(name) + " ";
        EXPECT_EQ(missing, "") << record->GetFileName();
    }
    // One created effect per kind: LoadAllEffects made each file's effect once, and creating the
    // objects in the loop made none.
    EXPECT_EQ(EffectsCreated(), static_cast<uint32_t>(kEffectKindCount));
    EXPECT_TRUE(XEffect::HasFullScreenQuad());
    XEffect::ReleaseAllEffects();
    EXPECT_FALSE(XEffect::HasFullScreenQuad());
    EXPECT_FALSE(XEffect_Simple::Record().IsLoaded());
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(EffectFileTest, FullScreenQuadSurvivesADeviceReset)
{
    GfxDeviceNull& device = graphics.Device();
    // The quad is drawn with vertex declaration 2, checked below, so the declarations have to
    // exist before the first draw.
    ASSERT_TRUE(CreateVertexDecls());
    device.BeginScene();
    XEffect::DrawFullScreenQuad();  // made on first use
    EXPECT_EQ(device.CallCount(GfxNullCall::DrawPrimitive), 1u);
    EXPECT_EQ(device.PrimitiveCount(), 2u);
    EXPECT_EQ(device.GetBoundStream(0).stride, 24u);
    EXPECT_EQ(device.GetBoundDeclaration(), GetVertexDecl(2)->GetDeclaration());
    void* bytes = nullptr;
    GfxVertexBuffer* buffer = device.GetBoundStream(0).buffer;
    // Four vertices of 24 bytes make 96, and four vertices give the two triangles counted above.
    ASSERT_EQ(buffer->GetDesc().size, 96u);
    ASSERT_EQ(buffer->Lock(0, 0, &bytes, GFX_LOCK_READONLY), GFX_OK);
    const float* first = static_cast<const float*>(bytes);
    EXPECT_EQ(first[0], -1.0f);
    // A vertex of 24 bytes holds six floats, so index 5 is the last float of the first vertex.
    EXPECT_EQ(first[5], 1.0f);  // v of the first vertex
    buffer->Unlock();

    XEffect::OnDeviceLost();
    EXPECT_FALSE(XEffect::HasFullScreenQuad());
    XEffect::OnDeviceReset();
    EXPECT_TRUE(XEffect::HasFullScreenQuad());
    // Lost again, this time with no reset after it: the draw that follows has to make the buffer
    // anew by itself. The counts are running totals, so one more draw takes them to 2 calls and 4
    // triangles.
    XEffect::OnDeviceLost();
    XEffect::DrawFullScreenQuad();
    EXPECT_EQ(device.CallCount(GfxNullCall::DrawPrimitive), 2u);
    EXPECT_EQ(device.PrimitiveCount(), 4u);
    device.EndScene();
    // Effects and declarations are released here, while the fixture's device still exists to take
    // them back.
    XEffect::ReleaseAllEffects();
    ReleaseVertexDecls();
}

TEST(XEffectKinds, TypeTableAndCreation)
{
    RegisterRenderTypes();
    XEffect_ParticleSystem::RegisterKind();
    // Indexed by effect type, as is the file list below; the values are runtime type ids. The loop
    // checks the mapping both ways, so type 1 gives 85 and 85 gives 1. Reordering one list without
    // the other fails the test.
    const int ids[kEffectKindCount] = {204, 85, 86, 89, 90, 91, 160, 171, 177};
    const char* const files[kEffectKindCount] = {"BasicHLSL", "SimpleHLSL", "ParticleSystem", "NormalMap",
        "RefractionMap", "ScreenRefraction", "Fur", "Water", "MultiMap"};
    for (int type = 0; type < kEffectKindCount; ++type) {
        EXPECT_EQ(XEffect::GetEffectTypeId(type), ids[type]);
        EXPECT_EQ(XEffect::GetEffectTypeOfId(ids[type]), type);
        EXPECT_STREQ(XEffect::GetEffectFileName(type), files[type]);
        XEffect* effect = XEffect::CreateEffectOfType(type);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->GetTypeId(), ids[type]);
        EXPECT_TRUE(effect->GetTypeRecord().IsKindOf(XRuntimeType::Get(TypeId::XEffect)));
        EXPECT_NE(effect->GetShared(), nullptr);
        EXPECT_EQ(effect->IsScreenRefraction(), type == 5 ? 1 : 0);
        delete effect;
    }
    // Types from data outside the table create nothing.
    EXPECT_EQ(XEffect::CreateEffectOfType(9), nullptr);
    // 9 is the first type past the table's end and -1 lies before its start, so both bounds are
    // tried. Lookups of numbers answer -1 where creation answers null; 84 is just below a valid
    // id.
    EXPECT_EQ(XEffect::CreateEffectOfType(-1), nullptr);
    EXPECT_EQ(XEffect::GetEffectTypeId(9), -1);
    EXPECT_EQ(XEffect::GetEffectTypeOfId(84), -1);
}

TEST(XEffectKinds, CloneSharesTheBlockUntilMadeUnique)
{
    XEffect_Simple first;
    ASSERT_TRUE(first.GetShared()->SetTraitText("Glow.Bright", "3.5"));
    ASSERT_TRUE(first.GetShared()->SetTraitText("Detail texture filename", "rock"));
    // Set before cloning, so that the check further down can show the flag reaching the clone.
    first.SetSharedFlag(true);
    XEffect* clone = first.Clone();
    EXPECT_EQ(clone->GetTypeId(), TypeId::XEffect_Simple);
    EXPECT_EQ(clone->GetShared(), first.GetShared());
    // One reference for each of the two effects on the same block. IsShared is true for both while
    // the count stands at 2.
    EXPECT_EQ(first.GetShared()->GetRefCount(), 2);
    EXPECT_TRUE(first.IsShared());
    EXPECT_TRUE(clone->IsShared());

    // The clone moves to a block of its own, and both counts drop to 1. The first effect stops
    // being shared although nothing was called on it.
    clone->MakeUnique();
    EXPECT_NE(clone->GetShared(), first.GetShared());
    EXPECT_EQ(first.GetShared()->GetRefCount(), 1);
    EXPECT_EQ(clone->GetShared()->GetRefCount(), 1);
    EXPECT_FALSE(first.IsShared());
    auto& copy = static_cast<XEffect_Simple*>(clone)->GetBlock();
    EXPECT_EQ(copy.glowBright.Get(), 3.5f);
    EXPECT_STREQ(copy.detailTextureName.Get().GetText(), "rock");
    // The flag outlasts MakeUnique even though the block is no longer shared: it is kept apart
    // from the reference count that IsShared reflects.
    EXPECT_TRUE(clone->GetSharedFlag());
    // Equal in every trait: the saved trait lists match byte for byte.
    XFileBuffer a, b;
    first.GetShared()->Save(a);
    clone->GetShared()->Save(b);
    // The strings are built with an explicit length, the write position, so zero bytes inside the
    // saved data do not cut the comparison short.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.GetBuffer()), a.GetPosition()),
              std::string(reinterpret_cast<const char*>(b.GetBuffer()), b.GetPosition()));
    clone->MakeUnique();  // not shared: nothing changes
    EXPECT_EQ(clone->GetShared()->GetRefCount(), 1);
    delete clone;
}

TEST(XEffectKinds, BlocksHoldTheirDefaults)
{
    XEffect_Basic basic;
    EXPECT_EQ(basic.GetBlock().mipFilter.Get(), EMipFilterType(1));
    EXPECT_EQ(basic.GetBlock().lodBias.Get(), -1.0f);
    EXPECT_TRUE(basic.GetBlock().lit.Get());
    XEffect_ScreenRefraction refraction;
    EXPECT_EQ(refraction.GetBlock().specularType.Get(), SPECULAR_TYPE_OFF);
    EXPECT_TRUE(refraction.HasAlphaTexture());
    XEffect_Fur fur;
    EXPECT_EQ(fur.GetBlock().shellLayers.Get(), 8);
    EXPECT_EQ(fur.GetBlock().defaultColor.Get().value, 0xFF808080u);
    EXPECT_EQ(fur.GetBlock().boneIndex, -1);
    XEffect_MultiMap multi;
    int traits = 0;
    // The table ends with a null entry, so the loop needs no stored size. The total guards the
    // list: adding or dropping a trait of the multi-map block changes it.
    for (XTraitTable table = multi.GetShared()->GetTraitAttributes().table; *table; ++table)
        ++traits;
    EXPECT_EQ(traits, 74);
    EXPECT_EQ(multi.GetBlock().textureScaleU.Get(), 20.0f);
    EXPECT_TRUE(multi.GetBlock().blueEnvMapActive.Get());
    XEffect_NormalMap normal;
    EXPECT_EQ(normal.GetBlock().normalFogNear.Get(), 8.0f);
}

TEST(XEffectKinds, LoadCopiesTheAnimationSettings)
{
    XEffect_Basic source;
    source.GetShared()->SetTraitText("AnimationUV.Type", "Tiled");
    source.GetShared()->SetTraitText("AnimationUV.Speed", "0.5");
    source.GetShared()->SetTraitText("AnimationUV.NumTilesU", "4");
    source.GetShared()->SetTraitText("AnimationUV.NumTilesV", "2");
    XFileBuffer written;
    source.Save(written);
    // Copies the saved bytes out so that a second buffer can read them from the start. The string
    // stays in scope until the loaded effect has been checked.
    std::string block(reinterpret_cast<const char*>(written.GetBuffer()), written.GetPosition());
    XFileBuffer bytes;
    bytes.OpenMemory(block.data(), block.size());
    RegisterRenderTypes();
    XEffect* loaded = XEffect::CreateFromStream(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTypeId(), TypeId::XEffect_Basic);
    XAnimationUV* animation = loaded->GetUVAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->type, ANIMUV_TILED);
    EXPECT_EQ(animation->tilesU, 4u);
    EXPECT_EQ(animation->tilesV, 2u);
    EXPECT_EQ(animation->speed, 0.5f);
    // The frame time is not among the four traits set above, yet the loaded animation must have
    // it. One third has no exact binary form, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(animation->frameTime, 1.0f / 3.0f);
    delete loaded;
}

TEST(XEffectKinds, SamplerFilterMapping)
{
    // Column f is the filter setting. Setting 3 is where the two rows part: linear within a level,
    // but no filtering between mip levels. A setting below the range falls back to none.
    const uint32_t minMag[] = {GFX_TEXF_LINEAR, GFX_TEXF_POINT, GFX_TEXF_LINEAR, GFX_TEXF_LINEAR, GFX_TEXF_NONE};
    const uint32_t mip[] = {GFX_TEXF_LINEAR, GFX_TEXF_POINT, GFX_TEXF_LINEAR, GFX_TEXF_NONE, GFX_TEXF_NONE};
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(XEffect::ToD3DMinMagFilter(f), minMag[f]) << f;
        EXPECT_EQ(XEffect::ToD3DMipFilter(f), mip[f]) << f;
    }
    EXPECT_EQ(XEffect::ToD3DMinMagFilter(-1), GFX_TEXF_NONE);
}

} // namespace

namespace {

TEST_F(EffectFileTest, PassStatesGoThroughTheRenderStateCache)
{
    folder.WriteFile("media/PC/effects/BasicHLSL.fx",
                     "effect B;\ntechnique Basic { pass P0 { ZWriteEnable = false; FillMode = 2; } }\n");
    XEffect_Basic::LoadEffect();
    GfxEffect* effect = XEffect_Basic::Record().GetEffect();
    ASSERT_NE(effect, nullptr);
    GfxDeviceNull& device = graphics.Device();
    // Clears the counts after loading, so the total below covers the passes alone.
    device.ResetCounts();
    // With this flag Begin saves no state and End restores none, so the values set by the pass can
    // still be read after End.
    effect->Begin(nullptr, GFX_FX_DONOTSAVESTATE);
    effect->BeginPass(0);
    effect->EndPass();
    effect->BeginPass(0);  // the cache holds ZWriteEnable now: only the other state reaches the device
    effect->End();
    EXPECT_EQ(graphics.Graphics().GetRenderState(XRS_ZWRITEENABLE), 0u);
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_ZWRITEENABLE), 0u);
    EXPECT_EQ(device.GetRenderStateValue(GFX_RS_FILLMODE), 2u);
    // The first BeginPass sends both states, the second sends FillMode alone: 2 + 1 = 3.
    // ZWriteEnable is held back because the cache already has the value 0.
    EXPECT_EQ(device.CallCount(GfxNullCall::SetRenderState), 3u);
    EXPECT_EQ(XEffectStateCache::FindRenderStateIndex(GFX_RS_ZWRITEENABLE), static_cast<int>(XRS_ZWRITEENABLE));
    // FillMode has no slot in the cache, so its index is -1 and it goes to the device on both
    // passes.
    EXPECT_EQ(XEffectStateCache::FindRenderStateIndex(GFX_RS_FILLMODE), -1);
    XEffect_Basic::ReleaseEffect();
}

} // namespace
