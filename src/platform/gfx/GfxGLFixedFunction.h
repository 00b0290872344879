#pragma once
// The built-in programs that draws without an effect run: the texture-stage cascade written as
// GLSL, one program for each combination in use, keyed by what decides its code.
//
// Supported, per stage (up to eight, stopping at the first whose colour operation is DISABLE):
// - operations: DISABLE, SELECTARG1, SELECTARG2, MODULATE, MODULATE2X, MODULATE4X, ADD,
//   ADDSIGNED, ADDSIGNED2X, SUBTRACT, ADDSMOOTH, BLENDDIFFUSEALPHA, BLENDTEXTUREALPHA,
//   BLENDFACTORALPHA, BLENDCURRENTALPHA, DOTPRODUCT3 (any other runs as SELECTARG1);
//   an alpha DISABLE keeps the alpha the stage was given;
// - arguments: DIFFUSE, CURRENT, TEXTURE, TFACTOR, SPECULAR, CONSTANT, with the COMPLEMENT
//   and ALPHAREPLICATE modifiers (TEMP reads as zero; results always go to CURRENT);
// - a stage's texture: none (reads as opaque white), 2D (coordinates .xy of the set its
//   TEXCOORDINDEX names) or cube (.xyz);
// - positions: untransformed (XYZ/XYZW, through identity transforms, so as clip positions)
//   or screen-space XYZRHW, in pixels of the render target;
// - the alpha test with any comparison against ALPHAREF.
// Missing diffuse colours read as opaque white, missing specular and texture coordinates as
// zero. Fixed-function lighting, fog and texture transforms are not run: the engine lights and
// fogs through effects.

#include <cstddef>
#include <cstdint>
#include <string>

enum GfxGLTextureKind : uint8_t {
    GFX_GL_TEXTURE_NONE = 0,
    GFX_GL_TEXTURE_2D = 1,
    GFX_GL_TEXTURE_CUBE = 2,
};

struct GfxGLFixedStage {
    uint8_t colorOp = 0, colorArg1 = 0, colorArg2 = 0;
    uint8_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    uint8_t texCoordIndex = 0;
    uint8_t textureKind = GFX_GL_TEXTURE_NONE;
    bool operator==(const GfxGLFixedStage&) const = default;
};

struct GfxGLFixedKey {
    GfxGLFixedStage stages[8];
    uint8_t stageCount = 0;      // stages before the first disabled one
    uint8_t positionT = 0;       // screen-space positions
    uint8_t alphaFunc = 0;       // 0: no alpha test, else the comparison
    bool operator==(const GfxGLFixedKey&) const = default;
};

struct GfxGLFixedKeyHash {
    size_t operator()(const GfxGLFixedKey& key) const;
};

// The bodies GfxGLProgram::Build takes. The programs read the uniforms gfx_Viewport (x, y,
// width, height of the viewport in pixels), gfx_TextureFactor, gfx_StageConstant[8],
// gfx_AlphaRef (0..255) and the samplers gfx_Sampler0..7 on texture units 0..7.
std::string GfxGLFixedVertexSource(const GfxGLFixedKey& key);
std::string GfxGLFixedFragmentSource(const GfxGLFixedKey& key);
