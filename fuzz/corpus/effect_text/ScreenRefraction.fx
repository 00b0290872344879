// Screen refraction: lighting, fog, displacement and the full-screen composite.
// The passes' programs for each backend come with that backend; without them a pass only
// sets its render states.
effect ScreenRefraction;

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

int pVstechnique : VSTECHNIQUE;
int pPstechnique : PSTECHNIQUE;
float4x4 pWorldviewprojection : WORLDVIEWPROJECTION;
float4x4 pWorld : WORLD;
float4x4 pView : VIEW;
float3 pCameraposition : CAMERAPOSITION;
float pOpacity : OPACITY = 1 < string UIName = "Opacity"; >;
texture pTexturediffuse : TEXTUREDIFFUSE;
texture pTexturebackbuffer : TEXTUREBACKBUFFER;
texture pTexturenormal : TEXTURENORMAL;
texture pTexturespecular : TEXTURESPECULAR;
texture pTexturedetail : TEXTUREDETAIL;
texture pTexturedisplacement : TEXTUREDISPLACEMENT;
texture pTexturelighting : TEXTURELIGHTING;
texture pTexturedepth : TEXTUREDEPTH;
float2 pDetailtexturescale : DETAILTEXTURESCALE = {4, 4};
bool pDetailtextureenable : DETAILTEXTUREENABLE;
float3 pTotalambient : TOTALAMBIENT;
float3 pMaterialdiffuse : MATERIALDIFFUSE = {1, 1, 1} < string UIName = "Diffuse colour"; >;
float3 pMaterialspecular : MATERIALSPECULAR;
float3 pMaterialemissive : MATERIALEMISSIVE;
float pMaterialpower : MATERIALPOWER = 10;
float4x4 pWorldmatrixarray[32] : WORLDMATRIXARRAY;
int pLightcount : LIGHTCOUNT;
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
float pOffsetu : OFFSETU;
float pOffsetv : OFFSETV;
float pScaleu : SCALEU = 1;
float pScalev : SCALEV = 1;
bool pUvanimEnable : UVANIM_ENABLE;
texturecube pEnvmapTexture : ENVMAP_TEXTURE;
float pEnvmapK : ENVMAP_K = 0.5;
bool pEnvmapEnable : ENVMAP_ENABLE;
bool pEnvmapUserefractionindex : ENVMAP_USEREFRACTIONINDEX;
float pEnvmapRzero : ENVMAP_RZERO;
float pRefractionindex : REFRACTIONINDEX = 1;
float pRefractionK : REFRACTION_K = 1;
bool pFogEnable : FOG_ENABLE;
float3 pFogColor : FOG_COLOR;
float pFogNear : FOG_NEAR = 100;
float pFogFar : FOG_FAR = 1000;
Light lights[4];
PixelLight lightsPS[4];

technique ScreenRefraction {
    pass P0 {
        ZEnable = true;
    }
    pass P1 {
        ZEnable = true;
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
    }
    pass P2 {
        ZEnable = true;
    }
    pass P3 {
        ZEnable = true;
        ZWriteEnable = false;
    }
    pass P4 {
        ZEnable = false;
        CullMode = None;
        AlphaBlendEnable = false;
    }
}
