/*
 * Maps effect value types, render states and state values between their names and numbers, and
 * works out how many 32-bit words a parameter's value fills. The lookups are plain scans or index
 * reads over constant tables, so no state is kept between calls and no order of calls is needed.
 * Value sizes build on the per-type table: an array or a structure is a sum or multiple of its
 * entries.
 */
#include "platform/gfx/GfxEffectDesc.h"

#include "platform/gfx/GfxTypes.h"

#include <cstring>
#include <strings.h>

namespace {

struct NamedValue {
    const char* name;
    uint32_t value;
};

// Serves both directions, name to number and number to name, so a state added here can be parsed
// and written at once.
const NamedValue kRenderStates[] = {
    {"ZEnable", GFX_RS_ZENABLE},
    {"FillMode", GFX_RS_FILLMODE},
    {"ShadeMode", GFX_RS_SHADEMODE},
    {"ZWriteEnable", GFX_RS_ZWRITEENABLE},
    {"AlphaTestEnable", GFX_RS_ALPHATESTENABLE},
    {"SrcBlend", GFX_RS_SRCBLEND},
    {"DestBlend", GFX_RS_DESTBLEND},
    {"CullMode", GFX_RS_CULLMODE},
    {"ZFunc", GFX_RS_ZFUNC},
    {"AlphaRef", GFX_RS_ALPHAREF},
    {"AlphaFunc", GFX_RS_ALPHAFUNC},
    {"AlphaBlendEnable", GFX_RS_ALPHABLENDENABLE},
    {"FogEnable", GFX_RS_FOGENABLE},
    {"SpecularEnable", GFX_RS_SPECULARENABLE},
    {"StencilEnable", GFX_RS_STENCILENABLE},
    {"StencilFunc", GFX_RS_STENCILFUNC},
    {"StencilRef", GFX_RS_STENCILREF},
    {"StencilMask", GFX_RS_STENCILMASK},
    {"StencilWriteMask", GFX_RS_STENCILWRITEMASK},
    {"ColorWriteEnable", GFX_RS_COLORWRITEENABLE},
    {"BlendOp", GFX_RS_BLENDOP},
    {"DepthBias", GFX_RS_DEPTHBIAS},
    {"Lighting", GFX_RS_LIGHTING},
    {"ScissorTestEnable", GFX_RS_SCISSORTESTENABLE},
};

// One list serves every state: a name gives the same number whichever state it is assigned to, and
// the lookup does not see the state.
const NamedValue kStateValues[] = {
    {"false", 0}, {"true", 1},
    {"Zero", GFX_BLEND_ZERO}, {"One", GFX_BLEND_ONE}, {"SrcColor", GFX_BLEND_SRCCOLOR},
    {"InvSrcColor", GFX_BLEND_INVSRCCOLOR}, {"SrcAlpha", GFX_BLEND_SRCALPHA},
    {"InvSrcAlpha", GFX_BLEND_INVSRCALPHA},
    {"Never", GFX_CMP_NEVER}, {"Less", GFX_CMP_LESS}, {"Equal", GFX_CMP_EQUAL},
    {"LessEqual", GFX_CMP_LESSEQUAL}, {"Greater", GFX_CMP_GREATER}, {"GreaterEqual", 7},
    {"Always", GFX_CMP_ALWAYS},
    {"None", GFX_CULL_NONE}, {"CW", GFX_CULL_CW}, {"CCW", GFX_CULL_CCW},
    {"Gouraud", GFX_SHADE_GOURAUD},
    {"Add", 1}, {"Subtract", 2}, {"RevSubtract", 3},
};

// Indexed by the number of GfxEffectType, as is kTypeWords below, so the order of both must follow
// the enumeration.
const char* const kTypeNames[kGfxEffectTypeCount] = {"bool", "int", "float", "float2", "float3", "float4",
    "float4x4", "texture", "texturecube", "struct"};
const uint32_t kTypeWords[kGfxEffectTypeCount] = {1, 1, 1, 2, 3, 4, 16, 0, 0, 0};

} // namespace

uint32_t GfxEffectTypeWords(GfxEffectType type)
{
    // The bound check matters for a number cast to the enumeration that names no type: it gives 0
    // words instead of a read past the table.
    const auto index = static_cast<size_t>(type);
    return index < kGfxEffectTypeCount ? kTypeWords[index] : 0;
}

const char* GfxEffectTypeName(GfxEffectType type)
{
    const auto index = static_cast<size_t>(type);
    return index < kGfxEffectTypeCount ? kTypeNames[index] : nullptr;
}

bool GfxEffectTypeIsTexture(GfxEffectType type)
{
    return type == GfxEffectType::Texture || type == GfxEffectType::TextureCube;
}

bool GfxEffectTypeIsInteger(GfxEffectType type) { return type == GfxEffectType::Bool || type == GfxEffectType::Int; }

uint32_t GfxEffectValueWords(const GfxEffectDesc& desc, const GfxEffectParameterDesc& parameter)
{
    // Starts at 0 for a structure, whose members are then added. A structure of a float3 and a
    // float[4] has 3 + 1 * 4 = 7 words, and an array of two of them has 14.
    uint32_t element = GfxEffectTypeWords(parameter.type);
    if (parameter.type == GfxEffectType::Struct) {
        // The sign is tested before the cast, since -1, the index of a parameter without a
        // structure, would turn into a huge number.
        if (parameter.structIndex < 0 || static_cast<size_t>(parameter.structIndex) >= desc.structs.size())
            return 0;
        for (const GfxEffectMember& member : desc.structs[parameter.structIndex].members)
            element += GfxEffectTypeWords(member.type) * (member.arraySize ? member.arraySize : 1);
    }
    return element * (parameter.arraySize ? parameter.arraySize : 1);
}

std::string GfxEffectError::Format() const
{
    if (line == 0)
        return message;
    return std::to_string(line) + "(" + std::to_string(column) + "): " + message;
}

bool GfxFindRenderStateByName(const std::string& name, uint32_t& state)
{
    // Case does not matter, so "zenable" finds ZEnable. On failure the output is left as it was.
    for (const NamedValue& entry : kRenderStates)
        if (strcasecmp(entry.name, name.c_str()) == 0) {
            state = entry.value;
            return true;
        }
    return false;
}

bool GfxFindStateValueByName(const std::string& name, uint32_t& value)
{
    for (const NamedValue& entry : kStateValues)
        if (strcasecmp(entry.name, name.c_str()) == 0) {
            value = entry.value;
            return true;
        }
    return false;
}

const char* GfxRenderStateName(uint32_t state)
{
    // Gives the table's own spelling, whatever case the text form used.
    for (const NamedValue& entry : kRenderStates)
        if (entry.value == state)
            return entry.name;
    return nullptr;
}
