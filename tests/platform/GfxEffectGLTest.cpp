// Effects on the OpenGL backend, drawn without a display: a pass's programs come from the
// effect file, its parameters reach the uniforms of the same names, and its states apply.

#include "platform/gfx/GfxEffect.h"
#include "platform/gfx/GfxEffectText.h"
#include "support/GLPictureDevice.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t kSize = 32;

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
    EXPECT_EQ(effect->FindNextValidTechnique(effect->GetTechniqueByName("Colour")), 0u);

    const float tint[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    effect->SetVector(effect->GetParameterBySemantic(0, "TINT"), tint);
    effect->SetFloat(effect->GetParameterBySemantic(0, "SCALE"), 0.5f);
    effect->SetVector(effect->GetParameterByName(0, "lights[1].vDiffuse"), red);
    effect->SetTechnique(effect->GetTechniqueByName("Colour"));

    struct Vertex {
        float x, y, z;
    };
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
    EXPECT_EQ(gl.Pixel(pixels, 2, 2), 0xFF000000u);
    effect->Release();
}

} // namespace
