// Water: a translucent surface whose two scrolling normal-map layers (OFFSETUA/VA, SCALEUA/VA
// and the same for B) bend the copy of the picture behind it (TEXTUREBACKBUFFER). "Water" has
// three passes: P0 the first light pass (one light), P1 further light passes added on (three
// lights each), P2 the fog pass. VSTECHNIQUE 0 static, 1 to 4 skinned, plus 5 shadowed, 10 and
// up the alternative set; PSTECHNIQUE 0 to 2 the specular kind, plus 3 shadowed, 6 the
// alternative. "GlowMask" draws the glow source.
effect Water;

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
texture pTexturebackbuffer : TEXTUREBACKBUFFER;
float pRefractionindex : REFRACTIONINDEX = 1;
float pRefractionK : REFRACTION_K = 1;
float pOffsetua : OFFSETUA;
float pOffsetva : OFFSETVA;
float pScaleua : SCALEUA = 1;
float pScaleva : SCALEVA = 1;
float pOffsetub : OFFSETUB;
float pOffsetvb : OFFSETVB;
float pScaleub : SCALEUB = 1;
float pScalevb : SCALEVB = 1;
Light lights[4];
PixelLight lightsPS[4];

technique Water {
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
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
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
uniform sampler2D pTexturenormal;
uniform float pOffsetua;
uniform float pOffsetva;
uniform float pScaleua;
uniform float pScaleva;
uniform float pOffsetub;
uniform float pOffsetvb;
uniform float pScaleub;
uniform float pScalevb;
// The two scrolling layers of the normal map, averaged.
vec3 SurfaceNormal()
{
    vec3 a = texture(pTexturenormal, vUv0 * vec2(pScaleua, pScaleva) + vec2(pOffsetua, pOffsetva)).xyz * 2.0 - 1.0;
    vec3 b = texture(pTexturenormal, vUv0 * vec2(pScaleub, pScalevb) + vec2(pOffsetub, pOffsetvb)).xyz * 2.0 - 1.0;
    return (a + b) * 0.5;
}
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
uniform sampler2D pTexturebackbuffer;
uniform samplerCube pEnvmapTexture;
uniform bool pEnvmapEnable;
uniform bool pEnvmapUserefractionindex;
uniform float pEnvmapK;
uniform float pEnvmapRzero;
uniform float pRefractionK;
uniform float pRefractionindex;
uniform vec3 pMaterialdiffuse;
uniform vec3 pMaterialspecular;
uniform vec3 pTotalambient;
uniform float pOpacity;
// What lies behind, seen through the bent surface: the copy of the picture shifted by the
// normal's tilt (REFRACTION_K 0 when there is no copy), tinted by the material; the cube map
// reflected with the Fresnel term; the lights' highlights. The tilt moves the lookup by a
// tenth of the screen at full strength.
void main()
{
    vec3 t = SurfaceNormal();
    vec2 screen = gl_FragCoord.xy / vec2(textureSize(pTexturebackbuffer, 0));
    vec2 shift = t.xy * 0.1 * pRefractionK / max(pRefractionindex, 1e-3);
    vec3 behind = pRefractionK > 0.0 ? texture(pTexturebackbuffer, screen + shift).rgb : vec3(0.0);
    vec3 n = normalize(normalize(vNormal) + vec3(t.xy, 0.0));
    vec3 colour = behind * pMaterialdiffuse + pTotalambient * (1.0 - pRefractionK);
    if (pEnvmapEnable) {
        vec3 view = normalize(vWorldPos - pCameraposition);
        float fresnel = pEnvmapUserefractionindex ? pEnvmapRzero + (1.0 - pEnvmapRzero) * pow(1.0 - max(dot(-view, n), 0.0), 5.0) : 1.0;
        colour += texture(pEnvmapTexture, reflect(view, n)).rgb * pEnvmapK * fresnel;
    }
    vec3 diffuse, specular;
    Lighting(n, diffuse, specular);
    colour += specular * pMaterialspecular;
    gfx_Colour = vec4(colour, pOpacity);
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
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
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
uniform sampler2D pTexturenormal;
uniform float pOffsetua;
uniform float pOffsetva;
uniform float pScaleua;
uniform float pScaleva;
uniform float pOffsetub;
uniform float pOffsetvb;
uniform float pScaleub;
uniform float pScalevb;
// The two scrolling layers of the normal map, averaged.
vec3 SurfaceNormal()
{
    vec3 a = texture(pTexturenormal, vUv0 * vec2(pScaleua, pScaleva) + vec2(pOffsetua, pOffsetva)).xyz * 2.0 - 1.0;
    vec3 b = texture(pTexturenormal, vUv0 * vec2(pScaleub, pScalevb) + vec2(pOffsetub, pOffsetvb)).xyz * 2.0 - 1.0;
    return (a + b) * 0.5;
}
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
uniform vec3 pMaterialspecular;
// Further lights add their highlights.
void main()
{
    vec3 t = SurfaceNormal();
    vec3 n = normalize(normalize(vNormal) + vec3(t.xy, 0.0));
    vec3 diffuse, specular;
    Lighting(n, diffuse, specular);
    gfx_Colour = vec4(specular * pMaterialspecular, 1.0);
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
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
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
uniform sampler2D pTexturenormal;
uniform float pOffsetua;
uniform float pOffsetva;
uniform float pScaleua;
uniform float pScaleva;
uniform float pOffsetub;
uniform float pOffsetvb;
uniform float pScaleub;
uniform float pScalevb;
// The two scrolling layers of the normal map, averaged.
vec3 SurfaceNormal()
{
    vec3 a = texture(pTexturenormal, vUv0 * vec2(pScaleua, pScaleva) + vec2(pOffsetua, pOffsetva)).xyz * 2.0 - 1.0;
    vec3 b = texture(pTexturenormal, vUv0 * vec2(pScaleub, pScalevb) + vec2(pOffsetub, pOffsetvb)).xyz * 2.0 - 1.0;
    return (a + b) * 0.5;
}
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
// The fog over the surface.
void main()
{
    gfx_Colour = vec4(pFogColor, FogAmount());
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
out vec2 vUv;
out vec2 vUv0;
void main()
{
    int variant = pVstechnique >= 10 ? (pVstechnique - 10) % 5 : pVstechnique % 5;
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
