// The simple effect: the basic effect with specular, detail, environment and glow textures.
// "Simple" lights in groups of four: pass P0 the first group with the ambient, lightmap and
// emissive terms, P1 each further group added on top, P2 the fog blended over. "GlowMask" draws
// the glow of glowing materials, "Black" the parts that hide glow, "Untextured" the material
// colour alone.
effect SimpleHLSL;

struct Light {
    float3 vPos;
    float3 vDir;
    float4 vAmbient;
    float4 vDiffuse;
    float4 vSpecular;
    float4 vAttenuation;
    float3 vSpot;
};

int pVstechnique : VSTECHNIQUE;
int pPstechnique : PSTECHNIQUE;
float4x4 pWorldviewprojection : WORLDVIEWPROJECTION;
float4x4 pWorld : WORLD;
float4x4 pView : VIEW;
float4x4 pWorldmatrixarray[32] : WORLDMATRIXARRAY;
float3 pCameraposition : CAMERAPOSITION;
texture pTexturediffuse : TEXTUREDIFFUSE;
bool pTextureenable : TEXTUREENABLE;
bool pVertexcolorenable : VERTEXCOLORENABLE;
float4 pAmbient : AMBIENT = {1, 1, 1, 1};
float3 pMaterialdiffuse : MATERIALDIFFUSE = {1, 1, 1} < string UIName = "Diffuse colour"; >;
float3 pMaterialemissive : MATERIALEMISSIVE;
float pOpacity : OPACITY = 1 < string UIName = "Opacity"; >;
float pMaterialhighlight : MATERIALHIGHLIGHT = 0;
float fTime = 0;
float fAmount = 0;
bool pUvanimEnable : UVANIM_ENABLE;
float pOffsetu : OFFSETU;
float pOffsetv : OFFSETV;
float pScaleu : SCALEU = 1;
float pScalev : SCALEV = 1;
int pLightcount : LIGHTCOUNT;
int iLightDirIni;
int iLightDirNum;
int iLightPointIni;
int iLightPointNum;
int iLightSpotIni;
int iLightSpotNum;
texture pTextureshadow : TEXTURESHADOW;
texture pTextureshadowstatic : TEXTURESHADOWSTATIC;
bool pStaticshadowblocking : STATICSHADOWBLOCKING;
float4x4 pShadowprojection : SHADOWPROJECTION;
float pShadowbias : SHADOWBIAS;
float pShadowblur : SHADOWBLUR;
float pShadowmapsize : SHADOWMAPSIZE = 1024;
float pShadowblurmaxdist : SHADOWBLURMAXDIST = 64;
float pShadowfadenear : SHADOWFADENEAR;
float pShadowfaderange : SHADOWFADERANGE;
bool pShadowdetailenable : SHADOWDETAILENABLE;
texture pTextureshadowdetail : TEXTURESHADOWDETAIL;
float4x4 pShadowprojectiondetail : SHADOWPROJECTIONDETAIL;
float pShadowdetailblur : SHADOWDETAILBLUR;
int pMinfilter : MINFILTER = 2;
int pMagfilter : MAGFILTER = 2;
int pMipfilter : MIPFILTER = 1;
float pMipmaplodbias : MIPMAPLODBIAS = 0;
float pDofFocaldist : DOF_FOCALDIST;
float pDofNearblurdist : DOF_NEARBLURDIST;
float pDofFarblurdist : DOF_FARBLURDIST;
float pDofFarblurlimit : DOF_FARBLURLIMIT = 0.95;
bool pDofEnable : DOF_ENABLE;
float pGlowK : GLOW_K = 1;
bool pGlowEnable : GLOW_ENABLE;
float pGlowBright : GLOW_BRIGHT = 1;
float pEmissiveBright : EMISSIVE_BRIGHT;
bool pEmissiveEnable : EMISSIVE_ENABLE;
bool pFogEnable : FOG_ENABLE;
float3 pFogColor : FOG_COLOR;
float pFogNear : FOG_NEAR = 100;
float pFogFar : FOG_FAR = 1000;
texture pLightmapTexture : LIGHTMAP_TEXTURE;
bool pLightmapEnable : LIGHTMAP_ENABLE;
texture pTexturedetail : TEXTUREDETAIL;
float2 pDetailtexturescale : DETAILTEXTURESCALE = {4, 4};
bool pDetailtextureenable : DETAILTEXTUREENABLE;
float3 pMaterialspecular : MATERIALSPECULAR;
float pMaterialpower : MATERIALPOWER = 10;
bool pSpecularenable : SPECULARENABLE;
texturecube pEnvmapTexture : ENVMAP_TEXTURE;
float pEnvmapK : ENVMAP_K = 0.5;
bool pEnvmapEnable : ENVMAP_ENABLE;
texture pGlowTexture : GLOW_TEXTURE;
bool pGlowTextured : GLOW_TEXTURED;
bool pEmissiveGlow : EMISSIVE_GLOW;
Light lights[4];

technique Simple {
    pass P0 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec4 gfx_BlendWeight;
in vec4 gfx_BlendIndices;
uniform int pVstechnique;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform mat4 pWorldmatrixarray[32];
uniform bool pUvanimEnable;
uniform float pOffsetu;
uniform float pOffsetv;
uniform float pScaleu;
uniform float pScalev;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUv1;
// Variants (VSTECHNIQUE): 0 static, 1 to 4 skinned, the same plus 5 with the shadow map, 10
// static and 11 to 14 skinned in the alternative set. Skinned vertices blend up to four bone
// matrices (the last weight makes the sum 1); the projection then comes alone.
void main()
{
    int variant = pVstechnique >= 15 ? 0 : pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    if (variant > 0) {
        vec4 w = vec4(gfx_BlendWeight.xyz, 1.0 - dot(gfx_BlendWeight.xyz, vec3(1.0)));
        ivec4 b = ivec4(gfx_BlendIndices);
        vec4 world = vec4(0.0);
        vec4 n = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            world += w[i] * gfx_Mul(p, pWorldmatrixarray[b[i]]);
            n += w[i] * gfx_Mul(normal, pWorldmatrixarray[b[i]]);
        }
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
        vWorldPos = world.xyz;
        vNormal = n.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
        vNormal = gfx_Mul(normal, pWorld).xyz;
    }
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUv1;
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

uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform bool pVertexcolorenable;
uniform vec4 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialemissive;
uniform vec3 pMaterialspecular;
uniform float pMaterialpower;
uniform bool pSpecularenable;
uniform float pOpacity;
uniform vec3 pCameraposition;
uniform sampler2D pTexturedetail;
uniform bool pDetailtextureenable;
uniform vec2 pDetailtexturescale;
uniform samplerCube pEnvmapTexture;
uniform bool pEnvmapEnable;
uniform float pEnvmapK;
uniform sampler2D pLightmapTexture;
uniform bool pLightmapEnable;
uniform bool pEmissiveEnable;
uniform float pEmissiveBright;
uniform sampler2D pGlowTexture;
uniform bool pGlowTextured;
uniform bool pEmissiveGlow;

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

// The first pass carries the ambient, lightmap, emissive and environment terms; the passes
// added on top carry only their lights.
const bool kFirstPass = true;
void main()
{
    vec4 tex = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    if (pVertexcolorenable)
        tex *= vColour;
    if (pDetailtextureenable)
        tex.rgb *= 2.0 * texture(pTexturedetail, vUv * pDetailtexturescale).rgb;
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(pCameraposition - vWorldPos);
    Accumulate(vWorldPos, n, toEye, pMaterialpower);
    vec3 light = gLightDiffuse;
    vec3 colour;
    if (kFirstPass) {
        light += pAmbient.rgb;
        if (pLightmapEnable)
            light += texture(pLightmapTexture, vUv1).rgb;
        colour = tex.rgb * (light * pMaterialdiffuse + pMaterialemissive);
        if (pEmissiveEnable) {
            float mask = pEmissiveGlow && pGlowTextured ? texture(pGlowTexture, vUv).r : 1.0;
            colour += tex.rgb * pEmissiveBright * mask;
        }
    } else {
        colour = tex.rgb * light * pMaterialdiffuse;
    }
    if (pSpecularenable)
        colour += gLightSpecular * pMaterialspecular;
    if (kFirstPass && pEnvmapEnable)
        colour = mix(colour, texture(pEnvmapTexture, reflect(-toEye, n)).rgb, pEnvmapK);
    gfx_Colour = vec4(colour, tex.a * pOpacity);
}
END
    }
    pass P1 {
        ZEnable = true;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec4 gfx_BlendWeight;
in vec4 gfx_BlendIndices;
uniform int pVstechnique;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform mat4 pWorldmatrixarray[32];
uniform bool pUvanimEnable;
uniform float pOffsetu;
uniform float pOffsetv;
uniform float pScaleu;
uniform float pScalev;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUv1;
// Variants (VSTECHNIQUE): 0 static, 1 to 4 skinned, the same plus 5 with the shadow map, 10
// static and 11 to 14 skinned in the alternative set. Skinned vertices blend up to four bone
// matrices (the last weight makes the sum 1); the projection then comes alone.
void main()
{
    int variant = pVstechnique >= 15 ? 0 : pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    if (variant > 0) {
        vec4 w = vec4(gfx_BlendWeight.xyz, 1.0 - dot(gfx_BlendWeight.xyz, vec3(1.0)));
        ivec4 b = ivec4(gfx_BlendIndices);
        vec4 world = vec4(0.0);
        vec4 n = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            world += w[i] * gfx_Mul(p, pWorldmatrixarray[b[i]]);
            n += w[i] * gfx_Mul(normal, pWorldmatrixarray[b[i]]);
        }
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
        vWorldPos = world.xyz;
        vNormal = n.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
        vNormal = gfx_Mul(normal, pWorld).xyz;
    }
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUv1;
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

uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform bool pVertexcolorenable;
uniform vec4 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialemissive;
uniform vec3 pMaterialspecular;
uniform float pMaterialpower;
uniform bool pSpecularenable;
uniform float pOpacity;
uniform vec3 pCameraposition;
uniform sampler2D pTexturedetail;
uniform bool pDetailtextureenable;
uniform vec2 pDetailtexturescale;
uniform samplerCube pEnvmapTexture;
uniform bool pEnvmapEnable;
uniform float pEnvmapK;
uniform sampler2D pLightmapTexture;
uniform bool pLightmapEnable;
uniform bool pEmissiveEnable;
uniform float pEmissiveBright;
uniform sampler2D pGlowTexture;
uniform bool pGlowTextured;
uniform bool pEmissiveGlow;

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

// The first pass carries the ambient, lightmap, emissive and environment terms; the passes
// added on top carry only their lights.
const bool kFirstPass = false;
void main()
{
    vec4 tex = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    if (pVertexcolorenable)
        tex *= vColour;
    if (pDetailtextureenable)
        tex.rgb *= 2.0 * texture(pTexturedetail, vUv * pDetailtexturescale).rgb;
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(pCameraposition - vWorldPos);
    Accumulate(vWorldPos, n, toEye, pMaterialpower);
    vec3 light = gLightDiffuse;
    vec3 colour;
    if (kFirstPass) {
        light += pAmbient.rgb;
        if (pLightmapEnable)
            light += texture(pLightmapTexture, vUv1).rgb;
        colour = tex.rgb * (light * pMaterialdiffuse + pMaterialemissive);
        if (pEmissiveEnable) {
            float mask = pEmissiveGlow && pGlowTextured ? texture(pGlowTexture, vUv).r : 1.0;
            colour += tex.rgb * pEmissiveBright * mask;
        }
    } else {
        colour = tex.rgb * light * pMaterialdiffuse;
    }
    if (pSpecularenable)
        colour += gLightSpecular * pMaterialspecular;
    if (kFirstPass && pEnvmapEnable)
        colour = mix(colour, texture(pEnvmapTexture, reflect(-toEye, n)).rgb, pEnvmapK);
    gfx_Colour = vec4(colour, tex.a * pOpacity);
}
END
    }
    pass P2 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec4 gfx_BlendWeight;
in vec4 gfx_BlendIndices;
uniform int pVstechnique;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform mat4 pWorldmatrixarray[32];
uniform bool pUvanimEnable;
uniform float pOffsetu;
uniform float pOffsetv;
uniform float pScaleu;
uniform float pScalev;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUv1;
// Variants (VSTECHNIQUE): 0 static, 1 to 4 skinned, the same plus 5 with the shadow map, 10
// static and 11 to 14 skinned in the alternative set. Skinned vertices blend up to four bone
// matrices (the last weight makes the sum 1); the projection then comes alone.
void main()
{
    int variant = pVstechnique >= 15 ? 0 : pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    if (variant > 0) {
        vec4 w = vec4(gfx_BlendWeight.xyz, 1.0 - dot(gfx_BlendWeight.xyz, vec3(1.0)));
        ivec4 b = ivec4(gfx_BlendIndices);
        vec4 world = vec4(0.0);
        vec4 n = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            world += w[i] * gfx_Mul(p, pWorldmatrixarray[b[i]]);
            n += w[i] * gfx_Mul(normal, pWorldmatrixarray[b[i]]);
        }
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
        vWorldPos = world.xyz;
        vNormal = n.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
        vNormal = gfx_Mul(normal, pWorld).xyz;
    }
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUv1;
out vec4 gfx_Colour;

uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraposition;
void main()
{
    float fog = pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
    gfx_Colour = vec4(pFogColor, fog);
}
END
    }
}

technique GlowMask {
    pass P0 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec4 gfx_BlendWeight;
in vec4 gfx_BlendIndices;
uniform int pVstechnique;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform mat4 pWorldmatrixarray[32];
uniform bool pUvanimEnable;
uniform float pOffsetu;
uniform float pOffsetv;
uniform float pScaleu;
uniform float pScalev;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUv1;
// Variants (VSTECHNIQUE): 0 static, 1 to 4 skinned, the same plus 5 with the shadow map, 10
// static and 11 to 14 skinned in the alternative set. Skinned vertices blend up to four bone
// matrices (the last weight makes the sum 1); the projection then comes alone.
void main()
{
    int variant = pVstechnique >= 15 ? 0 : pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    if (variant > 0) {
        vec4 w = vec4(gfx_BlendWeight.xyz, 1.0 - dot(gfx_BlendWeight.xyz, vec3(1.0)));
        ivec4 b = ivec4(gfx_BlendIndices);
        vec4 world = vec4(0.0);
        vec4 n = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            world += w[i] * gfx_Mul(p, pWorldmatrixarray[b[i]]);
            n += w[i] * gfx_Mul(normal, pWorldmatrixarray[b[i]]);
        }
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
        vWorldPos = world.xyz;
        vNormal = n.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
        vNormal = gfx_Mul(normal, pWorld).xyz;
    }
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUv1;
out vec4 gfx_Colour;

uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform sampler2D pGlowTexture;
uniform bool pGlowTextured;
uniform bool pGlowEnable;
uniform float pGlowBright;
uniform vec3 pMaterialdiffuse;
uniform float pOpacity;
void main()
{
    vec4 tex = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    vec3 glow = pGlowTextured ? texture(pGlowTexture, vUv).rgb : tex.rgb;
    gfx_Colour = vec4(glow * pGlowBright * pMaterialdiffuse, tex.a * pOpacity);
}
END
    }
}

technique Untextured {
    pass P0 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec4 gfx_BlendWeight;
in vec4 gfx_BlendIndices;
uniform int pVstechnique;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform mat4 pWorldmatrixarray[32];
uniform bool pUvanimEnable;
uniform float pOffsetu;
uniform float pOffsetv;
uniform float pScaleu;
uniform float pScalev;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUv1;
// Variants (VSTECHNIQUE): 0 static, 1 to 4 skinned, the same plus 5 with the shadow map, 10
// static and 11 to 14 skinned in the alternative set. Skinned vertices blend up to four bone
// matrices (the last weight makes the sum 1); the projection then comes alone.
void main()
{
    int variant = pVstechnique >= 15 ? 0 : pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    if (variant > 0) {
        vec4 w = vec4(gfx_BlendWeight.xyz, 1.0 - dot(gfx_BlendWeight.xyz, vec3(1.0)));
        ivec4 b = ivec4(gfx_BlendIndices);
        vec4 world = vec4(0.0);
        vec4 n = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            world += w[i] * gfx_Mul(p, pWorldmatrixarray[b[i]]);
            n += w[i] * gfx_Mul(normal, pWorldmatrixarray[b[i]]);
        }
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
        vWorldPos = world.xyz;
        vNormal = n.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
        vNormal = gfx_Mul(normal, pWorld).xyz;
    }
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUv1;
out vec4 gfx_Colour;

uniform vec3 pMaterialdiffuse;
uniform float pOpacity;
void main()
{
    gfx_Colour = vec4(pMaterialdiffuse, pOpacity);
}
END
    }
}

technique Black {
    pass P0 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec4 gfx_BlendWeight;
in vec4 gfx_BlendIndices;
uniform int pVstechnique;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform mat4 pWorldmatrixarray[32];
uniform bool pUvanimEnable;
uniform float pOffsetu;
uniform float pOffsetv;
uniform float pScaleu;
uniform float pScalev;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUv1;
// Variants (VSTECHNIQUE): 0 static, 1 to 4 skinned, the same plus 5 with the shadow map, 10
// static and 11 to 14 skinned in the alternative set. Skinned vertices blend up to four bone
// matrices (the last weight makes the sum 1); the projection then comes alone.
void main()
{
    int variant = pVstechnique >= 15 ? 0 : pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    if (variant > 0) {
        vec4 w = vec4(gfx_BlendWeight.xyz, 1.0 - dot(gfx_BlendWeight.xyz, vec3(1.0)));
        ivec4 b = ivec4(gfx_BlendIndices);
        vec4 world = vec4(0.0);
        vec4 n = vec4(0.0);
        for (int i = 0; i < 4; ++i) {
            world += w[i] * gfx_Mul(p, pWorldmatrixarray[b[i]]);
            n += w[i] * gfx_Mul(normal, pWorldmatrixarray[b[i]]);
        }
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
        vWorldPos = world.xyz;
        vNormal = n.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
        vNormal = gfx_Mul(normal, pWorld).xyz;
    }
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUv1;
out vec4 gfx_Colour;

uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
void main()
{
    float alpha = pTextureenable ? texture(pTexturediffuse, vUv).a : 1.0;
    gfx_Colour = vec4(0.0, 0.0, 0.0, alpha);
}
END
    }
}
