// The basic lit effect: lighting passes of up to four lights, a fog pass, the glow mask.
// The passes' programs for each backend come with that backend; without them a pass only
// sets its render states.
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
}

technique GlowMask {
    pass P0 {
        ZEnable = true;
    }
}

technique Untextured {
    pass P0 {
        ZEnable = true;
    }
}

technique Black {
    pass P0 {
        ZEnable = true;
    }
}
