// Water: a coloured, blended surface whose two scrolling wave layers tilt its reflection.
effect Water;

float4x4 pWorldviewprojection : WORLDVIEWPROJECTION;
float4x4 pWorld : WORLD;
float4x4 pView : VIEW;
float4x4 pWorldmatrixarray[32] : WORLDMATRIXARRAY;
float3 pCameraposition : CAMERAPOSITION;
int pVstechnique : VSTECHNIQUE;
float pOpacity : OPACITY = 1;
float3 pMaterialdiffuse : MATERIALDIFFUSE = {1, 1, 1};
bool pFogEnable : FOG_ENABLE;
float3 pFogColor : FOG_COLOR;
float pFogNear : FOG_NEAR = 100;
float pFogFar : FOG_FAR = 1000;
texture pTexturediffuse : TEXTUREDIFFUSE;
bool pTextureenable : TEXTUREENABLE;
texture pTexturenormal : TEXTURENORMAL;
texturecube pEnvmapTexture : ENVMAP_TEXTURE;
bool pEnvmapEnable : ENVMAP_ENABLE;
float fTime = 0;
float2 pWavespeed : WAVESPEED = {0.05, 0.03};
float pWavescale : WAVESCALE = 4;
float pReflectionk : REFLECTION_K = 0.5;
float3 pWatercolor : WATERCOLOR = {0.1, 0.3, 0.4};

technique Water {
    pass P0 {
        ZEnable = true;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
    vWorldPos = gfx_Mul(p, pWorld).xyz;
    vNormal = gfx_Mul(vec4(gfx_Normal, 0.0), pWorld).xyz;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform sampler2D pTexturenormal;
uniform samplerCube pEnvmapTexture;
uniform bool pEnvmapEnable;
uniform float fTime;
uniform vec2 pWavespeed;
uniform float pWavescale;
uniform float pReflectionk;
uniform vec3 pWatercolor;
uniform vec3 pMaterialdiffuse;
uniform float pOpacity;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

// Two layers of the wave normal map scrolling against each other tilt the surface; the water
// colour (on the texture) mixes with what the tilted surface reflects.
void main()
{
    vec2 uv = vUv * pWavescale;
    vec3 a = texture(pTexturenormal, uv + pWavespeed * fTime).xyz * 2.0 - 1.0;
    vec3 b = texture(pTexturenormal, uv * 0.7 - pWavespeed.yx * fTime).xyz * 2.0 - 1.0;
    vec3 n = normalize(normalize(vNormal) + vec3((a.xy + b.xy) * 0.5, 0.0));
    vec3 base = pWatercolor * pMaterialdiffuse;
    if (pTextureenable)
        base *= texture(pTexturediffuse, vUv).rgb;
    vec3 colour = base;
    if (pEnvmapEnable) {
        vec3 view = normalize(vWorldPos - pCameraposition);
        colour = mix(base, texture(pEnvmapTexture, reflect(view, n)).rgb, pReflectionk);
    }
    gfx_Colour = vec4(mix(colour, pFogColor, FogAmount()), pOpacity);
}
END
    }
}
