// Normal-mapped surfaces.
// The passes' programs for each backend come with that backend; without them a pass only
// sets its render states.
effect NormalMap;

float4x4 pWorldviewprojection : WORLDVIEWPROJECTION;
float4x4 pWorld : WORLD;
float4x4 pView : VIEW;
float4x4 pWorldmatrixarray[32] : WORLDMATRIXARRAY;
float3 pCameraposition : CAMERAPOSITION;
int pVstechnique : VSTECHNIQUE;
texture pTexturediffuse : TEXTUREDIFFUSE;
bool pTextureenable : TEXTUREENABLE;
float pOpacity : OPACITY = 1;
float3 pMaterialdiffuse : MATERIALDIFFUSE = {1, 1, 1};
bool pFogEnable : FOG_ENABLE;
float3 pFogColor : FOG_COLOR;
float pFogNear : FOG_NEAR = 100;
float pFogFar : FOG_FAR = 1000;

technique NormalMap {
    pass P0 {
        ZEnable = true;
    }
}
