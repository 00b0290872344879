// Screen-space ambient occlusion. "DepthRender" writes each fragment's view depth over FARZ
// into the float targets; "ScreenSpaceAmbientOcclusion" compares a pixel's depth with its
// neighbours', turned by the noise texture, and writes how open it is (1 open, less where
// nearer surfaces surround it); "ScreenSpaceAmbientOcclusionBlur" blurs that over BLURSCALE
// and darkens the picture with it. "BackProjectDepthToCameraSpace" is kept for the code's
// lookup.
effect ScreenSpaceAmbientOcclusion;

texture ScreenTexture;
texture DepthTexture;
texture LinearDepthTexture;
texture NoiseTexture;
float fOccluderRadius = 0.02;
float fFalloffRadius = 0.05;
float4x4 pInverseprojection : INVERSEPROJECTION;
float4x4 pProjection : PROJECTION;
float4x4 pView : VIEW;
float4x4 pWorld : WORLD;
float4x4 pWorldviewproj : WORLDVIEWPROJ;
float pOccluders : OCCLUDERS = 8;
float pBlurscale : BLURSCALE = 0.0025;
float pScreenwidth : SCREENWIDTH = 1280;
float pScreenheight : SCREENHEIGHT = 720;
float pFarz : FARZ = 3000;
int sStage0 = 0;

technique DepthRender {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
uniform mat4 pWorldviewproj;
out float vDepth;
void main()
{
    vec4 clip = gfx_Mul(vec4(gfx_Position.xyz, 1.0), pWorldviewproj);
    vDepth = clip.w;
    gl_Position = gfx_FromEngineClip(clip);
}
END
        program glsl330 fragment <<END
in float vDepth;
out vec4 gfx_Colour;
uniform float pFarz;
void main()
{
    float d = vDepth / max(pFarz, 1e-3);
    gfx_Colour = vec4(d, d, d, 1.0);
}
END
    }
}

technique ScreenSpaceAmbientOcclusion {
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
uniform sampler2D ScreenTexture;
uniform sampler2D DepthTexture;
uniform sampler2D LinearDepthTexture;
uniform sampler2D NoiseTexture;
uniform float fOccluderRadius;
uniform float fFalloffRadius;
void main()
{
    float centre = texture(DepthTexture, vUv).r;
    float angle = texture(NoiseTexture, vUv * 64.0).r * 6.2831853;
    float occlusion = 0.0;
    for (int i = 0; i < 8; ++i) {
        float a = angle + float(i) * 0.7853982;
        vec2 offset = vec2(cos(a), sin(a)) * fOccluderRadius * (0.5 + 0.5 * float(i % 2));
        float d = texture(DepthTexture, vUv + offset).r;
        float difference = centre - d;
        occlusion += difference > 0.0 && difference < fFalloffRadius ? 1.0 : 0.0;
    }
    float open = 1.0 - occlusion / 8.0;
    gfx_Colour = vec4(open, open, open, 1.0);
}
END
    }
}

technique ScreenSpaceAmbientOcclusionBlur {
    pass P0 {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = Zero;
        DestBlend = SrcColor;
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
uniform sampler2D ScreenTexture;
uniform float pBlurscale;
void main()
{
    vec3 sum = vec3(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(ScreenTexture, vUv + vec2(x, y) * pBlurscale * 0.25).rgb;
    gfx_Colour = vec4(sum / 9.0, 1.0);
}
END
    }
}

technique BackProjectDepthToCameraSpace {
    pass P0 {
        program glsl330 vertex <<END
in vec4 gfx_Position;
void main()
{
    gl_Position = gfx_FromEngineClip(vec4(gfx_Position.xy, 0.0, 1.0));
}
END
        program glsl330 fragment <<END
out vec4 gfx_Colour;
void main()
{
    gfx_Colour = vec4(1.0);
}
END
    }
}
