#pragma once
// The numeric render and sampler state values as GL enums. Each function answers a safe GL
// value for a number it does not know (what the device's default for that state would do), so
// a bad value in an effect file or a table draws wrongly instead of raising a GL error.

#include <epoxy/gl.h>

#include <cstdint>

GLenum GfxGLBlendFactor(uint32_t blend);
GLenum GfxGLBlendOp(uint32_t op);
GLenum GfxGLCompare(uint32_t cmp);
GLenum GfxGLStencilOp(uint32_t op);
GLenum GfxGLAddress(uint32_t address);
GLenum GfxGLMagFilter(uint32_t filter);
GLenum GfxGLMinFilter(uint32_t minFilter, uint32_t mipFilter);
GLenum GfxGLPolygonMode(uint32_t fillMode);
// An ARGB colour as four floats 0..1, red first.
void GfxGLColour(uint32_t argb, float out[4]);
