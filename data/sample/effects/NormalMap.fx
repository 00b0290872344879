// Normal-mapped surfaces: the normal map's normal in the surface's tangent frame, lit by up
// to four lights in one pass, fog mixed in.
effect NormalMap;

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
bool pUvanimEnable : UVANIM_ENABLE;
float pOffsetu : OFFSETU;
float pOffsetv : OFFSETV;
float pScaleu : SCALEU = 1;
float pScalev : SCALEV = 1;

struct Light {
    float3 vPos;
    float3 vDir;
    float4 vAmbient;
    float4 vDiffuse;
    float4 vSpecular;
    float4 vAttenuation;
    float3 vSpot;
};
texture pTexturediffuse : TEXTUREDIFFUSE;
bool pTextureenable : TEXTUREENABLE;
texture pTexturenormal : TEXTURENORMAL;
texture pTexturespecular : TEXTURESPECULAR;
texture pTexturedetail : TEXTUREDETAIL;
float2 pDetailtexturescale : DETAILTEXTURESCALE = {4, 4};
bool pDetailtextureenable : DETAILTEXTUREENABLE;
float4 pAmbient : AMBIENT = {1, 1, 1, 1};
float3 pMaterialspecular : MATERIALSPECULAR;
float3 pMaterialemissive : MATERIALEMISSIVE;
float pMaterialpower : MATERIALPOWER = 10;
int pSpeculartype : SPECULARTYPE = 1;
texturecube pEnvmapTexture : ENVMAP_TEXTURE;
float pEnvmapK : ENVMAP_K = 0.5;
bool pEnvmapEnable : ENVMAP_ENABLE;
texture pGlowTexture : GLOW_TEXTURE;
bool pGlowTextured : GLOW_TEXTURED;
float pGlowBright : GLOW_BRIGHT = 1;
int pLightcount : LIGHTCOUNT;
Light lights[4];

technique NormalMap {
    pass P0 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
in vec3 gfx_Tangent;
in vec3 gfx_Binormal;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform bool pUvanimEnable;
uniform float pOffsetu;
uniform float pOffsetv;
uniform float pScaleu;
uniform float pScalev;
out vec3 vWorldPos;
out vec3 vNormal;
out vec3 vTangent;
out vec3 vBinormal;
out vec2 vUv;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
    vWorldPos = gfx_Mul(p, pWorld).xyz;
    vNormal = gfx_Mul(vec4(gfx_Normal, 0.0), pWorld).xyz;
    vTangent = gfx_Mul(vec4(gfx_Tangent, 0.0), pWorld).xyz;
    vBinormal = gfx_Mul(vec4(gfx_Binormal, 0.0), pWorld).xyz;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vTangent;
in vec3 vBinormal;
in vec2 vUv;
out vec4 gfx_Colour;

struct Light {
    vec3 vPos;
    vec3 vDir;
    vec4 vAmbient;
    vec4 vDiffuse;
    vec4 vSpecular;
    vec4 vAttenuation;
    vec3 vSpot;
};
uniform Light lights[4];
uniform int pLightcount;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform sampler2D pTexturenormal;
uniform sampler2D pTexturespecular;
uniform vec4 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pMaterialpower;
uniform int pSpeculartype;
uniform float pOpacity;

vec3 gLightDiffuse;
vec3 gLightSpecular;
// Directional lights carry no range (attenuation w 0); point and spot lights fall off with
// 1 / (a0 + a1 d + a2 d^2) inside their range, spot lights between the cone angles.
void Accumulate(vec3 pos, vec3 n, vec3 toEye, float power)
{
    gLightDiffuse = vec3(0.0);
    gLightSpecular = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        if (i >= pLightcount)
            break;
        vec3 l;
        float att = 1.0;
        vec4 a = lights[i].vAttenuation;
        if (a.w <= 0.0) {
            l = normalize(-lights[i].vDir);
        } else {
            vec3 d = lights[i].vPos - pos;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            att = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);
            vec3 s = lights[i].vSpot;
            if (s.x > -1.0) {
                float c = dot(-l, normalize(lights[i].vDir));
                att *= pow(clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0), s.z);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        gLightDiffuse += lights[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            gLightSpecular += lights[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), power) * att;
    }
}

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

// The normal map's normal in the surface's frame (tangent, binormal, normal); a surface
// without tangents keeps its own normal.
void main()
{
    vec4 tex = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    vec3 n = normalize(vNormal);
    vec3 t = vTangent - n * dot(n, vTangent);
    if (dot(t, t) > 1e-8) {
        vec3 b = cross(n, normalize(t));
        vec3 m = texture(pTexturenormal, vUv).xyz * 2.0 - 1.0;
        n = normalize(normalize(t) * m.x + b * m.y + n * m.z);
    }
    vec3 toEye = normalize(pCameraposition - vWorldPos);
    Accumulate(vWorldPos, n, toEye, max(pMaterialpower, 0.01));
    float gloss = pSpeculartype == 1 ? 0.0 : (pSpeculartype == 3 ? texture(pTexturespecular, vUv).r : 1.0);
    vec3 colour = tex.rgb * ((pAmbient.rgb + gLightDiffuse) * pMaterialdiffuse + pMaterialemissive)
                + gLightSpecular * pMaterialspecular * gloss;
    gfx_Colour = vec4(mix(colour, pFogColor, FogAmount()), tex.a * pOpacity);
}
END
    }
}
