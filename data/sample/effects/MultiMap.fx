// Multi-map surfaces: up to three texture sets blended by the channels of a blend texture.
effect MultiMap;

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
texture pTextureblend : TEXTUREBLEND;
texture pTexturered : TEXTURERED;
texture pTexturegreen : TEXTUREGREEN;
texture pTextureblue : TEXTUREBLUE;
float2 pMultimapscale : MULTIMAPSCALE = {20, 20};
float2 pRedscale : REDSCALE = {1, 1};
float2 pGreenscale : GREENSCALE = {1, 1};
float2 pBluescale : BLUESCALE = {1, 1};
float2 pRedoffset : REDOFFSET;
float2 pGreenoffset : GREENOFFSET;
float2 pBlueoffset : BLUEOFFSET;
int pChannels : MULTIMAP_CHANNELS;
float4 pAmbient : AMBIENT = {1, 1, 1, 1};

technique MultiMap {
    pass P0 {
        ZEnable = true;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
out vec3 vWorldPos;
out vec2 vUv;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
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
uniform sampler2D pTextureblend;
uniform sampler2D pTexturered;
uniform sampler2D pTexturegreen;
uniform sampler2D pTextureblue;
uniform vec2 pMultimapscale;
uniform vec2 pRedscale;
uniform vec2 pGreenscale;
uniform vec2 pBluescale;
uniform vec2 pRedoffset;
uniform vec2 pGreenoffset;
uniform vec2 pBlueoffset;
uniform int pChannels;
uniform vec4 pAmbient;
uniform vec3 pMaterialdiffuse;
uniform float pOpacity;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

// The blend texture's red, green and blue say how much of each channel's texture set shows;
// the channel textures repeat 'pMultimapscale' times over the blend texture, each with its own
// scale and offset. A channel count below 3 leaves the blue set out, below 2 the green one.
void main()
{
    vec3 w = texture(pTextureblend, vUv).rgb;
    if (pChannels == 1)
        w.gb = vec2(0.0);
    else if (pChannels == 2)
        w.b = 0.0;
    vec2 uv = vUv * pMultimapscale;
    vec3 colour = w.r * texture(pTexturered, uv * pRedscale + pRedoffset).rgb
                + w.g * texture(pTexturegreen, uv * pGreenscale + pGreenoffset).rgb
                + w.b * texture(pTextureblue, uv * pBluescale + pBlueoffset).rgb;
    colour *= pAmbient.rgb * pMaterialdiffuse;
    gfx_Colour = vec4(mix(colour, pFogColor, FogAmount()), pOpacity);
}
END
    }
}
