#pragma once
// How each stored format lives in an OpenGL texture: the internal format, the client format and
// type its rows upload and read back with (bytes in the layer's own little-endian layout, so a
// lock's bytes go to GL unchanged), and the swizzle that makes a sample read what the layer's
// format promises (A8 as (0,0,0,a), L8 as (l,l,l,1), X8R8G8B8 with alpha one). DXT formats are
// compressed through S3TC, or, where the driver lacks it, decoded to A8R8G8B8 on upload.

#include "platform/gfx/GfxTypes.h"

#include <epoxy/gl.h>

struct GfxGLFormat {
    GLenum internalFormat = 0;  // 0: the format has no GL form
    GLenum format = 0;          // client format; 0 for compressed uploads
    GLenum type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
    bool depth = false;
    bool stencil = false;
};

// 's3tc' says whether the driver takes S3TC; without it a DXT format answers as A8R8G8B8's
// form and 'decode' is set.
GfxGLFormat GfxGLFormatOf(GfxFormat format, bool s3tc, bool* decode = nullptr);
