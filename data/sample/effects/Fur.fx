// Shell-layered fur: each layer draws the surface pushed out along its normal, with the fur
// texture's strands blended over the layers below.
effect Fur;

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
texture pTexturefur : TEXTUREFUR;
float pShelloffset : SHELLOFFSET;
float pShellalpha : SHELLALPHA = 1;
float pInnerdarkness : INNERDARKNESS = 0.5;
float3 pFurcolor : FURCOLOR = {0.5, 0.5, 0.5};
float4 pAmbient : AMBIENT = {1, 1, 1, 1};

technique Fur {
    pass P0 {
        ZEnable = true;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
uniform float pShelloffset;
out vec3 vWorldPos;
out vec2 vUv;
// Each shell is the surface pushed out along its normal by the shell's offset.
void main()
{
    vec4 p = vec4(gfx_Position.xyz + gfx_Normal * pShelloffset, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
    vWorldPos = gfx_Mul(p, pWorld).xyz;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec2 vUv;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform sampler2D pTexturefur;
uniform float pShellalpha;
uniform float pInnerdarkness;
uniform vec3 pFurcolor;
uniform vec4 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform float pOpacity;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

// The fur texture's alpha says where strands pass through this shell; the inner shells are
// darker (the shell alpha runs from 1 at the skin to 0 at the tips).
void main()
{
    vec3 base = pTextureenable ? texture(pTexturediffuse, vUv).rgb : pFurcolor;
    float strand = texture(pTexturefur, vUv).a;
    float shade = mix(1.0, 1.0 - pInnerdarkness, pShellalpha);
    vec3 colour = base * pAmbient.rgb * pMaterialdiffuse * shade;
    gfx_Colour = vec4(mix(colour, pFogColor, FogAmount()), strand * pShellalpha * pOpacity);
}
END
    }
}
