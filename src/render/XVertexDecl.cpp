/*
 * Builds one device declaration per immediate-mode vertex format from constant element tables,
 * keeps them in a static array, and offers helpers that walk element lists. GetVertexElement
 * builds on FindVertexElementOffset, and RemoveVertexElement on GetDeclTypeSize. Except in
 * CountVertexElements the walks have no limit and rely on the end marker, so a list of unknown
 * length has to be counted first.
 */
#include "render/XVertexDecl.h"

#include "core/XGlobalManagers.h"
#include "platform/gfx/GfxDevice.h"

namespace {

constexpr uint8_t kDefaultMethod = 0;

const GfxVertexElement kFormat0[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, kDefaultMethod, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_D3DCOLOR, kDefaultMethod, GFX_DECLUSAGE_COLOR, 0},
    kGfxDeclEnd,
};
const GfxVertexElement kFormat1[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, kDefaultMethod, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, kDefaultMethod, GFX_DECLUSAGE_NORMAL, 0},
    {0, 24, GFX_DECLTYPE_D3DCOLOR, kDefaultMethod, GFX_DECLUSAGE_COLOR, 0},
    kGfxDeclEnd,
};
const GfxVertexElement kFormat2[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, kDefaultMethod, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_D3DCOLOR, kDefaultMethod, GFX_DECLUSAGE_COLOR, 0},
    {0, 16, GFX_DECLTYPE_FLOAT2, kDefaultMethod, GFX_DECLUSAGE_TEXCOORD, 0},
    kGfxDeclEnd,
};
const GfxVertexElement kFormat3[] = {
    {0, 0, GFX_DECLTYPE_FLOAT3, kDefaultMethod, GFX_DECLUSAGE_POSITION, 0},
    {0, 12, GFX_DECLTYPE_FLOAT3, kDefaultMethod, GFX_DECLUSAGE_NORMAL, 0},
    {0, 24, GFX_DECLTYPE_D3DCOLOR, kDefaultMethod, GFX_DECLUSAGE_COLOR, 0},
    {0, 28, GFX_DECLTYPE_FLOAT2, kDefaultMethod, GFX_DECLUSAGE_TEXCOORD, 0},
    kGfxDeclEnd,
};

// Both tables are indexed by format number and must stay in step. A stride is where the last
// element ends: in format 3, 28 + 8 = 36.
const GfxVertexElement* const kFormats[kImmediateVertexFormatCount] = {kFormat0, kFormat1, kFormat2, kFormat3};
const int kStrides[kImmediateVertexFormatCount] = {16, 28, 24, 36};

XVertexDecl s_decls[kImmediateVertexFormatCount];

const char* const kUsageNames[] = {"POSITION", "BLENDWEIGHT", "BLENDINDICES", "NORMAL", "PSIZE", "TEXCOORD",
    "TANGENT", "BINORMAL", "TESSFACTOR", "POSITIONT", "COLOR", "FOG", "DEPTH", "SAMPLE"};
const char* const kTypeNames[] = {"FLOAT1", "FLOAT2", "FLOAT3", "FLOAT4", "D3DCOLOR", "UBYTE4", "SHORT2", "SHORT4",
    "UBYTE4N", "SHORT2N", "SHORT4N", "USHORT2N", "USHORT4N", "UDEC3", "DEC3N", "FLOAT16_2", "FLOAT16_4", "UNUSED"};
const int kTypeSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 4, 4, 4, 4, 8, 0};
constexpr uint16_t kEndStream = 0xFF;

} // namespace

bool XVertexDecl::Create(const GfxVertexElement* elements, int stride)
{
    // The old declaration goes before the checks, so a failed call does not keep it, and the
    // stride stays 0 until the device accepts the new one.
    Release();
    if (!g_pGfxDevice || !elements)
        return false;
    if (GfxFailed(g_pGfxDevice->CreateVertexDeclaration(elements, &m_pDecl))) {
        m_pDecl = nullptr;
        return false;
    }
    m_nStride = stride;
    return true;
}

void XVertexDecl::Release()
{
    GfxRelease(m_pDecl);
    m_nStride = 0;
}

bool CreateVertexDecls()
{
    // After a failure the formats already created stay until ReleaseVertexDecls. Calling this
    // again starts over from format 0, as Create releases first.
    for (int i = 0; i < kImmediateVertexFormatCount; ++i)
        if (!s_decls[i].Create(kFormats[i], kStrides[i]))
            return false;
    return true;
}

void ReleaseVertexDecls()
{
    for (XVertexDecl& decl : s_decls)
        decl.Release();
}

XVertexDecl* GetVertexDecl(int format)
{
    // A non-null result says only that the number is in range: before CreateVertexDecls the entry
    // has no declaration and a stride of 0.
    return format >= 0 && format < kImmediateVertexFormatCount ? &s_decls[format] : nullptr;
}

const GfxVertexElement* GetVertexDeclElements(int format)
{
    return format >= 0 && format < kImmediateVertexFormatCount ? kFormats[format] : nullptr;
}

const char* GetDeclUsageName(int usage)
{
    return usage >= 0 && usage < static_cast<int>(std::size(kUsageNames)) ? kUsageNames[usage] : "UNRECOGNIZED";
}

const char* GetDeclTypeName(int type)
{
    return type >= 0 && type < static_cast<int>(std::size(kTypeNames)) ? kTypeNames[type] : "UNUSED";
}

int GetDeclTypeSize(int type)
{
    return type >= 0 && type < static_cast<int>(std::size(kTypeSizes)) ? kTypeSizes[type] : 0;
}

int CountVertexElements(const GfxVertexElement* elements, int limit)
{
    // The limit is tested before an element is read. Format 0, with two elements and the marker,
    // gives 3.
    for (int i = 0; i < limit; ++i)
        if (elements[i].stream == kEndStream)
            return i + 1;
    return -1;
}

int FindVertexElementOffset(const GfxVertexElement* elements, int usage, int usageIndex)
{
    for (const GfxVertexElement* e = elements; e->stream != kEndStream; ++e)
        if (e->usage == usage && e->usageIndex == usageIndex)
            return e->offset;
    return -1;
}

void* GetVertexElement(const GfxVertexElement* elements, int usage, int usageIndex, void* vertex)
{
    const int offset = FindVertexElementOffset(elements, usage, usageIndex);
    // Offset 0 is a valid answer, so absence is tested as a negative offset.
    return offset < 0 || !vertex ? nullptr : static_cast<uint8_t*>(vertex) + offset;
}

int RemoveVertexElement(GfxVertexElement* elements, int index)
{
    // The elements before the index are searched for the marker first, so elements[index] is read
    // only when it lies inside the list.
    for (int i = 0; i < index; ++i)
        if (elements[i].stream == kEndStream)
            return 0;
    if (elements[index].stream == kEndStream)
        return 0;
    const int size = GetDeclTypeSize(elements[index].type);
    int i = index;
    // The marker moves down too, keeps its offset and ends the loop. Removing element 1, the
    // 12-byte normal, from a copy of format 1 moves the colour from offset 24 to 12 and returns
    // 12.
    do {
        elements[i] = elements[i + 1];
        if (elements[i].stream != kEndStream)
            elements[i].offset = static_cast<uint16_t>(elements[i].offset - size);
    } while (elements[i++].stream != kEndStream);
    return size;
}
