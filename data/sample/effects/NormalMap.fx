// Normal-mapped surfaces. "Normal" has three passes: P0 the first light pass (up to two lights,
// the ambient term, the shadow map for the first light, emissive and the environment map), P1
// a further light pass of up to four lights added on, P2 the fog pass blended over. The normal
// map's normal is used in the surface's tangent frame; beyond the normal fog (PSTECHNIQUE 6
// and up) the surface keeps its own normal. VSTECHNIQUE 0 is static, 1 to 4 skinned, the same
// plus 5 shadowed, 10 to 14 the alternative set. "GlowMask" draws the glow source and "Black" a
// translucent glow occluder. With DOF_ENABLE the alpha carries the depth-of-field blur.
effect NormalMap;

struct Light {
    float3 vPos;
    float3 vDir;
    float4 vAmbient;
    float4 vDiffuse;
    float4 vSpecular;
    float4 vAttenuation;
    float3 vSpot;
};
struct PixelLight {
    float4 vDiffuse;
    float4 vSpecular;
};

float4x4 pWorldviewprojection : WORLDVIEWPROJECTION;
float4x4 pWorld : WORLD;
float4x4 pView : VIEW;
float4x4 pWorldmatrixarray[32] : WORLDMATRIXARRAY;
float4x4 pShadowprojection : SHADOWPROJECTION;
float4x4 pShadowprojectiondetail : SHADOWPROJECTIONDETAIL;
int pVstechnique : VSTECHNIQUE;
int pPstechnique : PSTECHNIQUE;
int pLightcount : LIGHTCOUNT;
int pPassesTotal : PASSES_TOTAL;
int pMinfilter : MINFILTER = 2;
int pMagfilter : MAGFILTER = 2;
int pMipfilter : MIPFILTER = 2;
texture pTexturediffuse : TEXTUREDIFFUSE;
texture pTexturenormal : TEXTURENORMAL;
texture pTexturespecular : TEXTURESPECULAR;
texture pTexturedetail : TEXTUREDETAIL;
texturecube pEnvmapTexture : ENVMAP_TEXTURE;
texture pGlowTexture : GLOW_TEXTURE;
texture pLightmapTexture : LIGHTMAP_TEXTURE;
texture pTextureshadow : TEXTURESHADOW;
texture pTextureshadowstatic : TEXTURESHADOWSTATIC;
texture pTextureshadowdetail : TEXTURESHADOWDETAIL;
bool pDetailtextureenable : DETAILTEXTUREENABLE;
bool pSpecularenable : SPECULARENABLE;
bool pUvanimEnable : UVANIM_ENABLE;
bool pGlowEnable : GLOW_ENABLE;
bool pGlowTextured : GLOW_TEXTURED;
bool pEmissiveGlow : EMISSIVE_GLOW;
bool pEmissiveEnable : EMISSIVE_ENABLE;
bool pEnvmapEnable : ENVMAP_ENABLE;
bool pEnvmapMask : ENVMAP_MASK;
bool pEnvmapUserefractionindex : ENVMAP_USEREFRACTIONINDEX;
bool pDecal : DECAL;
bool pFogEnable : FOG_ENABLE;
bool pLightmapEnable : LIGHTMAP_ENABLE;
bool pStaticshadowblocking : STATICSHADOWBLOCKING;
bool pShadowdetailenable : SHADOWDETAILENABLE;
bool pDofEnable : DOF_ENABLE;
float3 pCameraposition : CAMERAPOSITION;
float pOpacity : OPACITY = 1;
float2 pDetailtexturescale : DETAILTEXTURESCALE = {4, 4};
float3 pTotalambient : TOTALAMBIENT;
float3 pMaterialdiffuse : MATERIALDIFFUSE = {1, 1, 1};
float3 pMaterialspecular : MATERIALSPECULAR;
float3 pMaterialemissive : MATERIALEMISSIVE;
float pMaterialpower : MATERIALPOWER = 10;
float pMipmaplodbias : MIPMAPLODBIAS;
float pOffsetu : OFFSETU;
float pOffsetv : OFFSETV;
float pScaleu : SCALEU = 1;
float pScalev : SCALEV = 1;
float pGlowBright : GLOW_BRIGHT = 1;
float pEmissiveBright : EMISSIVE_BRIGHT;
float pEnvmapK : ENVMAP_K = 0.5;
float pEnvmapRzero : ENVMAP_RZERO;
float3 pFogColor : FOG_COLOR;
float pFogNear : FOG_NEAR = 100;
float pFogFar : FOG_FAR = 1000;
float pNormalfogNear : NORMALFOG_NEAR = 8;
float pNormalfogRange : NORMALFOG_RANGE = 4;
float pShadowbias : SHADOWBIAS;
float pShadowblur : SHADOWBLUR;
float pShadowmapsize : SHADOWMAPSIZE = 1024;
float pShadowdetailblur : SHADOWDETAILBLUR;
float pShadowfadenear : SHADOWFADENEAR;
float pShadowfaderange : SHADOWFADERANGE;
float pDofFocaldist : DOF_FOCALDIST;
float pDofNearblurdist : DOF_NEARBLURDIST;
float pDofFarblurdist : DOF_FARBLURDIST;
float pDofFarblurlimit : DOF_FARBLURLIMIT = 0.95;
Light lights[4];
PixelLight lightsPS[4];

technique Normal {
    pass P0 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec3 gfx_Tangent;
in vec3 gfx_Binormal;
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
out vec3 vTangent;
out vec2 vUv;
out vec2 vUv1;
void main()
{
    int variant = pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    mat4 world = pWorld;
    if (variant > 0) {
        ivec4 b = ivec4(gfx_BlendIndices);
        world = mat4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            world += w * pWorldmatrixarray[clamp(b[i], 0, 31)];
        }
        vec4 wp = gfx_Mul(p, world);
        gl_Position = gfx_FromEngineClip(gfx_Mul(wp, pWorldviewprojection));
        vWorldPos = wp.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
    }
    vNormal = gfx_Mul(vec4(gfx_Normal, 0.0), world).xyz;
    vTangent = gfx_Mul(vec4(gfx_Tangent, 0.0), world).xyz;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vTangent;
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
struct PixelLight {
    vec4 vDiffuse;
    vec4 vSpecular;
};
uniform Light lights[4];
uniform PixelLight lightsPS[4];
uniform int pLightcount;
uniform int pPstechnique;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform sampler2D pTexturenormal;
uniform sampler2D pTexturespecular;
uniform sampler2D pTexturedetail;
uniform samplerCube pEnvmapTexture;
uniform sampler2D pGlowTexture;
uniform sampler2D pLightmapTexture;
uniform sampler2D pTextureshadow;
uniform mat4 pShadowprojection;
uniform float pShadowbias;
uniform bool pDetailtextureenable;
uniform vec2 pDetailtexturescale;
uniform bool pSpecularenable;
uniform bool pEnvmapEnable;
uniform bool pEnvmapMask;
uniform bool pEnvmapUserefractionindex;
uniform float pEnvmapK;
uniform float pEnvmapRzero;
uniform bool pEmissiveEnable;
uniform bool pEmissiveGlow;
uniform bool pGlowTextured;
uniform float pEmissiveBright;
uniform bool pLightmapEnable;
uniform vec3 pTotalambient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pMaterialpower;
uniform float pOpacity;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform bool pDofEnable;
uniform float pDofFocaldist;
uniform float pDofNearblurdist;
uniform float pDofFarblurdist;
uniform float pDofFarblurlimit;
uniform mat4 pView;
// The surface's normal: the normal map's in the tangent frame, unless beyond the normal fog
// (pixel techniques 6 and up) or without tangents.
vec3 SurfaceNormal()
{
    vec3 n = normalize(vNormal);
    vec3 t = vTangent - n * dot(n, vTangent);
    if (pPstechnique % 12 >= 6 || dot(t, t) < 1e-8)
        return n;
    t = normalize(t);
    vec3 b = cross(n, t);
    vec3 m = texture(pTexturenormal, vUv).xyz * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}
float Gloss()
{
    int s = pPstechnique % 3;
    if (!pSpecularenable)
        return 0.0;
    if (s == 1)
        return texture(pTexturespecular, vUv).r;
    if (s == 2)
        return texture(pTexturenormal, vUv).a;
    return 1.0;
}
// Lit where the shadow map holds a depth at least as far as the fragment's.
float ShadowFactor()
{
    vec4 p = pShadowprojection * vec4(vWorldPos, 1.0);
    vec3 c = p.xyz / max(p.w, 1e-6);
    vec2 uv = vec2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        return 1.0;
    return c.z - pShadowbias <= texture(pTextureshadow, uv).r ? 1.0 : 0.0;
}
vec3 gDiffuse;
vec3 gSpecular;
void Accumulate(vec3 n, bool firstShadowed)
{
    gDiffuse = vec3(0.0);
    gSpecular = vec3(0.0);
    vec3 toEye = normalize(pCameraposition - vWorldPos);
    for (int i = 0; i < 4; ++i) {
        if (i >= pLightcount)
            break;
        vec3 l;
        float att = 1.0;
        vec4 a = lights[i].vAttenuation;
        if (a.w <= 0.0) {
            l = normalize(-lights[i].vDir);
        } else {
            vec3 d = lights[i].vPos - vWorldPos;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            att = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);
            vec3 s = lights[i].vSpot;
            if (s.x > -1.0) {
                float c = dot(-l, normalize(lights[i].vDir));
                att *= pow(clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0), s.z);
            }
        }
        if (i == 0 && firstShadowed)
            att *= ShadowFactor();
        float ndl = max(dot(n, l), 0.0);
        gDiffuse += lightsPS[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            gSpecular += lightsPS[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), max(pMaterialpower, 0.01)) * att;
    }
}
vec4 Base()
{
    vec4 tex = texture(pTexturediffuse, vUv);
    if (pDetailtextureenable)
        tex.rgb *= texture(pTexturedetail, vUv * pDetailtexturescale).rgb * 2.0;
    return tex;
}
float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}
// The blur the depth-of-field pass reads from the alpha: 0 at the focal distance.
float Blur(float alpha)
{
    if (!pDofEnable)
        return alpha;
    float z = -(pView * vec4(vWorldPos, 1.0)).z;
    float b = z < pDofFocaldist ? (pDofFocaldist - z) / max(pDofFocaldist - pDofNearblurdist, 1e-3)
                                : (z - pDofFocaldist) / max(pDofFarblurdist - pDofFocaldist, 1e-3);
    return min(clamp(b, 0.0, 1.0), pDofFarblurlimit);
}
void main()
{
    vec4 base = Base();
    vec3 n = SurfaceNormal();
    bool shadowed = pPstechnique % 6 >= 3 && pPstechnique != 12;
    Accumulate(n, shadowed);
    vec3 light = pTotalambient + gDiffuse * pMaterialdiffuse + pMaterialemissive;
    if (pLightmapEnable)
        light += texture(pLightmapTexture, vUv1).rgb;
    vec3 colour = base.rgb * light + gSpecular * pMaterialspecular * Gloss();
    if (pEmissiveEnable)
        colour += base.rgb * pEmissiveBright * (pEmissiveGlow && pGlowTextured ? texture(pGlowTexture, vUv).rgb : vec3(1.0));
    if (pEnvmapEnable) {
        vec3 v = normalize(vWorldPos - pCameraposition);
        vec3 r = reflect(v, n);
        float k = pEnvmapK;
        if (pEnvmapUserefractionindex)
            k *= pEnvmapRzero + (1.0 - pEnvmapRzero) * pow(1.0 - max(dot(-v, n), 0.0), 5.0);
        if (pEnvmapMask)
            k *= texture(pTexturespecular, vUv).r;
        colour += texture(pEnvmapTexture, r).rgb * k;
    }
    gfx_Colour = vec4(colour, pDofEnable ? Blur(base.a * pOpacity) : base.a * pOpacity);
}
END
    }
    pass P1 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec3 gfx_Tangent;
in vec3 gfx_Binormal;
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
out vec3 vTangent;
out vec2 vUv;
out vec2 vUv1;
void main()
{
    int variant = pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    mat4 world = pWorld;
    if (variant > 0) {
        ivec4 b = ivec4(gfx_BlendIndices);
        world = mat4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            world += w * pWorldmatrixarray[clamp(b[i], 0, 31)];
        }
        vec4 wp = gfx_Mul(p, world);
        gl_Position = gfx_FromEngineClip(gfx_Mul(wp, pWorldviewprojection));
        vWorldPos = wp.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
    }
    vNormal = gfx_Mul(vec4(gfx_Normal, 0.0), world).xyz;
    vTangent = gfx_Mul(vec4(gfx_Tangent, 0.0), world).xyz;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vTangent;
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
struct PixelLight {
    vec4 vDiffuse;
    vec4 vSpecular;
};
uniform Light lights[4];
uniform PixelLight lightsPS[4];
uniform int pLightcount;
uniform int pPstechnique;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform sampler2D pTexturenormal;
uniform sampler2D pTexturespecular;
uniform sampler2D pTexturedetail;
uniform samplerCube pEnvmapTexture;
uniform sampler2D pGlowTexture;
uniform sampler2D pLightmapTexture;
uniform sampler2D pTextureshadow;
uniform mat4 pShadowprojection;
uniform float pShadowbias;
uniform bool pDetailtextureenable;
uniform vec2 pDetailtexturescale;
uniform bool pSpecularenable;
uniform bool pEnvmapEnable;
uniform bool pEnvmapMask;
uniform bool pEnvmapUserefractionindex;
uniform float pEnvmapK;
uniform float pEnvmapRzero;
uniform bool pEmissiveEnable;
uniform bool pEmissiveGlow;
uniform bool pGlowTextured;
uniform float pEmissiveBright;
uniform bool pLightmapEnable;
uniform vec3 pTotalambient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pMaterialpower;
uniform float pOpacity;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform bool pDofEnable;
uniform float pDofFocaldist;
uniform float pDofNearblurdist;
uniform float pDofFarblurdist;
uniform float pDofFarblurlimit;
uniform mat4 pView;
// The surface's normal: the normal map's in the tangent frame, unless beyond the normal fog
// (pixel techniques 6 and up) or without tangents.
vec3 SurfaceNormal()
{
    vec3 n = normalize(vNormal);
    vec3 t = vTangent - n * dot(n, vTangent);
    if (pPstechnique % 12 >= 6 || dot(t, t) < 1e-8)
        return n;
    t = normalize(t);
    vec3 b = cross(n, t);
    vec3 m = texture(pTexturenormal, vUv).xyz * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}
float Gloss()
{
    int s = pPstechnique % 3;
    if (!pSpecularenable)
        return 0.0;
    if (s == 1)
        return texture(pTexturespecular, vUv).r;
    if (s == 2)
        return texture(pTexturenormal, vUv).a;
    return 1.0;
}
// Lit where the shadow map holds a depth at least as far as the fragment's.
float ShadowFactor()
{
    vec4 p = pShadowprojection * vec4(vWorldPos, 1.0);
    vec3 c = p.xyz / max(p.w, 1e-6);
    vec2 uv = vec2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        return 1.0;
    return c.z - pShadowbias <= texture(pTextureshadow, uv).r ? 1.0 : 0.0;
}
vec3 gDiffuse;
vec3 gSpecular;
void Accumulate(vec3 n, bool firstShadowed)
{
    gDiffuse = vec3(0.0);
    gSpecular = vec3(0.0);
    vec3 toEye = normalize(pCameraposition - vWorldPos);
    for (int i = 0; i < 4; ++i) {
        if (i >= pLightcount)
            break;
        vec3 l;
        float att = 1.0;
        vec4 a = lights[i].vAttenuation;
        if (a.w <= 0.0) {
            l = normalize(-lights[i].vDir);
        } else {
            vec3 d = lights[i].vPos - vWorldPos;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            att = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);
            vec3 s = lights[i].vSpot;
            if (s.x > -1.0) {
                float c = dot(-l, normalize(lights[i].vDir));
                att *= pow(clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0), s.z);
            }
        }
        if (i == 0 && firstShadowed)
            att *= ShadowFactor();
        float ndl = max(dot(n, l), 0.0);
        gDiffuse += lightsPS[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            gSpecular += lightsPS[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), max(pMaterialpower, 0.01)) * att;
    }
}
vec4 Base()
{
    vec4 tex = texture(pTexturediffuse, vUv);
    if (pDetailtextureenable)
        tex.rgb *= texture(pTexturedetail, vUv * pDetailtexturescale).rgb * 2.0;
    return tex;
}
float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}
// The blur the depth-of-field pass reads from the alpha: 0 at the focal distance.
float Blur(float alpha)
{
    if (!pDofEnable)
        return alpha;
    float z = -(pView * vec4(vWorldPos, 1.0)).z;
    float b = z < pDofFocaldist ? (pDofFocaldist - z) / max(pDofFocaldist - pDofNearblurdist, 1e-3)
                                : (z - pDofFocaldist) / max(pDofFarblurdist - pDofFocaldist, 1e-3);
    return min(clamp(b, 0.0, 1.0), pDofFarblurlimit);
}
void main()
{
    vec4 base = Base();
    Accumulate(SurfaceNormal(), false);
    vec3 colour = base.rgb * gDiffuse * pMaterialdiffuse + gSpecular * pMaterialspecular * Gloss();
    gfx_Colour = vec4(colour, base.a * pOpacity);
}
END
    }
    pass P2 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec3 gfx_Tangent;
in vec3 gfx_Binormal;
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
out vec3 vTangent;
out vec2 vUv;
out vec2 vUv1;
void main()
{
    int variant = pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    mat4 world = pWorld;
    if (variant > 0) {
        ivec4 b = ivec4(gfx_BlendIndices);
        world = mat4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            world += w * pWorldmatrixarray[clamp(b[i], 0, 31)];
        }
        vec4 wp = gfx_Mul(p, world);
        gl_Position = gfx_FromEngineClip(gfx_Mul(wp, pWorldviewprojection));
        vWorldPos = wp.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
    }
    vNormal = gfx_Mul(vec4(gfx_Normal, 0.0), world).xyz;
    vTangent = gfx_Mul(vec4(gfx_Tangent, 0.0), world).xyz;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vTangent;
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
struct PixelLight {
    vec4 vDiffuse;
    vec4 vSpecular;
};
uniform Light lights[4];
uniform PixelLight lightsPS[4];
uniform int pLightcount;
uniform int pPstechnique;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform sampler2D pTexturenormal;
uniform sampler2D pTexturespecular;
uniform sampler2D pTexturedetail;
uniform samplerCube pEnvmapTexture;
uniform sampler2D pGlowTexture;
uniform sampler2D pLightmapTexture;
uniform sampler2D pTextureshadow;
uniform mat4 pShadowprojection;
uniform float pShadowbias;
uniform bool pDetailtextureenable;
uniform vec2 pDetailtexturescale;
uniform bool pSpecularenable;
uniform bool pEnvmapEnable;
uniform bool pEnvmapMask;
uniform bool pEnvmapUserefractionindex;
uniform float pEnvmapK;
uniform float pEnvmapRzero;
uniform bool pEmissiveEnable;
uniform bool pEmissiveGlow;
uniform bool pGlowTextured;
uniform float pEmissiveBright;
uniform bool pLightmapEnable;
uniform vec3 pTotalambient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pMaterialpower;
uniform float pOpacity;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform bool pDofEnable;
uniform float pDofFocaldist;
uniform float pDofNearblurdist;
uniform float pDofFarblurdist;
uniform float pDofFarblurlimit;
uniform mat4 pView;
// The surface's normal: the normal map's in the tangent frame, unless beyond the normal fog
// (pixel techniques 6 and up) or without tangents.
vec3 SurfaceNormal()
{
    vec3 n = normalize(vNormal);
    vec3 t = vTangent - n * dot(n, vTangent);
    if (pPstechnique % 12 >= 6 || dot(t, t) < 1e-8)
        return n;
    t = normalize(t);
    vec3 b = cross(n, t);
    vec3 m = texture(pTexturenormal, vUv).xyz * 2.0 - 1.0;
    return normalize(t * m.x + b * m.y + n * m.z);
}
float Gloss()
{
    int s = pPstechnique % 3;
    if (!pSpecularenable)
        return 0.0;
    if (s == 1)
        return texture(pTexturespecular, vUv).r;
    if (s == 2)
        return texture(pTexturenormal, vUv).a;
    return 1.0;
}
// Lit where the shadow map holds a depth at least as far as the fragment's.
float ShadowFactor()
{
    vec4 p = pShadowprojection * vec4(vWorldPos, 1.0);
    vec3 c = p.xyz / max(p.w, 1e-6);
    vec2 uv = vec2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)
        return 1.0;
    return c.z - pShadowbias <= texture(pTextureshadow, uv).r ? 1.0 : 0.0;
}
vec3 gDiffuse;
vec3 gSpecular;
void Accumulate(vec3 n, bool firstShadowed)
{
    gDiffuse = vec3(0.0);
    gSpecular = vec3(0.0);
    vec3 toEye = normalize(pCameraposition - vWorldPos);
    for (int i = 0; i < 4; ++i) {
        if (i >= pLightcount)
            break;
        vec3 l;
        float att = 1.0;
        vec4 a = lights[i].vAttenuation;
        if (a.w <= 0.0) {
            l = normalize(-lights[i].vDir);
        } else {
            vec3 d = lights[i].vPos - vWorldPos;
            float dist = length(d);
            l = d / max(dist, 1e-6);
            att = dist > a.w ? 0.0 : 1.0 / max(a.x + a.y * dist + a.z * dist * dist, 1e-6);
            vec3 s = lights[i].vSpot;
            if (s.x > -1.0) {
                float c = dot(-l, normalize(lights[i].vDir));
                att *= pow(clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0), s.z);
            }
        }
        if (i == 0 && firstShadowed)
            att *= ShadowFactor();
        float ndl = max(dot(n, l), 0.0);
        gDiffuse += lightsPS[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            gSpecular += lightsPS[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), max(pMaterialpower, 0.01)) * att;
    }
}
vec4 Base()
{
    vec4 tex = texture(pTexturediffuse, vUv);
    if (pDetailtextureenable)
        tex.rgb *= texture(pTexturedetail, vUv * pDetailtexturescale).rgb * 2.0;
    return tex;
}
float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}
// The blur the depth-of-field pass reads from the alpha: 0 at the focal distance.
float Blur(float alpha)
{
    if (!pDofEnable)
        return alpha;
    float z = -(pView * vec4(vWorldPos, 1.0)).z;
    float b = z < pDofFocaldist ? (pDofFocaldist - z) / max(pDofFocaldist - pDofNearblurdist, 1e-3)
                                : (z - pDofFocaldist) / max(pDofFarblurdist - pDofFocaldist, 1e-3);
    return min(clamp(b, 0.0, 1.0), pDofFarblurlimit);
}
void main()
{
    gfx_Colour = vec4(pFogColor, FogAmount() * Base().a * pOpacity);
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
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec3 gfx_Tangent;
in vec3 gfx_Binormal;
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
out vec3 vTangent;
out vec2 vUv;
out vec2 vUv1;
void main()
{
    int variant = pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    mat4 world = pWorld;
    if (variant > 0) {
        ivec4 b = ivec4(gfx_BlendIndices);
        world = mat4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            world += w * pWorldmatrixarray[clamp(b[i], 0, 31)];
        }
        vec4 wp = gfx_Mul(p, world);
        gl_Position = gfx_FromEngineClip(gfx_Mul(wp, pWorldviewprojection));
        vWorldPos = wp.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
    }
    vNormal = gfx_Mul(vec4(gfx_Normal, 0.0), world).xyz;
    vTangent = gfx_Mul(vec4(gfx_Tangent, 0.0), world).xyz;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vTangent;
in vec2 vUv;
in vec2 vUv1;
out vec4 gfx_Colour;
uniform sampler2D pTexturediffuse;
uniform sampler2D pGlowTexture;
uniform bool pGlowEnable;
uniform bool pGlowTextured;
uniform float pGlowBright;
uniform float pOpacity;
uniform vec3 pMaterialdiffuse;
void main()
{
    vec4 tex = texture(pTexturediffuse, vUv);
    vec3 mask = pGlowTextured ? texture(pGlowTexture, vUv).rgb : tex.rgb * pMaterialdiffuse;
    gfx_Colour = vec4(mask * pGlowBright, tex.a * pOpacity);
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
in vec2 gfx_TexCoord0;
in vec2 gfx_TexCoord1;
in vec3 gfx_Tangent;
in vec3 gfx_Binormal;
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
out vec3 vTangent;
out vec2 vUv;
out vec2 vUv1;
void main()
{
    int variant = pVstechnique >= 10 ? pVstechnique - 10 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    mat4 world = pWorld;
    if (variant > 0) {
        ivec4 b = ivec4(gfx_BlendIndices);
        world = mat4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            world += w * pWorldmatrixarray[clamp(b[i], 0, 31)];
        }
        vec4 wp = gfx_Mul(p, world);
        gl_Position = gfx_FromEngineClip(gfx_Mul(wp, pWorldviewprojection));
        vWorldPos = wp.xyz;
    } else {
        gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
        vWorldPos = gfx_Mul(p, pWorld).xyz;
    }
    vNormal = gfx_Mul(vec4(gfx_Normal, 0.0), world).xyz;
    vTangent = gfx_Mul(vec4(gfx_Tangent, 0.0), world).xyz;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
    vUv1 = gfx_TexCoord1;
}
END
        program glsl330 fragment <<END
in vec2 vUv;
in vec3 vWorldPos;
in vec3 vNormal;
in vec3 vTangent;
in vec2 vUv1;
out vec4 gfx_Colour;
uniform sampler2D pTexturediffuse;
uniform float pOpacity;
void main()
{
    gfx_Colour = vec4(0.0, 0.0, 0.0, texture(pTexturediffuse, vUv).a * pOpacity);
}
END
    }
}
