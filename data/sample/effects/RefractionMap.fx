// Refraction maps: the environment cube seen through and off a surface.
effect RefractionMap;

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
texturecube pEnvmapTexture : ENVMAP_TEXTURE;
float pRefractionindex : REFRACTIONINDEX = 1.33;
float pReflectionk : REFLECTION_K = 0.5;
float4 pAmbient : AMBIENT = {1, 1, 1, 1};

technique RefractionMap {
    pass P0 {
        ZEnable = true;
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
uniform samplerCube pEnvmapTexture;
uniform float pRefractionindex;
uniform float pReflectionk;
uniform vec4 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform float pOpacity;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

// What the environment shows through the surface (refracted) and off it (reflected), mixed by
// the reflection factor, on the surface's texture.
void main()
{
    vec3 n = normalize(vNormal);
    vec3 view = normalize(vWorldPos - pCameraposition);
    vec3 through = texture(pEnvmapTexture, refract(view, n, 1.0 / max(pRefractionindex, 1e-3))).rgb;
    vec3 off = texture(pEnvmapTexture, reflect(view, n)).rgb;
    vec4 tex = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    vec3 colour = mix(through, off, pReflectionk) * tex.rgb * pAmbient.rgb * pMaterialdiffuse;
    gfx_Colour = vec4(mix(colour, pFogColor, FogAmount()), tex.a * pOpacity);
}
END
    }
}
