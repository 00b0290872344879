// The shadow map: "RenderShadow" writes each fragment's depth in the light's clip space
// (0 near, 1 far) into the single-channel target, which the lit effects compare against.
// VSTECHNIQUE 0 is a static part, 1 to 4 a skinned one with that many bones a vertex.
effect ShadowMap;

float4x4 pWorldviewprojection : WORLDVIEWPROJECTION;
int pVstechnique : VSTECHNIQUE;
float4x4 pWorldmatrixarray[32] : WORLDMATRIXARRAY;
float pShadowslopebias : SHADOWSLOPEBIAS = 2;

technique RenderShadow {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = true;
        AlphaBlendEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec4 gfx_BlendWeight;
in vec4 gfx_BlendIndices;
uniform int pVstechnique;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorldmatrixarray[32];
out float vDepth;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    int variant = clamp(pVstechnique % 5, 0, 4);
    if (variant > 0) {
        ivec4 b = ivec4(gfx_BlendIndices);
        vec4 world = vec4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            world += w * gfx_Mul(p, pWorldmatrixarray[clamp(b[i], 0, 31)]);
        }
        p = world;
    }
    vec4 clip = gfx_Mul(p, pWorldviewprojection);
    vDepth = clip.z / max(clip.w, 1e-6);
    gl_Position = gfx_FromEngineClip(clip);
}
END
        program glsl330 fragment <<END
in float vDepth;
out vec4 gfx_Colour;
uniform float pShadowslopebias;
void main()
{
    float slope = max(abs(dFdx(vDepth)), abs(dFdy(vDepth)));
    float d = vDepth + slope * pShadowslopebias;
    gfx_Colour = vec4(d, d, d, 1.0);
}
END
    }
}
