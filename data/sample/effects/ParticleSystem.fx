// Particles: camera-facing quads of vertex colour on a texture, blended ("ParticleSystem") or
// added ("ParticleSystemAdditive").
effect ParticleSystem;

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

technique ParticleSystem {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
    vWorldPos = gfx_Mul(p, pWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform vec3 pMaterialdiffuse;
uniform float pOpacity;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

// Each particle's colour and alpha on the texture; fog fades blended particles towards the fog colour.
void main()
{
    vec4 tex = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour * vec4(pMaterialdiffuse, pOpacity);
    colour.rgb = mix(colour.rgb, pFogColor, FogAmount());
    gfx_Colour = colour;
}
END
    }
}

technique ParticleSystemAdditive {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        CullMode = None;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldviewprojection;
uniform mat4 pWorld;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldviewprojection));
    vWorldPos = gfx_Mul(p, pWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraposition;
uniform sampler2D pTexturediffuse;
uniform bool pTextureenable;
uniform vec3 pMaterialdiffuse;
uniform float pOpacity;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraposition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

// Each particle's colour and alpha on the texture; fog fades added particles out.
void main()
{
    vec4 tex = pTextureenable ? texture(pTexturediffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour * vec4(pMaterialdiffuse, pOpacity);
    colour.rgb *= 1.0 - FogAmount();
    gfx_Colour = colour;
}
END
    }
}
