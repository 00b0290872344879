// Depth of field. "DownScale4x4" averages 4 x 4 texels of the scene copy (stage 0) into the
// quarter-size target, "GaussBlur5x5" blurs it with the 13 weighted taps, and "DepthOfField"
// mixes the sharp picture (stage 0) with the blurred one (stage 1) by the blur amount the
// material effects left in the picture's alpha (0 sharp at the focal distance, 1 blurred).
effect DepthOfField;

float4 g_vPixelSizeLow;
float3 g_vPixelSizeHigh;
float4 g_avSampleOffsets[16];
float4 g_avSampleWeights[16];
int sStage0 = 0;
int sStage1 = 1;

technique DownScale4x4 {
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
uniform vec4 g_avSampleOffsets[16];
void main()
{
    vec2 texel = g_avSampleOffsets[5].xy - g_avSampleOffsets[0].xy;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; ++i)
        sum += texture(sStage0, vUv + g_avSampleOffsets[i].xy - texel * 4.0);
    gfx_Colour = sum / 16.0;
}
END
    }
}

technique GaussBlur5x5 {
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
uniform vec4 g_avSampleOffsets[16];
uniform vec4 g_avSampleWeights[16];
void main()
{
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 13; ++i)
        sum += texture(sStage0, vUv + g_avSampleOffsets[i].xy) * g_avSampleWeights[i];
    gfx_Colour = sum;
}
END
    }
}

technique DepthOfField {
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
uniform vec4 g_vPixelSizeLow;
void main()
{
    vec4 sharp = texture(sStage0, vUv);
    vec3 blurred = texture(sStage1, vUv + g_vPixelSizeLow.xy).rgb;
    float amount = clamp(sharp.a, 0.0, 1.0);
    gfx_Colour = vec4(mix(sharp.rgb, blurred, amount), 1.0);
}
END
    }
}
