// Effects on the OpenGL backend, drawn without a display: a pass's programs come from the
// effect file, its parameters reach the uniforms of the same names, and its states apply.

#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxEffectText.h"
#include "support/GLPictureDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kSize = 32;

// Colour reads one plain vector, one scalar and one member of a struct array, so each way of
// matching a parameter to a uniform affects the picture: fScale the size of the quad, vTint and
// lights[1].vDiffuse its colour. HalfMade has a vertex program but no fragment program, which
// makes it the technique that validation must pass over.
const char* const kTinted = R"(effect Tinted;
struct Light { float3 vPos; float4 vDiffuse; };
float4 vTint : TINT = {0, 1, 0, 1};
float fScale : SCALE = 1;
Light lights[2];
technique Colour {
    pass Fill {
        ZEnable = false;
        CullMode = None;
        program glsl330 vertex <<END
in vec4 gfx_Position;
uniform float fScale;
void main() { gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy * fScale, gfx_Position.z, 1.0)); }
END
        program glsl330 fragment <<END
uniform vec4 vTint;
uniform struct Light { vec3 vPos; vec4 vDiffuse; } lights[2];
out vec4 gfx_Colour;
void main() { gfx_Colour = vTint + lights[1].vDiffuse; }
END
    }
}
technique HalfMade { pass P { program glsl330 vertex <<END
void main() {}
END
} }
)";

TEST(GfxEffectGL, PassProgramsDrawWithTheEffectsValues)
{
    GLPictureDevice gl;
    ASSERT_TRUE(gl.Open(kSize, kSize));
    GfxEffectDesc desc;
    GfxEffectError error;
    ASSERT_TRUE(GfxParseEffectText(kTinted, std::strlen(kTinted), desc, error)) << error.Format();
    GfxEffect* effect = nullptr;
    ASSERT_EQ(gl->CreateEffect(desc, 0, &effect), GFX_OK);
    // A technique with one stage of two is not valid here.
    EXPECT_EQ(effect->FindNextValidTechnique(0), effect->GetTechniqueByName("Colour"));
    // HalfMade comes next in the text, so 0 here means it was skipped and the end of the list was
    // reached.
    EXPECT_EQ(effect->FindNextValidTechnique(effect->GetTechniqueByName("Colour")), 0u);

    const float tint[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    // The default tint is green and the default scale 1, so a value that failed to arrive would
    // show as a wrong colour or a quad that fills the target.
    effect->SetVector(effect->GetParameterBySemantic(0, "TINT"), tint);
    effect->SetFloat(effect->GetParameterBySemantic(0, "SCALE"), 0.5f);
    // Red carries alpha 0 so that the sum with the tint is exactly (1, 0, 1, 1), with alpha still
    // at 1.
    effect->SetVector(effect->GetParameterByName(0, "lights[1].vDiffuse"), red);
    effect->SetTechnique(effect->GetTechniqueByName("Colour"));

    struct Vertex {
        float x, y, z;
    };
    // Strip order: top left, top right, bottom left, bottom right, so four vertices make two
    // triangles. Each vertex is three packed floats, the layout GFX_FVF_XYZ describes.
    const Vertex quad[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    ASSERT_EQ(gl->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), GFX_OK);
    ASSERT_EQ(gl->BeginScene(), GFX_OK);
    uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, GFX_FX_DONOTSAVESTATE), GFX_OK);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(effect->BeginPass(0), GFX_OK);
    gl->SetFVF(GFX_FVF_XYZ);
    ASSERT_EQ(gl->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), GFX_OK);
    effect->EndPass();
    effect->End();
    EXPECT_EQ(gl->EndScene(), GFX_OK);
    gl.Save("effect-pass-program");
    const std::vector<uint32_t> pixels = gl.Pixels();
    // The quad scaled to the middle half: magenta (tint blue + light red) inside, black outside.
    EXPECT_EQ(gl.Pixel(pixels, kSize / 2 + 1, kSize / 2 + 1), 0xFFFF00FFu);
    // At scale 0.5 the quad covers pixels 8 to 23 of 32 each way, so (17, 17) lies inside it and
    // (2, 2) still has the clear colour.
    EXPECT_EQ(gl.Pixel(pixels, 2, 2), 0xFF000000u);
    effect->Release();
}

// The samplers are declared in the opposite order to the texture parameters, and a float stands
// between those parameters. Matching by position in either list would therefore go wrong; only
// matching by name gives the expected colours.
const char* const kTwoTextures = R"(effect TwoTextures;
texture tFirst : FIRST;
float fUnused = 0;
texture tSecond : SECOND;
technique Sum {
    pass P {
        ZEnable = false;
        CullMode = None;
        program glsl330 vertex <<END
in vec4 gfx_Position;
void main() { gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xyz, 1.0)); }
END
        program glsl330 fragment <<END
uniform sampler2D tSecond;
uniform sampler2D tFirst;
out vec4 gfx_Colour;
void main() { gfx_Colour = texture(tFirst, vec2(0.5)) + 0.5 * texture(tSecond, vec2(0.5)); }
END
    }
}
)";

// Returns a managed 1x1 texture whose reference belongs to the caller, or null if creation fails.
// It uses EXPECT checks because the ASSERT macros return without a value and so cannot be used in
// a function that returns one.
GfxTexture* OnePixelTexture(GLPictureDevice& gl, uint32_t argb)
{
    GfxTexture* texture = nullptr;
    EXPECT_EQ(gl->CreateTexture(1, 1, 1, 0, GFX_FMT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    if (!texture)
        return nullptr;
    GfxLockedRect locked;
    EXPECT_EQ(texture->LockRect(0, locked, nullptr, 0), GFX_OK);
    // With a single pixel there is no second row, so the pitch of the locked rectangle plays no
    // part.
    std::memcpy(locked.bits, &argb, sizeof argb);
    EXPECT_EQ(texture->UnlockRect(0), GFX_OK);
    return texture;
}

TEST(GfxEffectGL, TextureParametersReachTheSamplersOfTheirNames)
{
    GLPictureDevice gl;
    ASSERT_TRUE(gl.Open(kSize, kSize));
    GfxEffectDesc desc;
    GfxEffectError error;
    ASSERT_TRUE(GfxParseEffectText(kTwoTextures, std::strlen(kTwoTextures), desc, error)) << error.Format();
    GfxEffect* effect = nullptr;
    ASSERT_EQ(gl->CreateEffect(desc, 0, &effect), GFX_OK);
    GfxTexture* red = OnePixelTexture(gl, 0xFFFF0000u);
    GfxTexture* blue = OnePixelTexture(gl, 0xFF0000FFu);
    ASSERT_TRUE(red && blue);
    effect->SetTechnique(effect->GetTechniqueByName("Sum"));

    struct Vertex {
        float x, y, z;
    };
    const Vertex quad[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    // Draws a whole frame with the textures set at that moment and returns its centre pixel. Only
    // the colour target is cleared, as the pass turns the depth test off.
    const auto draw = [&] {
        gl->Clear(GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        gl->BeginScene();
        uint32_t passes = 0;
        effect->Begin(&passes, GFX_FX_DONOTSAVESTATE);
        effect->BeginPass(0);
        gl->SetFVF(GFX_FVF_XYZ);
        gl->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
        effect->EndPass();
        effect->End();
        gl->EndScene();
        return gl.Pixel(gl.Pixels(), kSize / 2, kSize / 2);
    };
    // For red and blue the sum is red 255 and blue 0.5 * 255 = 127.5, written as 0x80; swapping
    // the two swaps the channels. With no second texture, only the first one's colour is left.
    struct Case {
        GfxTexture* first;
        GfxTexture* second;
        uint32_t expected;
    };
    // Half of the second texture over the whole of the first: which texture went to which
    // sampler shows in the colour.
    const Case cases[] = {
        {red, blue, 0xFFFF0080u},
        {blue, red, 0xFF8000FFu},
        {red, nullptr, 0xFFFF0000u},
    };
    // The textures reach the device through the state manager, which keeps the renderer's
    // texture cache true; here it passes them on and notes them.
    struct ForwardingStates : GfxEffectStateManager {
        GfxDevice* device = nullptr;
        std::vector<std::pair<uint32_t, GfxBaseTexture*>> textures;
        void SetEffectRenderState(uint32_t state, uint32_t value) override
        {
            // The pass states have to be passed on too, otherwise ZEnable and CullMode would never
            // reach the device that draws.
            device->SetRenderState(static_cast<GfxRenderState>(state), value);
        }
        void SetEffectTexture(uint32_t stage, GfxBaseTexture* texture) override
        {
            textures.emplace_back(stage, texture);
            device->SetTexture(stage, texture);
        }
    } states;
    // Both overrides go through this pointer, so it is set before the first draw. The manager is a
    // local that outlives the effect, which is released at the end of the test.
    states.device = gl.operator->();
    effect->SetStateManager(&states);
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison covers the bindings of one draw and would also
        // catch a repeated or extra one.
        states.textures.clear();
        effect->SetTexture(effect->GetParameterBySemantic(0, "FIRST"), c.first);
        effect->SetTexture(effect->GetParameterBySemantic(0, "SECOND"), c.second);
        const uint32_t pixel = draw();
        // Stages are expected in the order of the texture parameters, 0 for tFirst and 1 for
        // tSecond; the float between them takes no stage.
        const std::vector<std::pair<uint32_t, GfxBaseTexture*>> bound{{0u, c.first}, {1u, c.second}};
        // The last case needs this check as well as the pixel. Red is left on stage 1 by the case
        // before, and red plus half of red clamps to the same red, so only the entry {1, nullptr}
        // proves that the stage was cleared.
        EXPECT_EQ(states.textures, bound);
        // One step of rounding either way in the halves.
        for (int shift = 0; shift < 24; shift += 8) {
            // Shifts 0, 8 and 16 pick blue, green and red. Alpha is left out of the comparison.
            const int got = static_cast<int>((pixel >> shift) & 0xFF);
            const int want = static_cast<int>((c.expected >> shift) & 0xFF);
            EXPECT_LE(std::abs(got - want), 1) << std::hex << pixel << " for " << c.expected;
        }
    }
    gl.Save("effect-texture-samplers");
    effect->Release();
    red->Release();
    blue->Release();
}

} // namespace
