/*
 * Expands packed vertex format bits into a list of vertex elements, sizes declaration types, and
 * copies declarations that end in a marker. Element offsets are running sums from the size table,
 * so a type missing there would count as 0 bytes and the next element would overlap it. The
 * expansion works in a local list, so a refused format leaves both outputs untouched.
 */
#include "platform/gfx/GfxVertexFormat.h"

bool GfxElementsFromFvf(uint32_t fvf, std::vector<GfxVertexElement>& out, uint32_t& stride)
{
    std::vector<GfxVertexElement> elements;
    uint16_t offset = 0;
    const auto add = [&](uint8_t type, uint8_t usage, uint8_t usageIndex) {
        elements.push_back({0, offset, type, 0, usage, usageIndex});
        offset = static_cast<uint16_t>(offset + GfxDeclTypeBytes(type));
    };
    switch (fvf & GFX_FVF_POSITION_MASK) {
    case GFX_FVF_XYZ: add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0); break;
    case GFX_FVF_XYZW: add(GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_POSITION, 0); break;
    case GFX_FVF_XYZRHW: add(GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_POSITIONT, 0); break;
    default: return false;
    }
    if (fvf & GFX_FVF_NORMAL)
        add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0);
    if (fvf & GFX_FVF_PSIZE)
        add(GFX_DECLTYPE_FLOAT1, GFX_DECLUSAGE_PSIZE, 0);
    if (fvf & GFX_FVF_DIFFUSE)
        add(GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR, 0);
    if (fvf & GFX_FVF_SPECULAR)
        add(GFX_DECLTYPE_D3DCOLOR, GFX_DECLUSAGE_COLOR, 1);
    const uint32_t sets = (fvf & GFX_FVF_TEXCOUNT_MASK) >> GFX_FVF_TEXCOUNT_SHIFT;
    // Eight sets use up bits 16 to 31; a ninth would need a shift by 32.
    if (sets > 8)
        return false;
    // Indexed by a set's two-bit code, which does not follow size: code 0 is two floats, code 3 is
    // one.
    static const uint8_t kSizes[4] = {GFX_DECLTYPE_FLOAT2, GFX_DECLTYPE_FLOAT3, GFX_DECLTYPE_FLOAT4,
                                      GFX_DECLTYPE_FLOAT1};
    for (uint32_t set = 0; set < sets; ++set)
        add(kSizes[(fvf >> (set * 2 + 16)) & 3], GFX_DECLUSAGE_TEXCOORD, static_cast<uint8_t>(set));
    elements.push_back(kGfxDeclEnd);
    out.insert(out.end(), elements.begin(), elements.end());
    // Example: XYZ, normal, diffuse and one two-float set start at 0, 12, 24 and 28, so the stride
    // is 36.
    stride = offset;
    return true;
}

uint32_t GfxDeclTypeBytes(uint8_t type)
{
    switch (type) {
    case GFX_DECLTYPE_FLOAT1: return 4;
    case GFX_DECLTYPE_FLOAT2: return 8;
    case GFX_DECLTYPE_FLOAT3: return 12;
    case GFX_DECLTYPE_FLOAT4: return 16;
    case GFX_DECLTYPE_D3DCOLOR:
    case GFX_DECLTYPE_UBYTE4:
    case GFX_DECLTYPE_SHORT2:
    case GFX_DECLTYPE_UBYTE4N:
    case GFX_DECLTYPE_FLOAT16_2: return 4;
    case GFX_DECLTYPE_SHORT4:
    case GFX_DECLTYPE_FLOAT16_4: return 8;
    default: return 0;
    }
}

bool GfxCopyDeclaration(const GfxVertexElement* elements, std::vector<GfxVertexElement>& out)
{
    out.clear();
    // Index 64 is the 65th and last element read; a null pointer skips the loop and fails with an
    // empty list.
    for (int i = 0; elements && i <= 64; ++i) {
        out.push_back(elements[i]);
        if (elements[i].stream == 0xFF)
            return true;
    }
    out.clear();
    return false;
}
