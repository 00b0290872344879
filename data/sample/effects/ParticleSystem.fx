// Particles: the quads an emitter writes, in vertex colour on the diffuse texture. The program
// sets the blend, depth and culling states itself; PSTECHNIQUE 0 draws the main pass and 1 the
// glow mask (the colour, or black for a particle that only occludes glow). The "AnimatedTexture"
// techniques scroll the texture by fOffsetU and fOffsetV; the "Normal" ones and "Refract" read
// the normal map and the copy of the screen behind the particle.
effect ParticleSystem;

float4x4 pWorldViewProj : WORLDVIEWPROJ;
float4x4 matWorld;
float3 pCameraPosition : CAMERAPOSITION;
int pPsTechnique : PSTECHNIQUE;
bool pFogEnable : FOG_ENABLE;
float3 pFogColor : FOG_COLOR;
float pFogNear : FOG_NEAR = 100;
float pFogFar : FOG_FAR = 1000;
bool pGlowEnable : GLOW_ENABLE;
float pGlowBright : GLOW_BRIGHT = 1;
float pRefractionIndex : REFRACTIONINDEX = 1;
float pRefractionK : REFRACTION_K;
float fOffsetU;
float fOffsetV;
texture pTextureDiffuse : TEXTUREDIFFUSE;
bool pTextureEnable : TEXTUREENABLE;
texture pTextureNormal : TEXTURENORMAL;
texture pTextureBackBuffer : TEXTUREBACKBUFFER;
texture pTextureDepth : TEXTUREDEPTH;

technique Simple {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldViewProj;
uniform mat4 matWorld;
uniform float fOffsetU;
uniform float fOffsetV;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
out vec4 vClip;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldViewProj));
    vClip = gl_Position;
    vWorldPos = gfx_Mul(p, matWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
in vec4 vClip;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraPosition;
uniform sampler2D pTextureDiffuse;
uniform bool pTextureEnable;
uniform int pPsTechnique;
uniform bool pGlowEnable;
uniform float pGlowBright;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraPosition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

void main()
{
    vec4 tex = pTextureEnable ? texture(pTextureDiffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour;
    if (pPsTechnique == 1) {
        gfx_Colour = pGlowEnable ? vec4(colour.rgb * pGlowBright, colour.a) : vec4(0.0, 0.0, 0.0, colour.a);
        return;
    }
    colour.rgb = mix(colour.rgb, pFogColor, FogAmount());
    gfx_Colour = colour;
}
END
    }
}

technique AnimatedTextureSimple {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldViewProj;
uniform mat4 matWorld;
uniform float fOffsetU;
uniform float fOffsetV;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
out vec4 vClip;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldViewProj));
    vClip = gl_Position;
    vWorldPos = gfx_Mul(p, matWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0 + vec2(fOffsetU, fOffsetV);
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
in vec4 vClip;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraPosition;
uniform sampler2D pTextureDiffuse;
uniform bool pTextureEnable;
uniform int pPsTechnique;
uniform bool pGlowEnable;
uniform float pGlowBright;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraPosition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

void main()
{
    vec4 tex = pTextureEnable ? texture(pTextureDiffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour;
    if (pPsTechnique == 1) {
        gfx_Colour = pGlowEnable ? vec4(colour.rgb * pGlowBright, colour.a) : vec4(0.0, 0.0, 0.0, colour.a);
        return;
    }
    colour.rgb = mix(colour.rgb, pFogColor, FogAmount());
    gfx_Colour = colour;
}
END
    }
}

technique Normal {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldViewProj;
uniform mat4 matWorld;
uniform float fOffsetU;
uniform float fOffsetV;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
out vec4 vClip;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldViewProj));
    vClip = gl_Position;
    vWorldPos = gfx_Mul(p, matWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
in vec4 vClip;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraPosition;
uniform sampler2D pTextureDiffuse;
uniform bool pTextureEnable;
uniform int pPsTechnique;
uniform bool pGlowEnable;
uniform float pGlowBright;
uniform sampler2D pTextureNormal;
uniform sampler2D pTextureBackBuffer;
uniform float pRefractionIndex;
uniform float pRefractionK;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraPosition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

void main()
{
    vec4 tex = pTextureEnable ? texture(pTextureDiffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour;
    vec2 screen = vClip.xy / max(vClip.w, 1e-6) * 0.5 + 0.5;
    vec2 bend = (texture(pTextureNormal, vUv).xy * 2.0 - 1.0) * 0.05 * pRefractionIndex;
    vec3 behind = texture(pTextureBackBuffer, screen + bend * colour.a).rgb;
    colour.rgb = mix(colour.rgb, behind, 0.5 * colour.a);
    if (pPsTechnique == 1) {
        gfx_Colour = pGlowEnable ? vec4(colour.rgb * pGlowBright, colour.a) : vec4(0.0, 0.0, 0.0, colour.a);
        return;
    }
    colour.rgb = mix(colour.rgb, pFogColor, FogAmount());
    gfx_Colour = colour;
}
END
    }
}

technique AnimatedTextureNormal {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldViewProj;
uniform mat4 matWorld;
uniform float fOffsetU;
uniform float fOffsetV;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
out vec4 vClip;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldViewProj));
    vClip = gl_Position;
    vWorldPos = gfx_Mul(p, matWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0 + vec2(fOffsetU, fOffsetV);
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
in vec4 vClip;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraPosition;
uniform sampler2D pTextureDiffuse;
uniform bool pTextureEnable;
uniform int pPsTechnique;
uniform bool pGlowEnable;
uniform float pGlowBright;
uniform sampler2D pTextureNormal;
uniform sampler2D pTextureBackBuffer;
uniform float pRefractionIndex;
uniform float pRefractionK;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraPosition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

void main()
{
    vec4 tex = pTextureEnable ? texture(pTextureDiffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour;
    vec2 screen = vClip.xy / max(vClip.w, 1e-6) * 0.5 + 0.5;
    vec2 bend = (texture(pTextureNormal, vUv).xy * 2.0 - 1.0) * 0.05 * pRefractionIndex;
    vec3 behind = texture(pTextureBackBuffer, screen + bend * colour.a).rgb;
    colour.rgb = mix(colour.rgb, behind, 0.5 * colour.a);
    if (pPsTechnique == 1) {
        gfx_Colour = pGlowEnable ? vec4(colour.rgb * pGlowBright, colour.a) : vec4(0.0, 0.0, 0.0, colour.a);
        return;
    }
    colour.rgb = mix(colour.rgb, pFogColor, FogAmount());
    gfx_Colour = colour;
}
END
    }
}

technique Refract {
    pass P0 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldViewProj;
uniform mat4 matWorld;
uniform float fOffsetU;
uniform float fOffsetV;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
out vec4 vClip;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldViewProj));
    vClip = gl_Position;
    vWorldPos = gfx_Mul(p, matWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
in vec4 vClip;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraPosition;
uniform sampler2D pTextureDiffuse;
uniform bool pTextureEnable;
uniform int pPsTechnique;
uniform bool pGlowEnable;
uniform float pGlowBright;
uniform sampler2D pTextureNormal;
uniform sampler2D pTextureBackBuffer;
uniform float pRefractionIndex;
uniform float pRefractionK;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraPosition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

void main()
{
    vec4 tex = pTextureEnable ? texture(pTextureDiffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour;
    vec2 screen = vClip.xy / max(vClip.w, 1e-6) * 0.5 + 0.5;
    vec2 bend = (texture(pTextureNormal, vUv).xy * 2.0 - 1.0) * 0.05 * pRefractionIndex;
    vec3 behind = texture(pTextureBackBuffer, screen + bend * colour.a).rgb;
    colour = vec4(mix(behind, colour.rgb, clamp(1.0 - pRefractionK, 0.0, 1.0)), colour.a);
    if (pPsTechnique == 1) {
        gfx_Colour = pGlowEnable ? vec4(colour.rgb * pGlowBright, colour.a) : vec4(0.0, 0.0, 0.0, colour.a);
        return;
    }
    colour.rgb = mix(colour.rgb, pFogColor, FogAmount());
    gfx_Colour = colour;
}
END
    }
    pass P1 {
        ZEnable = true;
        ZWriteEnable = false;
        program glsl330 vertex <<END
in vec4 gfx_Position;
in vec3 gfx_Normal;
in vec4 gfx_Colour0;
in vec2 gfx_TexCoord0;
uniform mat4 pWorldViewProj;
uniform mat4 matWorld;
uniform float fOffsetU;
uniform float fOffsetV;
out vec3 vWorldPos;
out vec4 vColour;
out vec2 vUv;
out vec4 vClip;
void main()
{
    vec4 p = vec4(gfx_Position.xyz, 1.0);
    gl_Position = gfx_FromEngineClip(gfx_Mul(p, pWorldViewProj));
    vClip = gl_Position;
    vWorldPos = gfx_Mul(p, matWorld).xyz;
    vColour = gfx_Colour0;
    vUv = gfx_TexCoord0;
}
END
        program glsl330 fragment <<END
in vec3 vWorldPos;
in vec4 vColour;
in vec2 vUv;
in vec4 vClip;
out vec4 gfx_Colour;
uniform bool pFogEnable;
uniform vec3 pFogColor;
uniform float pFogNear;
uniform float pFogFar;
uniform vec3 pCameraPosition;
uniform sampler2D pTextureDiffuse;
uniform bool pTextureEnable;
uniform int pPsTechnique;
uniform bool pGlowEnable;
uniform float pGlowBright;
uniform sampler2D pTextureNormal;
uniform sampler2D pTextureBackBuffer;
uniform float pRefractionIndex;
uniform float pRefractionK;

float FogAmount()
{
    return pFogEnable ? clamp((distance(vWorldPos, pCameraPosition) - pFogNear) / max(pFogFar - pFogNear, 1e-6), 0.0, 1.0) : 0.0;
}

void main()
{
    vec4 tex = pTextureEnable ? texture(pTextureDiffuse, vUv) : vec4(1.0);
    vec4 colour = tex * vColour;
    vec2 screen = vClip.xy / max(vClip.w, 1e-6) * 0.5 + 0.5;
    vec2 bend = (texture(pTextureNormal, vUv).xy * 2.0 - 1.0) * 0.05 * pRefractionIndex;
    vec3 behind = texture(pTextureBackBuffer, screen + bend * colour.a).rgb;
    colour = vec4(mix(behind, colour.rgb, clamp(1.0 - pRefractionK, 0.0, 1.0)), colour.a);
    if (pPsTechnique == 1) {
        gfx_Colour = pGlowEnable ? vec4(colour.rgb * pGlowBright, colour.a) : vec4(0.0, 0.0, 0.0, colour.a);
        return;
    }
    colour.rgb = mix(colour.rgb, pFogColor, FogAmount());
    gfx_Colour = colour;
}
END
    }
}
