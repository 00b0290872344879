/*
 * Supplies compile-time numbers and plain value structs, with no behaviour beyond testing results,
 * packing four-character codes and building one vertex format field. Results are signed, so
 * success or failure is read from the sign. State enums are sparse and come with a limit above
 * their highest number, while flags are single bits to be combined. The descriptions and
 * rectangles start out empty, and the loader's checks refuse an empty rectangle.
 */
#pragma once
// The values the graphics layer speaks in: result codes, formats, pools, usages, lock and clear
// flags, render, texture-stage and sampler states, primitive kinds, vertex declarations and
// flexible vertex formats. Every number is the one that stored data, effect files and the
// engine's own tables already use, so the values are fixed and never renumbered.

#include <cstdint>

using GfxResult = int32_t;

constexpr GfxResult GFX_OK = 0;
// The failure codes have their top bit set, and the cast turns that into a negative number, which
// is what GfxFailed tests. A new failure code needs that bit too.
constexpr GfxResult GFX_E_FAIL = static_cast<GfxResult>(0x80004005u);
constexpr GfxResult GFX_E_OUTOFMEMORY = static_cast<GfxResult>(0x8007000Eu);
constexpr GfxResult GFX_E_INVALIDCALL = static_cast<GfxResult>(0x8876086Cu);
constexpr GfxResult GFX_E_NOTAVAILABLE = static_cast<GfxResult>(0x8876086Au);
constexpr GfxResult GFX_E_OUTOFVIDEOMEMORY = static_cast<GfxResult>(0x8876017Cu);
constexpr GfxResult GFX_E_INVALIDDATA = static_cast<GfxResult>(0x88760B59u);
constexpr GfxResult GFX_E_DEVICELOST = static_cast<GfxResult>(0x88760868u);

// Any value from zero up counts as success, so test results with these two functions rather than
// by comparing with GFX_OK.
constexpr bool GfxSucceeded(GfxResult result) { return result >= 0; }
constexpr bool GfxFailed(GfxResult result) { return result < 0; }

// The first character goes into the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844, which a
// little-endian machine stores in reading order. Going through uint8_t keeps a negative char from
// spreading its sign over the higher bytes.
constexpr uint32_t GfxFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// The fixed 32-bit type lets any number read from a file be held and compared, even one not
// listed. Values run from small numbers to four-character codes, so a format cannot index an array
// directly.
enum GfxFormat : uint32_t {
    GFX_FMT_UNKNOWN = 0,
    GFX_FMT_R8G8B8 = 20,
    GFX_FMT_A8R8G8B8 = 21,
    GFX_FMT_X8R8G8B8 = 22,
    GFX_FMT_R5G6B5 = 23,
    GFX_FMT_X1R5G5B5 = 24,
    GFX_FMT_A1R5G5B5 = 25,
    GFX_FMT_A4R4G4B4 = 26,
    GFX_FMT_A8 = 28,
    // Names list channels from the highest bits down. Opaque 0xFF112233 in A8R8G8B8 is 0xFF332211
    // here, with red and blue exchanged.
    GFX_FMT_A8B8G8R8 = 32,
    GFX_FMT_L8 = 50,
    GFX_FMT_A8L8 = 51,
    GFX_FMT_D24S8 = 75,
    GFX_FMT_D24X8 = 77,
    GFX_FMT_D16 = 80,
    // 16-bit indices reach vertices up to 65535; larger meshes need INDEX32.
    GFX_FMT_INDEX16 = 101,
    GFX_FMT_INDEX32 = 102,
    GFX_FMT_G16R16F = 112,
    GFX_FMT_A16B16G16R16F = 113,
    GFX_FMT_R32F = 114,
    GFX_FMT_A32B32G32R32F = 116,
    GFX_FMT_DXT1 = GfxFourCC('D', 'X', 'T', '1'),
    GFX_FMT_DXT3 = GfxFourCC('D', 'X', 'T', '3'),
    GFX_FMT_DXT5 = GfxFourCC('D', 'X', 'T', '5'),
};

// Zero is a real pool, so a description left at its defaults reads as GFX_POOL_DEFAULT. The short
// loader calls ask for MANAGED.
enum GfxPool : uint32_t {
    GFX_POOL_DEFAULT = 0,
    GFX_POOL_MANAGED = 1,
    GFX_POOL_SYSTEMMEM = 2,
    GFX_POOL_SCRATCH = 3,
};

enum GfxResourceType : uint32_t {
    GFX_RTYPE_SURFACE = 1,
    GFX_RTYPE_TEXTURE = 3,
    GFX_RTYPE_CUBETEXTURE = 5,
    GFX_RTYPE_VERTEXBUFFER = 6,
    GFX_RTYPE_INDEXBUFFER = 7,
};

// usages
constexpr uint32_t GFX_USAGE_RENDERTARGET = 0x1;
// Usages are separate bits joined with OR; 0, as the short loader calls pass, asks for none of
// them.
constexpr uint32_t GFX_USAGE_DEPTHSTENCIL = 0x2;
constexpr uint32_t GFX_USAGE_WRITEONLY = 0x8;
constexpr uint32_t GFX_USAGE_DYNAMIC = 0x200;

// lock flags
constexpr uint32_t GFX_LOCK_READONLY = 0x10;
// Also separate bits. The loader reads a source surface with READONLY and writes with 0.
constexpr uint32_t GFX_LOCK_NOSYSLOCK = 0x800;
constexpr uint32_t GFX_LOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t GFX_LOCK_DISCARD = 0x2000;
constexpr uint32_t GFX_LOCK_NO_DIRTY_UPDATE = 0x8000;

// clear flags
constexpr uint32_t GFX_CLEAR_TARGET = 0x1;
// TARGET and ZBUFFER together make 3, and all three flags make 7.
constexpr uint32_t GFX_CLEAR_ZBUFFER = 0x2;
constexpr uint32_t GFX_CLEAR_STENCIL = 0x4;

// Faces run in pairs by axis: face / 2 gives X, Y or Z and an odd number is the negative side, so
// 3 is negative Y. The cube loader casts its loop counter to this type, so the order must match
// the faces in an image.
enum GfxCubeFace : uint32_t {
    GFX_CUBEMAP_FACE_POSITIVE_X = 0,
    GFX_CUBEMAP_FACE_NEGATIVE_X = 1,
    GFX_CUBEMAP_FACE_POSITIVE_Y = 2,
    GFX_CUBEMAP_FACE_NEGATIVE_Y = 3,
    GFX_CUBEMAP_FACE_POSITIVE_Z = 4,
    GFX_CUBEMAP_FACE_NEGATIVE_Z = 5,
};
constexpr int kGfxCubeFaceCount = 6;

// The kind decides how many vertices n primitives take: n triangles need 3n in a list, but n + 2
// in a strip or fan.
enum GfxPrimitiveType : uint32_t {
    GFX_PT_POINTLIST = 1,
    GFX_PT_LINELIST = 2,
    GFX_PT_LINESTRIP = 3,
    GFX_PT_TRIANGLELIST = 4,
    GFX_PT_TRIANGLESTRIP = 5,
    GFX_PT_TRIANGLEFAN = 6,
};

enum GfxRenderState : uint32_t {
    GFX_RS_ZENABLE = 7,
    GFX_RS_FILLMODE = 8,
    GFX_RS_SHADEMODE = 9,
    GFX_RS_ZWRITEENABLE = 14,
    GFX_RS_ALPHATESTENABLE = 15,
    GFX_RS_SRCBLEND = 19,
    GFX_RS_DESTBLEND = 20,
    GFX_RS_CULLMODE = 22,
    GFX_RS_ZFUNC = 23,
    GFX_RS_ALPHAREF = 24,
    GFX_RS_ALPHAFUNC = 25,
    GFX_RS_ALPHABLENDENABLE = 27,
    GFX_RS_FOGENABLE = 28,
    GFX_RS_SPECULARENABLE = 29,
    GFX_RS_FOGCOLOR = 34,
    GFX_RS_FOGTABLEMODE = 35,
    GFX_RS_FOGSTART = 36,
    GFX_RS_FOGEND = 37,
    GFX_RS_FOGDENSITY = 38,
    GFX_RS_STENCILENABLE = 52,
    GFX_RS_STENCILFAIL = 53,
    GFX_RS_STENCILZFAIL = 54,
    GFX_RS_STENCILPASS = 55,
    GFX_RS_STENCILFUNC = 56,
    GFX_RS_STENCILREF = 57,
    GFX_RS_STENCILMASK = 58,
    GFX_RS_STENCILWRITEMASK = 59,
    GFX_RS_TEXTUREFACTOR = 60,
    GFX_RS_LIGHTING = 137,
    GFX_RS_AMBIENT = 139,
    GFX_RS_NORMALIZENORMALS = 143,
    GFX_RS_DIFFUSEMATERIALSOURCE = 145,
    GFX_RS_SPECULARMATERIALSOURCE = 146,
    GFX_RS_AMBIENTMATERIALSOURCE = 147,
    GFX_RS_EMISSIVEMATERIALSOURCE = 148,
    GFX_RS_POINTSIZE = 154,
    GFX_RS_POINTSIZE_MIN = 155,
    GFX_RS_POINTSPRITEENABLE = 156,
    GFX_RS_MULTISAMPLEANTIALIAS = 161,
    GFX_RS_POINTSIZE_MAX = 166,
    GFX_RS_COLORWRITEENABLE = 168,
    GFX_RS_BLENDOP = 171,
    GFX_RS_SCISSORTESTENABLE = 174,
    GFX_RS_SRGBWRITEENABLE = 194,
    GFX_RS_DEPTHBIAS = 195,
};
constexpr uint32_t kGfxRenderStateLimit = 256;  // every state number is below this

enum GfxTextureStageState : uint32_t {
    GFX_TSS_COLOROP = 1,
    GFX_TSS_COLORARG1 = 2,
    GFX_TSS_COLORARG2 = 3,
    GFX_TSS_ALPHAOP = 4,
    GFX_TSS_ALPHAARG1 = 5,
    GFX_TSS_ALPHAARG2 = 6,
    GFX_TSS_TEXCOORDINDEX = 11,
    GFX_TSS_TEXTURETRANSFORMFLAGS = 24,
    GFX_TSS_RESULTARG = 28,
    GFX_TSS_CONSTANT = 32,
};
// One past GFX_TSS_CONSTANT, so an array of this size can be indexed by the state itself. Raise it
// if a higher state is added.
constexpr uint32_t kGfxTextureStageStateLimit = 33;
// There are fewer stages than samplers, so a loop over the 16 samplers must not index something
// sized by stages.
constexpr int kGfxTextureStageCount = 8;
constexpr int kGfxSamplerCount = 16;
constexpr int kGfxStreamCount = 16;

enum GfxSamplerState : uint32_t {
    GFX_SAMP_ADDRESSU = 1,
    GFX_SAMP_ADDRESSV = 2,
    GFX_SAMP_ADDRESSW = 3,
    GFX_SAMP_BORDERCOLOR = 4,
    GFX_SAMP_MAGFILTER = 5,
    GFX_SAMP_MINFILTER = 6,
    GFX_SAMP_MIPFILTER = 7,
    GFX_SAMP_MIPMAPLODBIAS = 8,
    GFX_SAMP_MAXMIPLEVEL = 9,
    GFX_SAMP_MAXANISOTROPY = 10,
    GFX_SAMP_SRGBTEXTURE = 11,
    GFX_SAMP_ELEMENTINDEX = 12,
    GFX_SAMP_DMAPOFFSET = 13,
};
// One past GFX_SAMP_DMAPOFFSET, the highest sampler state.
constexpr uint32_t kGfxSamplerStateLimit = 14;

// texture operations and arguments
constexpr uint32_t GFX_TOP_DISABLE = 1;
constexpr uint32_t GFX_TOP_SELECTARG1 = 2;
constexpr uint32_t GFX_TOP_SELECTARG2 = 3;
constexpr uint32_t GFX_TOP_MODULATE = 4;
constexpr uint32_t GFX_TOP_MODULATE2X = 5;
constexpr uint32_t GFX_TOP_MODULATE4X = 6;
constexpr uint32_t GFX_TOP_ADD = 7;
constexpr uint32_t GFX_TA_DIFFUSE = 0;
constexpr uint32_t GFX_TA_CURRENT = 1;
constexpr uint32_t GFX_TA_TEXTURE = 2;
constexpr uint32_t GFX_TA_TFACTOR = 3;
constexpr uint32_t GFX_TTFF_DISABLE = 0;
constexpr uint32_t GFX_TTFF_COUNT2 = 2;

// addressing and filters
constexpr uint32_t GFX_TADDRESS_WRAP = 1;
// A coordinate of 1.25 becomes 0.25 when wrapped, 0.75 when mirrored and 1.0 when clamped.
constexpr uint32_t GFX_TADDRESS_MIRROR = 2;
constexpr uint32_t GFX_TADDRESS_CLAMP = 3;
constexpr uint32_t GFX_TADDRESS_BORDER = 4;
// These filters are for samplers and are numbered differently from the GFX_X_FILTER values used
// for loading: 2 is linear here but point there. Both are plain integers, so the compiler will not
// catch a mix-up.
constexpr uint32_t GFX_TEXF_NONE = 0;
constexpr uint32_t GFX_TEXF_POINT = 1;
constexpr uint32_t GFX_TEXF_LINEAR = 2;
constexpr uint32_t GFX_TEXF_ANISOTROPIC = 3;

// blending, comparison, culling, shading, fog, material sources, stencil
constexpr uint32_t GFX_BLEND_ZERO = 1;
constexpr uint32_t GFX_BLEND_ONE = 2;
constexpr uint32_t GFX_BLEND_SRCCOLOR = 3;
constexpr uint32_t GFX_BLEND_INVSRCCOLOR = 4;
constexpr uint32_t GFX_BLEND_SRCALPHA = 5;
// With SRCALPHA for the source and this for the destination, an alpha of 0.25 gives a quarter of
// the new colour and three quarters of the old.
constexpr uint32_t GFX_BLEND_INVSRCALPHA = 6;
// Less one, each comparison is a three-bit mask of the outcomes that pass: 1 less, 2 equal, 4
// greater. LESSEQUAL is 4 - 1 = 3, less or equal; ALWAYS is 8 - 1 = 7.
constexpr uint32_t GFX_CMP_NEVER = 1;
constexpr uint32_t GFX_CMP_LESS = 2;
constexpr uint32_t GFX_CMP_EQUAL = 3;
constexpr uint32_t GFX_CMP_LESSEQUAL = 4;
constexpr uint32_t GFX_CMP_GREATER = 5;
constexpr uint32_t GFX_CMP_NOTEQUAL = 6;
constexpr uint32_t GFX_CMP_GREATEREQUAL = 7;
constexpr uint32_t GFX_CMP_ALWAYS = 8;
constexpr uint32_t GFX_CULL_NONE = 1;
constexpr uint32_t GFX_CULL_CW = 2;
constexpr uint32_t GFX_CULL_CCW = 3;
constexpr uint32_t GFX_SHADE_GOURAUD = 2;
constexpr uint32_t GFX_FOG_EXP = 1;
constexpr uint32_t GFX_MCS_MATERIAL = 0;
constexpr uint32_t GFX_MCS_COLOR1 = 1;
constexpr uint32_t GFX_STENCILOP_KEEP = 1;

// flexible vertex format bits
constexpr uint32_t GFX_FVF_XYZ = 0x002;
constexpr uint32_t GFX_FVF_XYZRHW = 0x004;
constexpr uint32_t GFX_FVF_NORMAL = 0x010;
constexpr uint32_t GFX_FVF_DIFFUSE = 0x040;
constexpr uint32_t GFX_FVF_SPECULAR = 0x080;
constexpr uint32_t GFX_FVF_TEX1 = 0x100;
constexpr uint32_t GFX_FVF_TEX2 = 0x200;
// Contains the XYZ bit, so a bare test for GFX_FVF_XYZ also matches this. Apply
// GFX_FVF_POSITION_MASK and compare the whole value.
constexpr uint32_t GFX_FVF_XYZW = 0x4002;
constexpr uint32_t GFX_FVF_POSITION_MASK = 0x400E;
constexpr uint32_t GFX_FVF_PSIZE = 0x020;
// The set count is a number, not flags: TEX2 gives (0x200 & 0xF00) >> 8 = 2, while TEX1 | TEX2
// would mean three sets.
constexpr uint32_t GFX_FVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t GFX_FVF_TEXCOUNT_SHIFT = 8;
// The size of texture coordinate set 'index' (bits 16 and up, two per set): 0 two floats,
// 1 three, 2 four, 3 one.
constexpr uint32_t GfxFvfTexCoordSize3(uint32_t index) { return 1u << (index * 2 + 16); }

// vertex declarations
enum GfxDeclType : uint8_t {
    GFX_DECLTYPE_FLOAT1 = 0,
    GFX_DECLTYPE_FLOAT2 = 1,
    GFX_DECLTYPE_FLOAT3 = 2,
    GFX_DECLTYPE_FLOAT4 = 3,
    GFX_DECLTYPE_D3DCOLOR = 4,
    GFX_DECLTYPE_UBYTE4 = 5,
    GFX_DECLTYPE_SHORT2 = 6,
    GFX_DECLTYPE_SHORT4 = 7,
    // The N marks normalised bytes: 255 reaches the shader as 1.0, where UBYTE4 delivers 255.0.
    GFX_DECLTYPE_UBYTE4N = 8,
    GFX_DECLTYPE_FLOAT16_2 = 15,
    GFX_DECLTYPE_FLOAT16_4 = 16,
    GFX_DECLTYPE_UNUSED = 17,
};
enum GfxDeclUsage : uint8_t {
    GFX_DECLUSAGE_POSITION = 0,
    GFX_DECLUSAGE_BLENDWEIGHT = 1,
    GFX_DECLUSAGE_BLENDINDICES = 2,
    GFX_DECLUSAGE_NORMAL = 3,
    GFX_DECLUSAGE_PSIZE = 4,
    GFX_DECLUSAGE_TEXCOORD = 5,
    GFX_DECLUSAGE_TANGENT = 6,
    GFX_DECLUSAGE_BINORMAL = 7,
    GFX_DECLUSAGE_POSITIONT = 9,
    GFX_DECLUSAGE_COLOR = 10,
};
// Eight bytes without padding. Unlike the other structs here it has no default values, so an
// element declared without an initialiser holds undefined contents.
struct GfxVertexElement {
    uint16_t stream;  // 0xFF ends a declaration
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
// Its stream number, 255, lies far above the 16 real streams, so it cannot be taken for an
// element.
constexpr GfxVertexElement kGfxDeclEnd = {0xFF, 0, GFX_DECLTYPE_UNUSED, 0, 0, 0};

// image loading: sizes, level counts and filters
constexpr uint32_t GFX_X_DEFAULT = 0xFFFFFFFFu;         // round up to powers of two, full chain
constexpr uint32_t GFX_X_DEFAULT_NONPOW2 = 0xFFFFFFFEu; // keep the image's size
constexpr uint32_t GFX_X_FILTER_NONE = 1;
constexpr uint32_t GFX_X_FILTER_POINT = 2;
constexpr uint32_t GFX_X_FILTER_LINEAR = 3;
constexpr uint32_t GFX_X_FILTER_TRIANGLE = 4;
constexpr uint32_t GFX_X_FILTER_BOX = 5;

// 'right' and 'bottom' are exclusive, so {0, 0, 4, 4} covers 16 pixels and the default covers
// none. The signed fields allow negative input to be seen and refused.
struct GfxRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const GfxRect&) const = default;
};

struct GfxViewport {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    bool operator==(const GfxViewport&) const = default;
};

// The fixed transforms a frame is drawn with; shaders read them from the device.
enum GfxTransformState : uint32_t {
    GFX_TS_VIEW = 0,
    GFX_TS_PROJECTION = 1,
    GFX_TS_WORLD = 2,
    // The number of transforms, not one of them; it must stay last.
    GFX_TS_COUNT = 3,
};

// A 4 x 4 matrix row by row, for row vectors (the engine's Mat4 has the same layout).
struct GfxMatrix {
    // Starts as the identity. With row vectors a translation sits in the last row, m[3][0] to
    // m[3][2].
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    bool operator==(const GfxMatrix&) const = default;
};

struct GfxSurfaceDesc {
    GfxFormat format = GFX_FMT_UNKNOWN;
    GfxResourceType type = GFX_RTYPE_SURFACE;
    uint32_t usage = 0;
    GfxPool pool = GFX_POOL_DEFAULT;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Row y starts at bits + y * pitch. The pitch can exceed the bytes a row uses, so never derive it
// from the width.
struct GfxLockedRect {
    int32_t pitch = 0;   // bytes from one row (of blocks, for compressed formats) to the next
    void* bits = nullptr;
};

struct GfxBufferDesc {
    GfxFormat format = GFX_FMT_UNKNOWN;  // index buffers: INDEX16 or INDEX32
    uint32_t usage = 0;
    GfxPool pool = GFX_POOL_DEFAULT;
    uint32_t size = 0;
    uint32_t fvf = 0;
};
