// Glow and its bloom chain. The passes read the textures the code puts on the device's
// stages 0 and 1 (sStage0, sStage1 name the units). "Bright" keeps what lies above the hot
// level, "Bloom" blurs its source over 5 x 5 taps spread by BloomRange and scales it by
// BloomParams.w, "Combine" adds the blurred glow (stage 1) to the scene copy (stage 0), less
// CombineParams.w of it, and "DrawScreen" copies stage 0.
effect Glow;

float4 SampleOffsets[16];
float4 Luminance;
float4 BloomParams;
float BloomRange;
float4 CombineParams;
int sStage0 = 0;
int sStage1 = 1;

technique DrawScreen {
    pass P0 {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec2 gfx_TexCoord0;
out vec2 vUv;
void main()
{
    gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy, 0.0, 1.0));
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec2 vUv;
out vec4 gfx_Colour;
uniform sampler2D sStage0;
void main()
{
    gfx_Colour = texture(sStage0, vUv);
}
END
    }
}

technique Combine {
    pass P0 {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec2 gfx_TexCoord0;
out vec2 vUv;
void main()
{
    gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy, 0.0, 1.0));
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec2 vUv;
out vec4 gfx_Colour;
uniform sampler2D sStage0;
uniform sampler2D sStage1;
uniform vec4 CombineParams;
void main()
{
    vec4 scene = texture(sStage0, vUv);
    vec3 glow = texture(sStage1, vUv).rgb;
    gfx_Colour = vec4(scene.rgb + glow * (1.0 - CombineParams.w), scene.a);
}
END
    }
}

technique Bright {
    pass P0 {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec2 gfx_TexCoord0;
out vec2 vUv;
void main()
{
    gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy, 0.0, 1.0));
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec2 vUv;
out vec4 gfx_Colour;
uniform sampler2D sStage0;
uniform vec4 SampleOffsets[16];
uniform vec4 Luminance;
// The offsets start 2.5 texels along: one texel step is offset 5 less offset 0.
void main()
{
    vec2 texel = SampleOffsets[5].xy - SampleOffsets[0].xy;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i)
        sum += texture(sStage0, vUv + SampleOffsets[i].xy - texel * 4.0).rgb;
    vec3 c = sum / 16.0;
    float hot = Luminance.x * 10.0;
    gfx_Colour = vec4(max(c - vec3(hot), vec3(0.0)) / max(1.0 - hot, 0.05), 1.0);
}
END
    }
}

technique Bloom {
    pass P0 {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec2 gfx_TexCoord0;
out vec2 vUv;
void main()
{
    gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy, 0.0, 1.0));
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec2 vUv;
out vec4 gfx_Colour;
uniform sampler2D sStage0;
uniform vec4 BloomParams;
uniform float BloomRange;
void main()
{
    vec2 step = BloomParams.xy * (1.0 + BloomRange * 2.0);
    vec3 sum = vec3(0.0);
    float total = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            float w = exp(-float(x * x + y * y) / 4.0);
            sum += texture(sStage0, vUv + vec2(x, y) * step).rgb * w;
            total += w;
        }
    gfx_Colour = vec4(sum / total * BloomParams.w * 0.5, 1.0);
}
END
    }
}
