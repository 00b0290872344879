// Shell fur: every shell draws the surface pushed out by FUR_SPACING x FUR_LAYERNOW along the
// normal, bent by FUR_MOTION. "FurProgrammatic" computes the strands; "FurTextured" reads them
// from the strand texture (TEXTUREDIFFUSE, a strand's alpha its height) against FUR_SHELF. P0
// is the first light pass (three lights), P1 a further one added on. FUR_DARKRAMP darkens the
// inner shells. VSTECHNIQUE 0 static, 1 to 4 skinned, plus 5 shadowed, 9 to 14 the
// alternative set. "GlowMask" draws the glow source, "Black" an occluder.
effect Fur;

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
float4x4 pWorldmatrixarray[32] : WORLDMATRIXARRAY;
float4x4 pShadowprojection : SHADOWPROJECTION;
float4x4 pShadowprojectiondetail : SHADOWPROJECTIONDETAIL;
int pVstechnique : VSTECHNIQUE;
int pPstechnique : PSTECHNIQUE;
int pLightcount : LIGHTCOUNT;
int pMinfilter : MINFILTER = 2;
int pMagfilter : MAGFILTER = 2;
int pMipfilter : MIPFILTER = 2;
texture pTexturediffuse : TEXTUREDIFFUSE;
texture pTexturenormal : TEXTURENORMAL;
texture pTexturespecular : TEXTURESPECULAR;
texture pTexturedetail : TEXTUREDETAIL;
texturecube pEnvmapTexture : ENVMAP_TEXTURE;
texture pGlowTexture : GLOW_TEXTURE;
texture pTextureshadow : TEXTURESHADOW;
texture pTextureshadowstatic : TEXTURESHADOWSTATIC;
texture pTextureshadowdetail : TEXTURESHADOWDETAIL;
bool pDetailtextureenable : DETAILTEXTUREENABLE;
bool pUvanimEnable : UVANIM_ENABLE;
bool pEnvmapEnable : ENVMAP_ENABLE;
bool pEnvmapUserefractionindex : ENVMAP_USEREFRACTIONINDEX;
bool pGlowEnable : GLOW_ENABLE;
bool pGlowTextured : GLOW_TEXTURED;
bool pFogEnable : FOG_ENABLE;
bool pStaticshadowblocking : STATICSHADOWBLOCKING;
bool pShadowdetailenable : SHADOWDETAILENABLE;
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
float pEnvmapK : ENVMAP_K = 0.5;
float pEnvmapRzero : ENVMAP_RZERO;
float pGlowBright : GLOW_BRIGHT = 1;
float3 pFogColor : FOG_COLOR;
float pFogNear : FOG_NEAR = 100;
float pFogFar : FOG_FAR = 1000;
float pShadowbias : SHADOWBIAS;
float pShadowblur : SHADOWBLUR;
float pShadowmapsize : SHADOWMAPSIZE = 1024;
float pShadowdetailblur : SHADOWDETAILBLUR;
bool pTextureenable : TEXTUREENABLE;
bool pVertexcolorenable : VERTEXCOLORENABLE;
float3 pAmbient : AMBIENT;
int pPassesTotal : PASSES_TOTAL;
float pShadowfadenear : SHADOWFADENEAR;
float pShadowfaderange : SHADOWFADERANGE;
int pFurLayers : FUR_LAYERS = 8;
float pFurSpacing : FUR_SPACING = 0.0625;
int pFurLayernow : FUR_LAYERNOW;
float3 pFurMotion : FUR_MOTION;
float pFurShelf : FUR_SHELF;
float pFurRadius : FUR_RADIUS = 0.75;
float pFurUCount : FUR_U_COUNT = 256;
float pFurVCount : FUR_V_COUNT = 256;
float pFurLenvar : FUR_LENVAR;
float pFurDarkramp : FUR_DARKRAMP = 1;
float pFurSampleradius : FUR_SAMPLERADIUS;
int iLightDirIni;
int iLightDirNum;
int iLightPointIni;
int iLightPointNum;
int iLightSpotIni;
int iLightSpotNum;
Light lights[4];

technique FurTextured {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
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
uniform int pFurLayers;
uniform float pFurSpacing;
uniform int pFurLayernow;
uniform vec3 pFurMotion;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    // shell FUR_LAYERNOW of FUR_LAYERS: out along the normal, bent by the motion the more the
    // farther out it lies
    float h = float(pFurLayernow) / float(max(pFurLayers, 1));
    p.xyz += gfx_Normal * pFurSpacing * float(pFurLayernow) + pFurMotion * h * h;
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
    vUv0 = gfx_TexCoord0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv0;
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
uniform vec3 pCameraposition;
uniform float pMaterialpower;
// The diffuse and specular light of the pass's lights at this point.
void Lighting(vec3 n, out vec3 diffuse, out vec3 specular)
{
    diffuse = vec3(0.0);
    specular = vec3(0.0);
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
                att *= clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        diffuse += lights[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            specular += lights[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), max(pMaterialpower, 0.01)) * att;
    }
}
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform vec3 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pOpacity;
uniform int pFurLayers;
uniform int pFurLayernow;
uniform float pFurShelf;
uniform float pFurRadius;
uniform float pFurUCount;
uniform float pFurVCount;
uniform float pFurLenvar;
uniform float pFurDarkramp;
uniform float pFurSampleradius;
vec3 Lit(vec3 base)
{
    vec3 diffuse, specular;
    Lighting(normalize(vNormal), diffuse, specular);
    vec3 c = base * ((pLightcount > 0 ? pAmbient : vec3(0.0)) + diffuse * pMaterialdiffuse) + specular * pMaterialspecular + pMaterialemissive;
    return mix(c * pFurDarkramp, pFogColor, FogAmount());
}
float Hash(vec2 cell)
{
    return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
}
// The programmatic strands: one per cell of ten texels, a soft disk of FUR_RADIUS cells'
// texels whose height varies by FUR_LENVAR; the base shell is solid.
float Strand()
{
    if (pFurLayernow == 0)
        return 1.0;
    vec2 texel = vUv * vec2(pFurUCount, pFurVCount) / 10.0;
    vec2 cell = floor(texel);
    vec2 centre = cell + 0.25 + 0.5 * vec2(Hash(cell), Hash(cell + 17.0));
    float d = length(texel - centre) * 10.0;
    float height = 1.0 - Hash(cell + 31.0) * pFurLenvar;
    float shell = float(pFurLayernow) / float(max(pFurLayers, 1));
    float radius = max(pFurRadius * 2.0, 1e-3);
    return d < radius * (1.0 - shell / max(height, 1e-3)) ? 1.0 : 0.0;
}
// The strand texture: a texel shows on the shells below its strand's height (its alpha).
void main()
{
    vec4 s = texture(pTexturediffuse, vUv);
    float a = pFurLayernow == 0 ? 1.0 : (s.a > pFurShelf ? 1.0 : 0.0);
    gfx_Colour = vec4(Lit(s.rgb), a * pOpacity);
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
uniform int pFurLayers;
uniform float pFurSpacing;
uniform int pFurLayernow;
uniform vec3 pFurMotion;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    // shell FUR_LAYERNOW of FUR_LAYERS: out along the normal, bent by the motion the more the
    // farther out it lies
    float h = float(pFurLayernow) / float(max(pFurLayers, 1));
    p.xyz += gfx_Normal * pFurSpacing * float(pFurLayernow) + pFurMotion * h * h;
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
    vUv0 = gfx_TexCoord0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv0;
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
uniform vec3 pCameraposition;
uniform float pMaterialpower;
// The diffuse and specular light of the pass's lights at this point.
void Lighting(vec3 n, out vec3 diffuse, out vec3 specular)
{
    diffuse = vec3(0.0);
    specular = vec3(0.0);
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
                att *= clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        diffuse += lights[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            specular += lights[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), max(pMaterialpower, 0.01)) * att;
    }
}
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform vec3 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pOpacity;
uniform int pFurLayers;
uniform int pFurLayernow;
uniform float pFurShelf;
uniform float pFurRadius;
uniform float pFurUCount;
uniform float pFurVCount;
uniform float pFurLenvar;
uniform float pFurDarkramp;
uniform float pFurSampleradius;
vec3 Lit(vec3 base)
{
    vec3 diffuse, specular;
    Lighting(normalize(vNormal), diffuse, specular);
    vec3 c = base * ((pLightcount > 0 ? pAmbient : vec3(0.0)) + diffuse * pMaterialdiffuse) + specular * pMaterialspecular + pMaterialemissive;
    return mix(c * pFurDarkramp, pFogColor, FogAmount());
}
float Hash(vec2 cell)
{
    return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
}
// The programmatic strands: one per cell of ten texels, a soft disk of FUR_RADIUS cells'
// texels whose height varies by FUR_LENVAR; the base shell is solid.
float Strand()
{
    if (pFurLayernow == 0)
        return 1.0;
    vec2 texel = vUv * vec2(pFurUCount, pFurVCount) / 10.0;
    vec2 cell = floor(texel);
    vec2 centre = cell + 0.25 + 0.5 * vec2(Hash(cell), Hash(cell + 17.0));
    float d = length(texel - centre) * 10.0;
    float height = 1.0 - Hash(cell + 31.0) * pFurLenvar;
    float shell = float(pFurLayernow) / float(max(pFurLayers, 1));
    float radius = max(pFurRadius * 2.0, 1e-3);
    return d < radius * (1.0 - shell / max(height, 1e-3)) ? 1.0 : 0.0;
}
// The strand texture: a texel shows on the shells below its strand's height (its alpha).
void main()
{
    vec4 s = texture(pTexturediffuse, vUv);
    float a = pFurLayernow == 0 ? 1.0 : (s.a > pFurShelf ? 1.0 : 0.0);
    gfx_Colour = vec4(Lit(s.rgb), a * pOpacity);
}
END
    }
}

technique FurProgrammatic {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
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
uniform int pFurLayers;
uniform float pFurSpacing;
uniform int pFurLayernow;
uniform vec3 pFurMotion;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    // shell FUR_LAYERNOW of FUR_LAYERS: out along the normal, bent by the motion the more the
    // farther out it lies
    float h = float(pFurLayernow) / float(max(pFurLayers, 1));
    p.xyz += gfx_Normal * pFurSpacing * float(pFurLayernow) + pFurMotion * h * h;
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
    vUv0 = gfx_TexCoord0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv0;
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
uniform vec3 pCameraposition;
uniform float pMaterialpower;
// The diffuse and specular light of the pass's lights at this point.
void Lighting(vec3 n, out vec3 diffuse, out vec3 specular)
{
    diffuse = vec3(0.0);
    specular = vec3(0.0);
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
                att *= clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        diffuse += lights[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            specular += lights[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), max(pMaterialpower, 0.01)) * att;
    }
}
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform vec3 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pOpacity;
uniform int pFurLayers;
uniform int pFurLayernow;
uniform float pFurShelf;
uniform float pFurRadius;
uniform float pFurUCount;
uniform float pFurVCount;
uniform float pFurLenvar;
uniform float pFurDarkramp;
uniform float pFurSampleradius;
vec3 Lit(vec3 base)
{
    vec3 diffuse, specular;
    Lighting(normalize(vNormal), diffuse, specular);
    vec3 c = base * ((pLightcount > 0 ? pAmbient : vec3(0.0)) + diffuse * pMaterialdiffuse) + specular * pMaterialspecular + pMaterialemissive;
    return mix(c * pFurDarkramp, pFogColor, FogAmount());
}
float Hash(vec2 cell)
{
    return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
}
// The programmatic strands: one per cell of ten texels, a soft disk of FUR_RADIUS cells'
// texels whose height varies by FUR_LENVAR; the base shell is solid.
float Strand()
{
    if (pFurLayernow == 0)
        return 1.0;
    vec2 texel = vUv * vec2(pFurUCount, pFurVCount) / 10.0;
    vec2 cell = floor(texel);
    vec2 centre = cell + 0.25 + 0.5 * vec2(Hash(cell), Hash(cell + 17.0));
    float d = length(texel - centre) * 10.0;
    float height = 1.0 - Hash(cell + 31.0) * pFurLenvar;
    float shell = float(pFurLayernow) / float(max(pFurLayers, 1));
    float radius = max(pFurRadius * 2.0, 1e-3);
    return d < radius * (1.0 - shell / max(height, 1e-3)) ? 1.0 : 0.0;
}
void main()
{
    vec3 base = pTextureenable ? texture(pTexturediffuse, vUv).rgb : vec3(1.0);
    gfx_Colour = vec4(Lit(base), Strand() * pOpacity);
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
uniform int pFurLayers;
uniform float pFurSpacing;
uniform int pFurLayernow;
uniform vec3 pFurMotion;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    // shell FUR_LAYERNOW of FUR_LAYERS: out along the normal, bent by the motion the more the
    // farther out it lies
    float h = float(pFurLayernow) / float(max(pFurLayers, 1));
    p.xyz += gfx_Normal * pFurSpacing * float(pFurLayernow) + pFurMotion * h * h;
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
    vUv0 = gfx_TexCoord0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv0;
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
uniform vec3 pCameraposition;
uniform float pMaterialpower;
// The diffuse and specular light of the pass's lights at this point.
void Lighting(vec3 n, out vec3 diffuse, out vec3 specular)
{
    diffuse = vec3(0.0);
    specular = vec3(0.0);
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
                att *= clamp((c - s.y) / max(s.x - s.y, 1e-6), 0.0, 1.0);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        diffuse += lights[i].vDiffuse.rgb * ndl * att;
        if (ndl > 0.0)
            specular += lights[i].vSpecular.rgb * pow(max(dot(n, normalize(l + toEye)), 0.0), max(pMaterialpower, 0.01)) * att;
    }
}
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform vec3 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pMaterialemissive;
uniform float pOpacity;
uniform int pFurLayers;
uniform int pFurLayernow;
uniform float pFurShelf;
uniform float pFurRadius;
uniform float pFurUCount;
uniform float pFurVCount;
uniform float pFurLenvar;
uniform float pFurDarkramp;
uniform float pFurSampleradius;
vec3 Lit(vec3 base)
{
    vec3 diffuse, specular;
    Lighting(normalize(vNormal), diffuse, specular);
    vec3 c = base * ((pLightcount > 0 ? pAmbient : vec3(0.0)) + diffuse * pMaterialdiffuse) + specular * pMaterialspecular + pMaterialemissive;
    return mix(c * pFurDarkramp, pFogColor, FogAmount());
}
float Hash(vec2 cell)
{
    return fract(sin(dot(cell, vec2(12.9898, 78.233))) * 43758.5453);
}
// The programmatic strands: one per cell of ten texels, a soft disk of FUR_RADIUS cells'
// texels whose height varies by FUR_LENVAR; the base shell is solid.
float Strand()
{
    if (pFurLayernow == 0)
        return 1.0;
    vec2 texel = vUv * vec2(pFurUCount, pFurVCount) / 10.0;
    vec2 cell = floor(texel);
    vec2 centre = cell + 0.25 + 0.5 * vec2(Hash(cell), Hash(cell + 17.0));
    float d = length(texel - centre) * 10.0;
    float height = 1.0 - Hash(cell + 31.0) * pFurLenvar;
    float shell = float(pFurLayernow) / float(max(pFurLayers, 1));
    float radius = max(pFurRadius * 2.0, 1e-3);
    return d < radius * (1.0 - shell / max(height, 1e-3)) ? 1.0 : 0.0;
}
void main()
{
    vec3 base = pTextureenable ? texture(pTexturediffuse, vUv).rgb : vec3(1.0);
    gfx_Colour = vec4(Lit(base), Strand() * pOpacity);
}
END
    }
}

technique GlowMask {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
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
uniform int pFurLayers;
uniform float pFurSpacing;
uniform int pFurLayernow;
uniform vec3 pFurMotion;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    // shell FUR_LAYERNOW of FUR_LAYERS: out along the normal, bent by the motion the more the
    // farther out it lies
    float h = float(pFurLayernow) / float(max(pFurLayers, 1));
    p.xyz += gfx_Normal * pFurSpacing * float(pFurLayernow) + pFurMotion * h * h;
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
    vUv0 = gfx_TexCoord0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv0;
out vec4 gfx_Colour;
uniform sampler2D pGlowTexture;
uniform bool pGlowEnable;
uniform bool pGlowTextured;
uniform float pGlowBright;
uniform float pOpacity;
void main()
{
    vec3 glow = pGlowEnable && pGlowTextured ? texture(pGlowTexture, vUv).rgb * pGlowBright : vec3(0.0);
    gfx_Colour = vec4(glow, pOpacity);
}
END
    }
}

technique Black {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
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
uniform int pFurLayers;
uniform float pFurSpacing;
uniform int pFurLayernow;
uniform vec3 pFurMotion;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    // shell FUR_LAYERNOW of FUR_LAYERS: out along the normal, bent by the motion the more the
    // farther out it lies
    float h = float(pFurLayernow) / float(max(pFurLayers, 1));
    p.xyz += gfx_Normal * pFurSpacing * float(pFurLayernow) + pFurMotion * h * h;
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
    vUv0 = gfx_TexCoord0;
    vUv = pUvanimEnable ? gfx_TexCoord0 / vec2(max(pScaleu, 1.0), max(pScalev, 1.0)) + vec2(pOffsetu, pOffsetv)
                        : gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUv0;
out vec4 gfx_Colour;
uniform float pOpacity;
void main()
{
    gfx_Colour = vec4(0.0, 0.0, 0.0, pOpacity);
}
END
    }
}
