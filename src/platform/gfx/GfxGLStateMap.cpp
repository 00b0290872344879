/*
 * Plain lookup functions from state numbers to GL enums, plus one that unpacks a colour. They keep
 * no state and make no GL calls, so they can run in any order and without a current context. A
 * number without a case of its own takes the default branch.
 */
#include "platform/gfx/GfxGLStateMap.h"

// 12 and 13 have no case, so they give GL_ONE, as 0 and numbers above 15 do.
GLenum GfxGLBlendFactor(uint32_t blend)
{
    switch (blend) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    case 14: return GL_CONSTANT_COLOR;
    case 15: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ONE;
    }
}

GLenum GfxGLBlendOp(uint32_t op)
{
    switch (op) {
    case 2: return GL_FUNC_SUBTRACT;
    case 3: return GL_FUNC_REVERSE_SUBTRACT;
    case 4: return GL_MIN;
    case 5: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum GfxGLCompare(uint32_t cmp)
{
    switch (cmp) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

GLenum GfxGLStencilOp(uint32_t op)
{
    switch (op) {
    case 2: return GL_ZERO;
    case 3: return GL_REPLACE;
    case 4: return GL_INCR;
    case 5: return GL_DECR;
    case 6: return GL_INVERT;
    case 7: return GL_INCR_WRAP;
    case 8: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

GLenum GfxGLAddress(uint32_t address)
{
    switch (address) {
    case 2: return GL_MIRRORED_REPEAT;
    case 3: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    // Mirror-once mirrors the first repeat and clamps; GL 3.3 has no such mode.
    case 5: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// 0 and 1 sample the nearest texel; 2 and everything above it, such as 3, sample linearly.
GLenum GfxGLMagFilter(uint32_t filter) { return filter >= 2 ? GL_LINEAR : GL_NEAREST; }

// GL packs both filters into one enum, so the pair is resolved together: minFilter 2 with
// mipFilter 1 gives GL_LINEAR_MIPMAP_NEAREST. With mipFilter 0 the result names no mipmaps, and GL
// samples only the base level.
GLenum GfxGLMinFilter(uint32_t minFilter, uint32_t mipFilter)
{
    const bool linear = minFilter >= 2;
    switch (mipFilter) {
    case 1: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case 2:
    case 3: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default: return linear ? GL_LINEAR : GL_NEAREST;
    }
}

GLenum GfxGLPolygonMode(uint32_t fillMode)
{
    switch (fillMode) {
    case 1: return GL_POINT;
    case 2: return GL_LINE;
    default: return GL_FILL;
    }
}

// Dividing by 255 maps a full byte to exactly 1: 0x80FF0000 gives 1, 0, 0 and about 0.502.
void GfxGLColour(uint32_t argb, float out[4])
{
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}
