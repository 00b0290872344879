/*
 * Takes one effect source through the text and binary forms of GfxEffectDesc and checks that
 * nothing is lost or wrongly let in. ParseOk turns kEffect into a description; tests then look at
 * its fields, write it out as text or bytes and compare what reads back, or damage a copy and
 * expect the binary reader to refuse it. A table of short faulty texts covers the positions and
 * wording of syntax errors. The tests share no changing state, so they run in any order.
 */
#include "platform/gfx/GfxEffectBinary.h"
#include "platform/gfx/GfxEffectText.h"
#include "platform/gfx/GfxTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The tests below index into what this text declares, so a parameter, state or technique added in
// the middle shifts their indices; new ones belong at the end of their group, with the counts
// raised. The text must not contain a closing parenthesis directly followed by a double quote, as
// that would end the raw string. The vertex program closes with an indented GLSL mark and the
// fragment program with an END at the line start, which covers both placements.
const char* const kEffect = R"(effect Sample;
// a comment
struct Light {
    float3 vPos;
    float4 vDiffuse;
    float weights[2];
};

float4x4 mWorldViewProj : WORLDVIEWPROJECTION;
int iVs : VSTECHNIQUE = 3;
bool bFog : FOG_ENABLE = true;
float3 vDiffuse : MATERIALDIFFUSE = {1, 0.5, -2.25} < string UIName = "Diffuse"; float UIMax = 4; >;
Light lights[2];
texture tDiffuse : TEXTUREDIFFUSE;
/* block
   comment */
float2 vScale = {{1, 2}};

technique Basic < string Group = "lit"; > {
    pass P0 {
        ZEnable = true;
        SrcBlend = InvSrcAlpha;
        alphablendenable = 1;
        program glsl330 vertex <<GLSL
#version 330 core
void main() { gl_Position = vec4(0.0); }
        GLSL
        program glsl330 fragment <<END
out vec4 colour; // << not a token here }
void main() { colour = vec4(1.0); }
END
    }
    pass P1 { ZWriteEnable = false; }
}
technique Black { pass P0 { } }
)";

// Defaults are stored as 32-bit words whatever the parameter's type. Copying the bytes reads a
// word as a float without breaking the aliasing rules: 0x3F000000 gives 0.5.
float WordFloat(uint32_t word)
{
    float f;
    std::memcpy(&f, &word, 4);
    return f;
}

// EXPECT is used because ASSERT can't be used in a function that returns a value. After a failed
// parse the caller therefore goes on with whatever the description holds, and the formatted error
// in the log is the one to look at first.
GfxEffectDesc ParseOk(const std::string& text)
{
    GfxEffectDesc desc;
    GfxEffectError error;
    EXPECT_TRUE(GfxParseEffectText(text.data(), text.size(), desc, error)) << error.Format();
    return desc;
}

TEST(GfxEffectText, ReadsParametersStructsAndTechniques)
{
    const GfxEffectDesc desc = ParseOk(kEffect);
    EXPECT_EQ(desc.name, "Sample");
    ASSERT_EQ(desc.structs.size(), 1u);
    ASSERT_EQ(desc.structs[0].members.size(), 3u);
    EXPECT_EQ(desc.structs[0].members[2].name, "weights");
    EXPECT_EQ(desc.structs[0].members[2].arraySize, 2u);

    // Light is a structure and is counted in desc.structs, which leaves seven parameters, in the
    // order of their declaration.
    ASSERT_EQ(desc.parameters.size(), 7u);
    EXPECT_EQ(desc.parameters[0].type, GfxEffectType::Float4x4);
    EXPECT_EQ(desc.parameters[0].semantic, "WORLDVIEWPROJECTION");
    EXPECT_TRUE(desc.parameters[0].defaults.empty());
    // An integer default is its own word and true is stored as 1, so neither goes through
    // WordFloat.
    EXPECT_EQ(desc.parameters[1].defaults, (std::vector<uint32_t>{3}));
    EXPECT_EQ(desc.parameters[2].defaults, (std::vector<uint32_t>{1}));
    const GfxEffectParameterDesc& diffuse = desc.parameters[3];
    ASSERT_EQ(diffuse.defaults.size(), 3u);
    // 0.5 and -2.25 have exact binary forms, which is why plain equality holds here; a value such
    // as 0.1 would need a float literal on both sides.
    EXPECT_EQ(WordFloat(diffuse.defaults[1]), 0.5f);
    EXPECT_EQ(WordFloat(diffuse.defaults[2]), -2.25f);
    ASSERT_EQ(diffuse.annotations.size(), 2u);
    EXPECT_EQ(diffuse.annotations[0].value, "Diffuse");
    EXPECT_TRUE(diffuse.annotations[0].isString);
    // An annotation keeps its value as text even for a number, so UIMax = 4 is compared with a
    // string, and isString marks the quoted kind.
    EXPECT_EQ(diffuse.annotations[1].value, "4");
    EXPECT_EQ(desc.parameters[4].type, GfxEffectType::Struct);
    EXPECT_EQ(desc.parameters[4].arraySize, 2u);
    // Light takes 3 words for vPos, 4 for vDiffuse and 2 for weights[2]; two array elements make
    // 18.
    EXPECT_EQ(GfxEffectValueWords(desc, desc.parameters[4]), 2u * (3 + 4 + 2));
    EXPECT_EQ(desc.parameters[5].type, GfxEffectType::Texture);

    ASSERT_EQ(desc.techniques.size(), 2u);
    const GfxEffectTechnique& basic = desc.techniques[0];
    EXPECT_EQ(basic.annotations.size(), 1u);
    ASSERT_EQ(basic.passes.size(), 2u);
    // States keep their source order, and alphablendenable in lower case must find the same state
    // as the mixed-case spelling.
    EXPECT_EQ(basic.passes[0].states, (std::vector<GfxEffectState>{{GFX_RS_ZENABLE, 1},
                                                                    {GFX_RS_SRCBLEND, GFX_BLEND_INVSRCALPHA},
                                                                    {GFX_RS_ALPHABLENDENABLE, 1}}));
    ASSERT_EQ(basic.passes[0].programs.size(), 2u);
    EXPECT_EQ(basic.passes[0].programs[0].stage, "vertex");
    // The source starts on the line after the opening mark and stops before the line with the
    // closing mark, with its last line break kept.
    EXPECT_EQ(basic.passes[0].programs[0].source,
              "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n");
    // Inside a program body the comment sign, the << and the brace are plain text; reading them as
    // effect tokens would cut the program short.
    EXPECT_NE(basic.passes[0].programs[1].source.find("<< not a token here }"), std::string::npos);
    EXPECT_EQ(desc.techniques[1].passes.size(), 1u);
}

TEST(GfxEffectText, WrittenTextReadsBackTheSame)
{
    const GfxEffectDesc desc = ParseOk(kEffect);
    const std::string text = GfxWriteEffectText(desc);
    // Descriptions are compared, not texts, so the writer may choose its own layout as long as the
    // parser gets the same fields from it.
    EXPECT_EQ(ParseOk(text), desc) << text;
}

TEST(GfxEffectText, SyntaxErrorsGiveLineAndColumn)
{
    // Lines and columns count from 1. The words are a part of the message, so the rest of the
    // message can be reworded without touching the table.
    struct Case {
        const char* text;
        uint32_t line;
        uint32_t column;
        const char* words;
    };
    const Case cases[] = {
        {"effect A;\nfloat x = 1\n", 3, 1, "expected ';'"},
        {"effect A;\nfloat5 x;\n", 2, 1, "unknown type 'float5'"},
        {"effect A;\nfloat3 x = {1, 2};\n", 2, 10, "takes 3"},
        {"effect A;\nint x = 1.5;\n", 2, 9, "expected an integer"},
        {"effect A;\n technique T { pass P { Foo = 1; } }\n", 2, 25, "unknown render state 'Foo'"},
        {"effect A;\ntechnique T { pass P { ZEnable = maybe; } }\n", 2, 34, "unknown state value"},
        {"effect A;\nfloat x;\nfloat x;\n", 3, 7, "declared twice"},
        {"effect A;\ntechnique T { pass P {\nprogram glsl330 vertex <<X\nvoid main(){}\n", 4, 1, "not ended"},
        {"effect A;\n/* open", 2, 1, "unterminated comment"},
        {"effect A;\nfloat a[0];\n", 2, 9, "array size"},
        {"effect A;\nstruct S { texture t; };\n", 2, 12, "structure member"},
        {"effect A;\nfloat x : 5;\n", 2, 11, "expected a semantic"},
        {"", 1, 1, "expected 'effect'"},
        {"effect A;\nfloat x = $;\n", 2, 11, "unexpected character '$'"},
    };
    for (const Case& c : cases) {
        GfxEffectDesc desc;
        GfxEffectError error;
        EXPECT_FALSE(GfxParseEffectText(c.text, std::strlen(c.text), desc, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.Format();
        EXPECT_EQ(error.column, c.column) << c.text << " -> " << error.Format();
        EXPECT_NE(error.message.find(c.words), std::string::npos) << c.text << " -> " << error.Format();
    }
}

TEST(GfxEffectText, ErrorFormatNamesThePosition)
{
    GfxEffectError error{4, 7, "expected ';'"};
    EXPECT_EQ(error.Format(), "4(7): expected ';'");
    EXPECT_EQ((GfxEffectError{0, 0, "damaged"}.Format()), "damaged");
}

TEST(GfxEffectBinary, RoundTripKeepsEveryField)
{
    const GfxEffectDesc desc = ParseOk(kEffect);
    const std::vector<uint8_t> bytes = GfxWriteEffectBinary(desc);
    ASSERT_TRUE(GfxIsEffectBinary(bytes.data(), bytes.size()));
    GfxEffectDesc back;
    GfxEffectError error;
    ASSERT_TRUE(GfxReadEffect(bytes.data(), bytes.size(), back, error)) << error.Format();
    EXPECT_EQ(back, desc);
}

TEST(GfxEffectBinary, EveryTruncationFailsCleanly)
{
    const std::vector<uint8_t> bytes = GfxWriteEffectBinary(ParseOk(kEffect));
    // Starts at an empty input and stops one byte short of the whole, so a cut inside any field
    // must be noticed and must leave a message.
    for (size_t size = 0; size < bytes.size(); ++size) {
        GfxEffectDesc back;
        GfxEffectError error;
        EXPECT_FALSE(GfxReadEffectBinary(bytes.data(), size, back, error)) << size;
        EXPECT_FALSE(error.message.empty());
    }
}

TEST(GfxEffectBinary, RefusesWhatTheTextFormRefuses)
{
    GfxEffectDesc desc = ParseOk(kEffect);
    GfxEffectError error;
    struct Damage {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*apply)(GfxEffectDesc&);
    };
    // One broken rule per row: index 7 where there is a single structure, a float3 left with two
    // default words, a state number outside the known ones, a texture as a structure member, two
    // parameters with one name, and a stage the reader doesn't know. The writer is expected to
    // write them all out; the refusal has to come from the reader.
    const Damage damages[] = {
        {"struct index", [](GfxEffectDesc& d) { d.parameters[4].structIndex = 7; }},
        {"default size", [](GfxEffectDesc& d) { d.parameters[3].defaults.pop_back(); }},
        {"render state", [](GfxEffectDesc& d) { d.techniques[0].passes[0].states[0].state = 9999; }},
        {"type", [](GfxEffectDesc& d) { d.structs[0].members[0].type = GfxEffectType::Texture; }},
        {"twice", [](GfxEffectDesc& d) { d.parameters[1].name = d.parameters[0].name; }},
        {"stage", [](GfxEffectDesc& d) { d.techniques[0].passes[0].programs[0].stage = "geometry"; }},
    };
    for (const Damage& damage : damages) {
        // A new copy for each row keeps the damages from adding up, so that a refusal belongs to
        // the row it is reported for.
        GfxEffectDesc broken = desc;
        damage.apply(broken);
        const std::vector<uint8_t> bytes = GfxWriteEffectBinary(broken);
        GfxEffectDesc back;
        EXPECT_FALSE(GfxReadEffectBinary(bytes.data(), bytes.size(), back, error)) << damage.what;
    }
    std::vector<uint8_t> bytes = GfxWriteEffectBinary(desc);
    bytes[4] = 2;  // version
    GfxEffectDesc back;
    EXPECT_FALSE(GfxReadEffectBinary(bytes.data(), bytes.size(), back, error));
    EXPECT_NE(error.message.find("version 2"), std::string::npos);
    bytes = GfxWriteEffectBinary(desc);
    // One byte after a complete effect is an error too: the reader has to account for the full
    // size it is given.
    bytes.push_back(0);
    EXPECT_FALSE(GfxReadEffectBinary(bytes.data(), bytes.size(), back, error));
}

} // namespace
