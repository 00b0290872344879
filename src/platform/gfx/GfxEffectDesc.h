#pragma once
// The contents of one effect file, as its text and binary forms both hold it: the structure
// types its parameters use, the parameters (name, type, optional array size, semantic, default
// values, annotations), and the techniques by name with their passes. A pass has the render
// states it sets and, per backend, the source of each program stage ("glsl330" "vertex",
// "glsl330" "fragment"). Every scalar of a value is one 32-bit word (bool and int as int32,
// floats as IEEE single), so a value's bytes are its words in order.
//
// GfxEffectText.h reads the text form, GfxEffectBinary.h the binary form; a device makes a
// GfxEffect (GfxEffect.h) from a description.

#include <cstdint>
#include <string>
#include <vector>

enum class GfxEffectType : uint8_t {
    Bool = 0,
    Int = 1,
    Float = 2,
    Float2 = 3,
    Float3 = 4,
    Float4 = 5,
    Float4x4 = 6,
    Texture = 7,
    TextureCube = 8,
    Struct = 9,
};
constexpr int kGfxEffectTypeCount = 10;

// The words one value of the type takes; 0 for textures and structures (a structure's are its
// members').
uint32_t GfxEffectTypeWords(GfxEffectType type);
// The type's name in the text form ("float4x4"), or null.
const char* GfxEffectTypeName(GfxEffectType type);
bool GfxEffectTypeIsTexture(GfxEffectType type);
bool GfxEffectTypeIsInteger(GfxEffectType type);  // bool and int

struct GfxEffectAnnotation {
    std::string name;
    std::string value;     // the text of a string, or the number as written
    bool isString = false;
    bool operator==(const GfxEffectAnnotation&) const = default;
};

// A member of a structure type: a plain value or an array of them.
struct GfxEffectMember {
    std::string name;
    GfxEffectType type = GfxEffectType::Float;
    uint32_t arraySize = 0;  // 0: not an array
    bool operator==(const GfxEffectMember&) const = default;
};

struct GfxEffectStruct {
    std::string name;
    std::vector<GfxEffectMember> members;
    bool operator==(const GfxEffectStruct&) const = default;
};

struct GfxEffectParameterDesc {
    std::string name;
    GfxEffectType type = GfxEffectType::Float;
    int32_t structIndex = -1;  // for Struct: the index into the structure types
    uint32_t arraySize = 0;    // 0: not an array
    std::string semantic;      // empty without one
    // Empty without a default; otherwise exactly the words of the whole value.
    std::vector<uint32_t> defaults;
    std::vector<GfxEffectAnnotation> annotations;
    bool operator==(const GfxEffectParameterDesc&) const = default;
};

struct GfxEffectState {
    uint32_t state = 0;  // a GfxRenderState number
    uint32_t value = 0;
    bool operator==(const GfxEffectState&) const = default;
};

struct GfxEffectProgram {
    std::string backend;  // "glsl330"
    std::string stage;    // "vertex", "fragment"
    std::string source;
    bool operator==(const GfxEffectProgram&) const = default;
};

struct GfxEffectPass {
    std::string name;
    std::vector<GfxEffectState> states;
    std::vector<GfxEffectProgram> programs;
    std::vector<GfxEffectAnnotation> annotations;
    bool operator==(const GfxEffectPass&) const = default;
};

struct GfxEffectTechnique {
    std::string name;
    std::vector<GfxEffectPass> passes;
    std::vector<GfxEffectAnnotation> annotations;
    bool operator==(const GfxEffectTechnique&) const = default;
};

struct GfxEffectDesc {
    std::string name;
    std::vector<GfxEffectStruct> structs;
    std::vector<GfxEffectParameterDesc> parameters;
    std::vector<GfxEffectTechnique> techniques;
    bool operator==(const GfxEffectDesc&) const = default;
};

// The words of one value of a parameter (all elements of an array, all members of a
// structure); 0 when the structure index is out of range.
uint32_t GfxEffectValueWords(const GfxEffectDesc& desc, const GfxEffectParameterDesc& parameter);

// Where a description failed to load. Line and column count from 1; 0 for the binary form.
struct GfxEffectError {
    uint32_t line = 0;
    uint32_t column = 0;
    std::string message;
    // "line(column): message", or the message alone without a position.
    std::string Format() const;
};

// Render-state names of the text form ("ZWriteEnable") and value names ("InvSrcAlpha").
// False for a name the table does not hold.
bool GfxFindRenderStateByName(const std::string& name, uint32_t& state);
bool GfxFindStateValueByName(const std::string& name, uint32_t& value);
const char* GfxRenderStateName(uint32_t state);
