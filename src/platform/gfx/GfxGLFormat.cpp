/*
 * Translates a layer pixel format into what GL needs to store and transfer it, plus a swizzle
 * where the stored channels differ from what a sample should return. Small builders fill in a
 * GfxGLFormat, and the switch in GfxGLFormatOf picks and combines them. No GL call is made, so the
 * answer depends on the arguments alone.
 */
#include "platform/gfx/GfxGLFormat.h"

namespace {

GfxGLFormat Make(GLenum internalFormat, GLenum format, GLenum type)
{
    GfxGLFormat out;
    out.internalFormat = internalFormat;
    out.format = format;
    out.type = type;
    return out;
}

// Works on a copy of the form, so it can wrap a Make call in one expression. Each argument names
// the stored channel, or the constant, that a shader reads in that position.
GfxGLFormat Swizzled(GfxGLFormat out, GLint r, GLint g, GLint b, GLint a)
{
    out.swizzle[0] = r;
    out.swizzle[1] = g;
    out.swizzle[2] = b;
    out.swizzle[3] = a;
    return out;
}

// The client format and type stay 0, since glCompressedTexImage2D takes only the internal format
// and a byte count.
GfxGLFormat Compressed(GLenum internalFormat)
{
    GfxGLFormat out;
    out.internalFormat = internalFormat;
    out.compressed = true;
    return out;
}

GfxGLFormat Depth(GLenum internalFormat, GLenum format, GLenum type, bool stencil)
{
    GfxGLFormat out = Make(internalFormat, format, type);
    out.depth = true;
    out.stencil = stencil;
    return out;
}

} // namespace

GfxGLFormat GfxGLFormatOf(GfxFormat format, bool s3tc, bool* decode)
{
    if (decode)
        *decode = false;
    // Colour formats are stored with their lowest-addressed byte first: A8R8G8B8 is B, G, R, A
    // in memory, which GL calls BGRA.
    switch (format) {
    case GFX_FMT_A8R8G8B8: return Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    case GFX_FMT_X8R8G8B8: return Swizzled(Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case GFX_FMT_A8B8G8R8: return Make(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case GFX_FMT_R8G8B8: return Make(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE);
    // Packed types list components from the high bits down, so red is the top five bits here. The
    // _REV types below start at the low bits instead, which with GL_BGRA puts blue lowest and
    // alpha highest: A1R5G5B5 0xFC00 splits into alpha 1, red 31, green 0, blue 0.
    case GFX_FMT_R5G6B5: return Make(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5);
    case GFX_FMT_A1R5G5B5: return Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case GFX_FMT_X1R5G5B5:
        return Swizzled(Make(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV), GL_RED, GL_GREEN, GL_BLUE, GL_ONE);
    case GFX_FMT_A4R4G4B4: return Make(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    case GFX_FMT_A8: return Swizzled(Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
    case GFX_FMT_L8: return Swizzled(Make(GL_R8, GL_RED, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_ONE);
    case GFX_FMT_A8L8: return Swizzled(Make(GL_RG8, GL_RG, GL_UNSIGNED_BYTE), GL_RED, GL_RED, GL_RED, GL_GREEN);
    case GFX_FMT_G16R16F: return Swizzled(Make(GL_RG16F, GL_RG, GL_HALF_FLOAT), GL_RED, GL_GREEN, GL_ONE, GL_ONE);
    case GFX_FMT_A16B16G16R16F: return Make(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case GFX_FMT_R32F: return Swizzled(Make(GL_R32F, GL_RED, GL_FLOAT), GL_RED, GL_ONE, GL_ONE, GL_ONE);
    case GFX_FMT_A32B32G32R32F: return Make(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    case GFX_FMT_D16: return Depth(GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false);
    // Both 24-bit depth formats keep a stencil byte, so a read-back lock has one layout: depth
    // in the high 24 bits, stencil in the low 8.
    case GFX_FMT_D24S8: return Depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true);
    case GFX_FMT_D24X8: return Depth(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true);
    case GFX_FMT_DXT1:
    case GFX_FMT_DXT3:
    case GFX_FMT_DXT5:
        if (!s3tc) {
            if (decode)
                *decode = true;
            // The caller has to expand the blocks before uploading in this form, as
            // GfxGLSurface::Upload does.
            return Make(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
        }
        // DXT1 keeps its one-bit alpha: the transparent colour index samples as alpha zero.
        return Compressed(format == GFX_FMT_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
                          : format == GFX_FMT_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
                                                   : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    // Leaves internalFormat 0, which the create functions test to refuse a format.
    default: return {};
    }
}
