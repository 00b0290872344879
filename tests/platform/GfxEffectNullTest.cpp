/*
 * Exercises effects on the null device, where no picture exists and results are read back from the
 * effect, the device or a recorded list of calls. The fixture parses one effect text and creates
 * it on a fresh device for each test; the tests then look up handles, set values through them and
 * step through passes. Passes follow a strict order: set a technique, Begin, BeginPass, changes
 * with CommitChanges, EndPass, End, and calls out of that order are refused. The last two tests
 * build their own device to check which draws and effect descriptions it turns down.
 */
#include "platform/gfx/GfxDeviceNull.h"
#include "platform/gfx/GfxEffectNull.h"
#include "platform/gfx/GfxEffectText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Parameters come with and without defaults, semantics and struct members, so each kind of lookup
// has a target. Neither technique has programs, yet both count as valid on this device. Only P1 of
// Basic turns blending on, which lets a test tell from the device which pass is active.
const char* const kEffect = R"(effect Lit;
struct Light { float3 vPos; float4 vDiffuse; float w[2]; };
float4x4 mWvp : WORLDVIEWPROJECTION;
int iVs : VSTECHNIQUE = 3;
float fOpacity : OPACITY = 0.5;
bool bFog : FOG_ENABLE;
float3 vDiffuse = {1, 2, 3};
Light lights[4];
texture tDiffuse : TEXTUREDIFFUSE;
technique Basic {
    pass P0 { ZEnable = true; AlphaBlendEnable = false; }
    pass P1 { AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; }
}
technique Black { pass P0 { } }
)";

// Owns one device and one effect per test. Both pointers start null because a fatal check in SetUp
// can leave the effect uncreated, and TearDown still runs.
class GfxEffectNullTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GfxPresentParameters parameters;
        device = new GfxDeviceNull(parameters, 0);
        GfxEffectDesc desc;
        GfxEffectError error;
        ASSERT_TRUE(GfxParseEffectText(kEffect, std::strlen(kEffect), desc, error)) << error.Format();
        GfxEffect* created = nullptr;
        ASSERT_EQ(device->CreateEffect(desc, GFX_FX_NOT_CLONEABLE, &created), GFX_OK);
        // The interface pointer is narrowed to reach the recording calls. The cast is unchecked
        // and holds because the null device creates this class.
        effect = static_cast<GfxEffectNull*>(created);
    }
    void TearDown() override
    {
        // The effect goes before the device it was created on. One test has already released the
        // effect by this point, which relies on GfxRelease leaving the pointer null.
        GfxRelease(effect);
        GfxRelease(device);
    }

    GfxDeviceNull* device = nullptr;
    GfxEffectNull* effect = nullptr;
};

TEST_F(GfxEffectNullTest, ParametersByNameSemanticAndPath)
{
    // The text spells this semantic in capitals, so the lookup must ignore case.
    const GfxEffectHandle wvp = effect->GetParameterBySemantic(0, "worldviewprojection");
    EXPECT_NE(wvp, 0u);
    EXPECT_EQ(wvp, effect->GetParameterByName(0, "mWvp"));
    EXPECT_EQ(effect->GetParameterBySemantic(0, "NOSUCH"), 0u);
    EXPECT_EQ(effect->GetParameterByName(0, "nosuch"), 0u);

    const GfxEffectHandle light2 = effect->GetParameterByName(0, "lights[2]");
    ASSERT_NE(light2, 0u);
    // A path and a step by index must give the same handle, since handles are compared directly.
    EXPECT_EQ(light2, effect->GetParameterElement(effect->GetParameterByName(0, "lights"), 2));
    // A name may be resolved from a parent handle or from the root with the full path; both reach
    // the same member.
    const GfxEffectHandle pos = effect->GetParameterByName(light2, "vPos");
    EXPECT_EQ(pos, effect->GetParameterByName(0, "lights[2].vPos"));
    // The array has elements 0 to 3, so 4 is out of range. An unknown member and an index that is
    // not a number also give 0 rather than the nearest match.
    EXPECT_EQ(effect->GetParameterByName(0, "lights[4]"), 0u);
    EXPECT_EQ(effect->GetParameterByName(0, "lights[2].nope"), 0u);
    EXPECT_EQ(effect->GetParameterByName(0, "lights[x]"), 0u);

    GfxEffectParameterInfo info;
    ASSERT_TRUE(effect->GetParameterInfo(effect->GetParameterByName(0, "lights[1].w[1]"), info));
    EXPECT_EQ(info.name, "lights[1].w[1]");
    EXPECT_EQ(info.words, 1u);
    uint32_t offset2, words2, offset3, words3;
    // Members are packed without padding to four words. Counted from the start of the array,
    // vDiffuse lies at 2 * 9 + 3 = 21 in light 2 and at 3 * 9 + 3 = 30 in light 3.
    ASSERT_TRUE(effect->GetValueRange(effect->GetParameterByName(0, "lights[2].vDiffuse"), offset2, words2));
    ASSERT_TRUE(effect->GetValueRange(effect->GetParameterByName(0, "lights[3].vDiffuse"), offset3, words3));
    EXPECT_EQ(words2, 4u);
    EXPECT_EQ(offset3 - offset2, 9u);  // 3 + 4 + 2 words a light
}

TEST_F(GfxEffectNullTest, DefaultsSettersAndConversions)
{
    const GfxEffectHandle vs = effect->GetParameterBySemantic(0, "VSTECHNIQUE");
    const GfxEffectHandle opacity = effect->GetParameterBySemantic(0, "OPACITY");
    const GfxEffectHandle fog = effect->GetParameterBySemantic(0, "FOG_ENABLE");
    const GfxEffectHandle diffuse = effect->GetParameterByName(0, "vDiffuse");
    EXPECT_EQ(effect->GetInt(vs), 3);
    EXPECT_EQ(effect->GetFloat(opacity), 0.5f);
    // Declared without a default, so it reads as false.
    EXPECT_FALSE(effect->GetBool(fog));
    float d[3];
    ASSERT_EQ(effect->GetValue(diffuse, d, sizeof d), GFX_OK);
    EXPECT_EQ(d[2], 3.0f);

    // A setter converts to the type of the parameter instead of changing it: 7.9 is cut to 7
    // rather than rounded to 8, and an int given to a float parameter reads back as 2.0.
    EXPECT_EQ(effect->SetFloat(vs, 7.9f), GFX_OK);
    EXPECT_EQ(effect->GetInt(vs), 7);
    EXPECT_EQ(effect->SetInt(opacity, 2), GFX_OK);
    EXPECT_EQ(effect->GetFloat(opacity), 2.0f);
    // Any non-zero number stored in a bool becomes 1, so the 5 is not kept.
    EXPECT_EQ(effect->SetInt(fog, 5), GFX_OK);
    EXPECT_EQ(effect->GetInt(fog), 1);
    const float four[4] = {4, 5, 6, 7};
    EXPECT_EQ(effect->SetVector(diffuse, four), GFX_OK);  // only three words taken
    ASSERT_EQ(effect->GetValue(diffuse, d, sizeof d), GFX_OK);
    EXPECT_EQ(d[0], 4.0f);
    EXPECT_EQ(d[2], 6.0f);
    // Reading a vector as a float gives its first component, here zero because lights has no
    // default.
    EXPECT_EQ(effect->GetFloat(effect->GetParameterByName(0, "lights[0].vPos")), 0.0f);

    // The null handle changes nothing; a value too large is refused.
    EXPECT_EQ(effect->SetFloat(0, 1.0f), GFX_OK);
    // Five floats are 20 bytes against the 12 the parameter holds. SetValue refuses them, unlike
    // SetVector, which drops the surplus.
    const float big[5] = {};
    EXPECT_EQ(effect->SetValue(diffuse, big, sizeof big), GFX_E_INVALIDCALL);
    EXPECT_EQ(effect->SetFloat(effect->GetParameterBySemantic(0, "TEXTUREDIFFUSE"), 1.0f), GFX_E_INVALIDCALL);
}

TEST_F(GfxEffectNullTest, TexturesAreHeldWithAReference)
{
    GfxTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    const GfxEffectHandle slot = effect->GetParameterBySemantic(0, "TEXTUREDIFFUSE");
    ASSERT_EQ(effect->SetTexture(slot, texture), GFX_OK);
    // One reference belongs to the test and one to the effect.
    EXPECT_EQ(texture->GetReferenceCount(), 2u);
    EXPECT_EQ(effect->GetTexture(slot), texture);
    ASSERT_EQ(effect->SetTexture(slot, nullptr), GFX_OK);
    // Setting null gives the effect's reference back. The count of 1 also shows that GetTexture
    // added none.
    EXPECT_EQ(texture->GetReferenceCount(), 1u);
    ASSERT_EQ(effect->SetTexture(slot, texture), GFX_OK);
    GfxRelease(effect);  // the effect's reference goes with it
    EXPECT_EQ(texture->GetReferenceCount(), 1u);
    texture->Release();
}

TEST_F(GfxEffectNullTest, PassesSetStatesAndAreRecorded)
{
    EXPECT_EQ(effect->FindNextValidTechnique(0), effect->GetTechniqueByName("Basic"));
    EXPECT_EQ(effect->FindNextValidTechnique(effect->GetTechniqueByName("Basic")), effect->GetTechniqueByName("Black"));
    EXPECT_EQ(effect->FindNextValidTechnique(effect->GetTechniqueByName("Black")), 0u);
    uint32_t passes = 0;
    // Tried before recording is enabled, so this refused call cannot appear among the events
    // counted below.
    EXPECT_EQ(effect->Begin(&passes, 0), GFX_E_INVALIDCALL);  // no technique yet
    ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName("Basic")), GFX_OK);
    effect->EnableRecording(true);
    const GfxEffectHandle opacity = effect->GetParameterBySemantic(0, "OPACITY");

    ASSERT_EQ(effect->Begin(&passes, GFX_FX_DONOTSAVESTATE), GFX_OK);
    EXPECT_EQ(passes, 2u);
    // The technique is fixed between Begin and End, which keeps the pass count just returned
    // valid.
    EXPECT_EQ(effect->SetTechnique(effect->GetTechniqueByName("Black")), GFX_E_INVALIDCALL);
    EXPECT_EQ(effect->BeginPass(2), GFX_E_INVALIDCALL);
    ASSERT_EQ(effect->BeginPass(0), GFX_OK);
    // Without a state manager the pass states go straight to the device.
    EXPECT_EQ(device->GetRenderStateValue(GFX_RS_ZENABLE), 1u);
    EXPECT_EQ(effect->BeginPass(1), GFX_E_INVALIDCALL);  // one pass at a time
    effect->SetFloat(opacity, 0.25f);
    EXPECT_EQ(effect->CommitChanges(), GFX_OK);
    EXPECT_EQ(effect->EndPass(), GFX_OK);
    ASSERT_EQ(effect->BeginPass(1), GFX_OK);
    EXPECT_EQ(device->GetRenderStateValue(GFX_RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->GetRenderStateValue(GFX_RS_DESTBLEND), GFX_BLEND_ONE);
    effect->SetFloat(opacity, 0.75f);
    effect->CommitChanges();
    effect->EndPass();
    EXPECT_EQ(effect->End(), GFX_OK);
    // Committing needs an active pass, and End has closed the last one.
    EXPECT_EQ(effect->CommitChanges(), GFX_E_INVALIDCALL);

    EXPECT_EQ(effect->CallCount(GfxNullEffectCall::BeginPass), 2u);
    EXPECT_EQ(effect->CallCount(GfxNullEffectCall::Commit), 2u);
    const auto& events = effect->GetEvents();
    // The eight are Begin, then BeginPass, Commit and EndPass for each of the two passes, then
    // End. The calls refused on the way and the SetFloat calls leave no event, so the commits sit
    // at indices 2 and 5.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[2].call, GfxNullEffectCall::Commit);
    EXPECT_EQ(events[2].pass, 0);
    // Opacity has since become 0.75, so each event must keep the values of its own moment rather
    // than read the current ones.
    EXPECT_EQ(effect->EventFloat(events[2], opacity), 0.25f);
    EXPECT_EQ(events[5].pass, 1);
    EXPECT_EQ(effect->EventFloat(events[5], opacity), 0.75f);
}

// Keeps the states in order of arrival and passes nothing on, so a state seen on the device must
// have gone around the manager.
class RecordingStates : public GfxEffectStateManager {
public:
    void SetEffectRenderState(uint32_t state, uint32_t value) override { seen.push_back({state, value}); }
    void SetEffectTexture(uint32_t, GfxBaseTexture*) override {}
    std::vector<GfxEffectState> seen;
};

TEST_F(GfxEffectNullTest, StateManagerTakesThePassStates)
{
    RecordingStates states;
    effect->SetStateManager(&states);
    effect->SetTechnique(effect->GetTechniqueByName("Basic"));
    // The pass count is optional, and pass 1 can be begun without running pass 0 first.
    effect->Begin(nullptr, 0);
    effect->BeginPass(1);
    effect->End();  // ends the pass too
    // The states arrive in the order the pass lists them, and only those of P1.
    EXPECT_EQ(states.seen, (std::vector<GfxEffectState>{{GFX_RS_ALPHABLENDENABLE, 1},
                                                         {GFX_RS_SRCBLEND, GFX_BLEND_ONE},
                                                         {GFX_RS_DESTBLEND, GFX_BLEND_ONE}}));
    // The device still has blending off, so the manager replaces the direct route rather than
    // adding to it.
    EXPECT_EQ(device->GetRenderStateValue(GFX_RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(effect->GetActivePass(), -1);
}

// Adds one vertex source at a time and checks which draws become possible. DrawPrimitiveUP brings
// its own vertices and needs only a format, DrawPrimitive also needs stream 0, and an indexed draw
// is still refused because no index buffer is set.
TEST(GfxDeviceNullDraws, RefusedWithoutAVertexSource)
{
    GfxPresentParameters parameters;
    GfxDeviceNull* device = new GfxDeviceNull(parameters, 0);
    device->BeginScene();
    const float vertices[9] = {};
    EXPECT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 1), GFX_E_INVALIDCALL);
    EXPECT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, vertices, 12), GFX_E_INVALIDCALL);
    device->SetFVF(GFX_FVF_XYZ);
    EXPECT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, vertices, 12), GFX_OK);
    EXPECT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 1), GFX_E_INVALIDCALL);  // no stream 0
    GfxVertexBuffer* buffer = nullptr;
    // 36 bytes hold three vertices of three floats, just enough for the one triangle drawn.
    ASSERT_EQ(device->CreateVertexBuffer(36, 0, 0, GFX_POOL_DEFAULT, &buffer), GFX_OK);
    device->SetStreamSource(0, buffer, 0, 12);
    EXPECT_EQ(device->DrawPrimitive(GFX_PT_TRIANGLELIST, 0, 1), GFX_OK);
    EXPECT_EQ(device->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, 0, 0, 3, 0, 1), GFX_E_INVALIDCALL);
    device->EndScene();
    buffer->Release();
    device->Release();
}

TEST(GfxDeviceNullDraws, EffectFromAnInvalidDescriptionIsRefused)
{
    GfxPresentParameters parameters;
    GfxDeviceNull* device = new GfxDeviceNull(parameters, 0);
    GfxEffectDesc desc;
    desc.name = "Broken";
    // Built by hand instead of parsed: the parameter says it is a struct but does not name which
    // one.
    desc.parameters.push_back({});
    desc.parameters[0].name = "s";
    desc.parameters[0].type = GfxEffectType::Struct;
    // A non-null start value lets the check below prove that a refused creation writes null to the
    // output pointer.
    GfxEffect* effect = reinterpret_cast<GfxEffect*>(1);
    std::string errors;
    EXPECT_EQ(device->CreateEffect(desc, 0, &effect, &errors), GFX_E_INVALIDDATA);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(errors.find("names no structure"), std::string::npos);
    device->Release();
}

} // namespace
