// The basic lit effect: lighting passes of up to four lights, a fog pass, the glow mask.
// The engine sets every render state itself, so the passes set none. Each pass carries its
// GLSL 330 stages (the OpenGL backend's): the vertex stage is the same in every pass; the
// fragment stages differ in what they add up.
//
// Vertex-shader variants (VSTECHNIQUE): 0 static, 1 to 4 skinned with that many bones a vertex,
// the same plus 5 with the shadow map, the alternative set as 10 static and 11 to 13 skinned
// (the bones plus 9), 15 and 16 the blended immediate draws. Pixel-shader variants (PSTECHNIQUE): 0 lit, 1 the first light
// through the shadow map, 2 blended immediate draws. A pass lights with the elements
// iLightSpotIni .. iLightSpotIni + iLightSpotNum - 1 of "lights".
effect BasicHLSL;

struct Light {
    float3 vPos;
    float3 vDir;
    float4 vAmbient;
    float4 vDiffuse;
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
Light lights[4];

technique Basic {
    pass P0 {
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec4 gfx_TexCoord0;
in vec4 gfx_TexCoord1;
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUvLightmap;
void main()
{
    int variant = pVstechnique >= 15 || pVstechnique == 10 ? 0 : pVstechnique > 10 ? pVstechnique - 9 : pVstechnique % 5;
    vec4 position = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    vec4 world;
    vec3 worldNormal;
    if (variant > 0) {
        // 'variant' bones a vertex: the first variant - 1 weights are stored, the last is
        // what they leave.
        ivec4 b = ivec4(gfx_BlendIndices);
        world = vec4(0.0);
        vec4 n = vec4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            mat4 bone = pWorldmatrixarray[clamp(b[i], 0, 31)];
            world += w * gfx_Mul(position, bone);
            n += w * gfx_Mul(normal, bone);
        }
        worldNormal = n.xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
    } else {
        world = gfx_Mul(position, pWorld);
        worldNormal = gfx_Mul(normal, pWorld).xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(position, pWorldviewprojection));
    }
    vWorld = world.xyz;
    vNormal = worldNormal;
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0.xy / vec2(pScaleu, pScalev) + vec2(pOffsetu, pOffsetv) : gfx_TexCoord0.xy;
    vUvLightmap = gfx_TexCoord1.xy;
}
END
        program glsl330 fragment <<END
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUvLightmap;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform bool pVertexcolorenable;
uniform float pOpacity;
out vec4 gfx_Colour;
vec4 BaseColour()
{
    vec4 base = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    if (pVertexcolorenable)
        base *= vColour;
    base.a *= pOpacity;
    return base;
}
struct Light {
    vec3 vPos;
    vec3 vDir;
    vec4 vAmbient;
    vec4 vDiffuse;
    vec4 vAttenuation;
    vec3 vSpot;
};
uniform Light lights[4];
uniform int iLightSpotIni;
uniform int iLightSpotNum;
// One light's diffuse term at the fragment: N.L, the attenuation 1 / (a0 + a1 d + a2 d^2)
// inside the range (none for a range of 0), the cone between cos(outer/2) and cos(inner/2).
vec3 LightTerm(Light light, vec3 n)
{
    vec3 toLight = light.vPos - vWorld;
    float d = length(toLight);
    vec3 l = toLight / max(d, 1e-6);
    vec4 a = light.vAttenuation;
    float attenuation = 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);
    if (a.w > 0.0 && d > a.w)
        attenuation = 0.0;
    float dirLength = length(light.vDir);
    float rho = dirLength > 0.0 ? dot(-l, light.vDir / dirLength) : 1.0;
    vec3 s = light.vSpot;
    float cone = rho > s.x ? 1.0 : rho <= s.y ? 0.0 : pow((rho - s.y) / max(s.x - s.y, 1e-6), s.z);
    return light.vDiffuse.rgb * max(dot(n, l), 0.0) * attenuation * cone;
}
vec3 Lights(int first, int count)
{
    vec3 n = normalize(vNormal);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        if (i >= first && i < first + count)
            sum += LightTerm(lights[i], n);
    return sum;
}
uniform int pPstechnique;
uniform int pLightcount;
uniform vec4 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialemissive;
uniform bool pEmissiveEnable;
uniform float pEmissiveBright;
uniform bool pLightmapEnable;
uniform sampler2D pLightmapTexture;
uniform sampler2D pTextureshadow;
uniform mat4 pShadowprojection;
uniform float pShadowbias;
// Lit where the shadow map holds a depth at least as far as the fragment's.
float ShadowFactor()
{
    // The engine's row-vector matrix reads transposed here: m * v is v times the matrix.
    vec4 p = pShadowprojection * vec4(vWorld, 1.0);
    vec3 c = p.xyz / max(p.w, 1e-6);
    vec2 uv = vec2(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5);
    return c.z - pShadowbias <= texture(pTextureshadow, uv).r ? 1.0 : 0.0;
}
void main()
{
    vec4 base = BaseColour();
    vec3 light = pAmbient.rgb + Lights(iLightSpotIni, iLightSpotNum);
    if (pPstechnique == 1)
        light += LightTerm(lights[0], normalize(vNormal)) * ShadowFactor();
    for (int i = 0; i < 4; ++i)
        if (i >= iLightSpotIni && i < iLightSpotIni + iLightSpotNum)
            light += lights[i].vAmbient.rgb;
    // Immediate draws light nothing: what a mesh left of its lightmap and glow stays out.
    bool immediate = pLightcount == 0;
    if (pLightmapEnable && !immediate)
        light += texture(pLightmapTexture, vUvLightmap).rgb;
    vec3 rgb = base.rgb * (pMaterialemissive + pMaterialdiffuse * light);
    if (pEmissiveEnable && !immediate)
        rgb += base.rgb * pEmissiveBright;
    gfx_Colour = vec4(rgb, base.a);
}
END
    }
    pass P1 {
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec4 gfx_TexCoord0;
in vec4 gfx_TexCoord1;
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUvLightmap;
void main()
{
    int variant = pVstechnique >= 15 || pVstechnique == 10 ? 0 : pVstechnique > 10 ? pVstechnique - 9 : pVstechnique % 5;
    vec4 position = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    vec4 world;
    vec3 worldNormal;
    if (variant > 0) {
        // 'variant' bones a vertex: the first variant - 1 weights are stored, the last is
        // what they leave.
        ivec4 b = ivec4(gfx_BlendIndices);
        world = vec4(0.0);
        vec4 n = vec4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            mat4 bone = pWorldmatrixarray[clamp(b[i], 0, 31)];
            world += w * gfx_Mul(position, bone);
            n += w * gfx_Mul(normal, bone);
        }
        worldNormal = n.xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
    } else {
        world = gfx_Mul(position, pWorld);
        worldNormal = gfx_Mul(normal, pWorld).xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(position, pWorldviewprojection));
    }
    vWorld = world.xyz;
    vNormal = worldNormal;
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0.xy / vec2(pScaleu, pScalev) + vec2(pOffsetu, pOffsetv) : gfx_TexCoord0.xy;
    vUvLightmap = gfx_TexCoord1.xy;
}
END
        program glsl330 fragment <<END
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUvLightmap;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform bool pVertexcolorenable;
uniform float pOpacity;
out vec4 gfx_Colour;
vec4 BaseColour()
{
    vec4 base = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    if (pVertexcolorenable)
        base *= vColour;
    base.a *= pOpacity;
    return base;
}
struct Light {
    vec3 vPos;
    vec3 vDir;
    vec4 vAmbient;
    vec4 vDiffuse;
    vec4 vAttenuation;
    vec3 vSpot;
};
uniform Light lights[4];
uniform int iLightSpotIni;
uniform int iLightSpotNum;
// One light's diffuse term at the fragment: N.L, the attenuation 1 / (a0 + a1 d + a2 d^2)
// inside the range (none for a range of 0), the cone between cos(outer/2) and cos(inner/2).
vec3 LightTerm(Light light, vec3 n)
{
    vec3 toLight = light.vPos - vWorld;
    float d = length(toLight);
    vec3 l = toLight / max(d, 1e-6);
    vec4 a = light.vAttenuation;
    float attenuation = 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);
    if (a.w > 0.0 && d > a.w)
        attenuation = 0.0;
    float dirLength = length(light.vDir);
    float rho = dirLength > 0.0 ? dot(-l, light.vDir / dirLength) : 1.0;
    vec3 s = light.vSpot;
    float cone = rho > s.x ? 1.0 : rho <= s.y ? 0.0 : pow((rho - s.y) / max(s.x - s.y, 1e-6), s.z);
    return light.vDiffuse.rgb * max(dot(n, l), 0.0) * attenuation * cone;
}
vec3 Lights(int first, int count)
{
    vec3 n = normalize(vNormal);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        if (i >= first && i < first + count)
            sum += LightTerm(lights[i], n);
    return sum;
}
uniform vec3 pMaterialdiffuse;
void main()
{
    vec4 base = BaseColour();
    gfx_Colour = vec4(base.rgb * pMaterialdiffuse * Lights(iLightSpotIni, iLightSpotNum), base.a);
}
END
    }
    pass P2 {
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec4 gfx_TexCoord0;
in vec4 gfx_TexCoord1;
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUvLightmap;
void main()
{
    int variant = pVstechnique >= 15 || pVstechnique == 10 ? 0 : pVstechnique > 10 ? pVstechnique - 9 : pVstechnique % 5;
    vec4 position = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    vec4 world;
    vec3 worldNormal;
    if (variant > 0) {
        // 'variant' bones a vertex: the first variant - 1 weights are stored, the last is
        // what they leave.
        ivec4 b = ivec4(gfx_BlendIndices);
        world = vec4(0.0);
        vec4 n = vec4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            mat4 bone = pWorldmatrixarray[clamp(b[i], 0, 31)];
            world += w * gfx_Mul(position, bone);
            n += w * gfx_Mul(normal, bone);
        }
        worldNormal = n.xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
    } else {
        world = gfx_Mul(position, pWorld);
        worldNormal = gfx_Mul(normal, pWorld).xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(position, pWorldviewprojection));
    }
    vWorld = world.xyz;
    vNormal = worldNormal;
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0.xy / vec2(pScaleu, pScalev) + vec2(pOffsetu, pOffsetv) : gfx_TexCoord0.xy;
    vUvLightmap = gfx_TexCoord1.xy;
}
END
        program glsl330 fragment <<END
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUvLightmap;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform bool pVertexcolorenable;
uniform float pOpacity;
out vec4 gfx_Colour;
vec4 BaseColour()
{
    vec4 base = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    if (pVertexcolorenable)
        base *= vColour;
    base.a *= pOpacity;
    return base;
}
uniform vec3 pCameraposition;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
// Blended over the lit surface by its alpha: 0 up to the near distance, 1 from the far one.
void main()
{
    vec4 base = BaseColour();
    float f = clamp((length(vWorld - pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0);
    gfx_Colour = vec4(pFogColor, f * base.a);
}
END
    }
}

technique GlowMask {
    pass P0 {
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec4 gfx_TexCoord0;
in vec4 gfx_TexCoord1;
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUvLightmap;
void main()
{
    int variant = pVstechnique >= 15 || pVstechnique == 10 ? 0 : pVstechnique > 10 ? pVstechnique - 9 : pVstechnique % 5;
    vec4 position = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    vec4 world;
    vec3 worldNormal;
    if (variant > 0) {
        // 'variant' bones a vertex: the first variant - 1 weights are stored, the last is
        // what they leave.
        ivec4 b = ivec4(gfx_BlendIndices);
        world = vec4(0.0);
        vec4 n = vec4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            mat4 bone = pWorldmatrixarray[clamp(b[i], 0, 31)];
            world += w * gfx_Mul(position, bone);
            n += w * gfx_Mul(normal, bone);
        }
        worldNormal = n.xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
    } else {
        world = gfx_Mul(position, pWorld);
        worldNormal = gfx_Mul(normal, pWorld).xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(position, pWorldviewprojection));
    }
    vWorld = world.xyz;
    vNormal = worldNormal;
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0.xy / vec2(pScaleu, pScalev) + vec2(pOffsetu, pOffsetv) : gfx_TexCoord0.xy;
    vUvLightmap = gfx_TexCoord1.xy;
}
END
        program glsl330 fragment <<END
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUvLightmap;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform bool pVertexcolorenable;
uniform float pOpacity;
out vec4 gfx_Colour;
vec4 BaseColour()
{
    vec4 base = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    if (pVertexcolorenable)
        base *= vColour;
    base.a *= pOpacity;
    return base;
}
uniform bool pGlowEnable;
uniform float pGlowBright;
uniform vec3 pMaterialdiffuse;
void main()
{
    vec4 base = BaseColour();
    gfx_Colour = vec4(pGlowEnable ? base.rgb * pMaterialdiffuse * pGlowBright : vec3(0.0), base.a);
}
END
    }
}

technique Untextured {
    pass P0 {
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec4 gfx_TexCoord0;
in vec4 gfx_TexCoord1;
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUvLightmap;
void main()
{
    int variant = pVstechnique >= 15 || pVstechnique == 10 ? 0 : pVstechnique > 10 ? pVstechnique - 9 : pVstechnique % 5;
    vec4 position = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    vec4 world;
    vec3 worldNormal;
    if (variant > 0) {
        // 'variant' bones a vertex: the first variant - 1 weights are stored, the last is
        // what they leave.
        ivec4 b = ivec4(gfx_BlendIndices);
        world = vec4(0.0);
        vec4 n = vec4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            mat4 bone = pWorldmatrixarray[clamp(b[i], 0, 31)];
            world += w * gfx_Mul(position, bone);
            n += w * gfx_Mul(normal, bone);
        }
        worldNormal = n.xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
    } else {
        world = gfx_Mul(position, pWorld);
        worldNormal = gfx_Mul(normal, pWorld).xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(position, pWorldviewprojection));
    }
    vWorld = world.xyz;
    vNormal = worldNormal;
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0.xy / vec2(pScaleu, pScalev) + vec2(pOffsetu, pOffsetv) : gfx_TexCoord0.xy;
    vUvLightmap = gfx_TexCoord1.xy;
}
END
        program glsl330 fragment <<END
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUvLightmap;
uniform bool pVertexcolorenable;
uniform float pOpacity;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialemissive;
out vec4 gfx_Colour;
void main()
{
    vec4 colour = pVertexcolorenable ? vColour : vec4(1.0);
    gfx_Colour = vec4(colour.rgb * (pMaterialdiffuse + pMaterialemissive), colour.a * pOpacity);
}
END
    }
}

technique Black {
    pass P0 {
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec4 gfx_TexCoord0;
in vec4 gfx_TexCoord1;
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
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColour;
out vec2 vUv;
out vec2 vUvLightmap;
void main()
{
    int variant = pVstechnique >= 15 || pVstechnique == 10 ? 0 : pVstechnique > 10 ? pVstechnique - 9 : pVstechnique % 5;
    vec4 position = vec4(gfx_Position.xyz, 1.0);
    vec4 normal = vec4(gfx_Normal, 0.0);
    vec4 world;
    vec3 worldNormal;
    if (variant > 0) {
        // 'variant' bones a vertex: the first variant - 1 weights are stored, the last is
        // what they leave.
        ivec4 b = ivec4(gfx_BlendIndices);
        world = vec4(0.0);
        vec4 n = vec4(0.0);
        float left = 1.0;
        for (int i = 0; i < variant; ++i) {
            float w = i + 1 < variant ? gfx_BlendWeight[i] : left;
            left -= w;
            mat4 bone = pWorldmatrixarray[clamp(b[i], 0, 31)];
            world += w * gfx_Mul(position, bone);
            n += w * gfx_Mul(normal, bone);
        }
        worldNormal = n.xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(world, pWorldviewprojection));
    } else {
        world = gfx_Mul(position, pWorld);
        worldNormal = gfx_Mul(normal, pWorld).xyz;
        gl_Position = gfx_FromEngineClip(gfx_Mul(position, pWorldviewprojection));
    }
    vWorld = world.xyz;
    vNormal = worldNormal;
    vColour = gfx_Colour0;
    vUv = pUvanimEnable ? gfx_TexCoord0.xy / vec2(pScaleu, pScalev) + vec2(pOffsetu, pOffsetv) : gfx_TexCoord0.xy;
    vUvLightmap = gfx_TexCoord1.xy;
}
END
        program glsl330 fragment <<END
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColour;
in vec2 vUv;
in vec2 vUvLightmap;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform bool pVertexcolorenable;
uniform float pOpacity;
out vec4 gfx_Colour;
vec4 BaseColour()
{
    vec4 base = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    if (pVertexcolorenable)
        base *= vColour;
    base.a *= pOpacity;
    return base;
}
void main()
{
    gfx_Colour = vec4(0.0, 0.0, 0.0, BaseColour().a);
}
END
    }
}
