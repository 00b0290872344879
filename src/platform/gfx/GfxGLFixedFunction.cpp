/*
 * Writes GLSL vertex and fragment shaders that reproduce fixed-function texture stages from a
 * GfxGLFixedKey. The vertex shader passes two colours and eight texture coordinates through; the
 * fragment shader starts with the diffuse colour in 'current' and lets each stage combine its
 * arguments into a new 'current', followed by an optional alpha test. Argument and Operation
 * return pieces of GLSL text, which rely on the variable names that the fragment source declares.
 * The hash lets the key index a table of finished shaders. Both sources come without a #version
 * line, so the caller has to put one in front.
 */
#include "platform/gfx/GfxGLFixedFunction.h"

#include "platform/gfx/GfxTypes.h"

#include <functional>
#include <string_view>

namespace {

// An argument's low four bits choose the source, and the two flags above them modify it. With 0x32
// in stage 1, 2 selects tex1, 0x20 makes it vec4((tex1).a), and 0x10 turns that into (vec4(1.0) -
// vec4((tex1).a)).
constexpr uint32_t kArgSelectMask = 0x0F;
constexpr uint32_t kArgComplement = 0x10;
constexpr uint32_t kArgAlphaReplicate = 0x20;

std::string Index(int i) { return std::to_string(i); }

// One argument as a vec4 expression.
std::string Argument(uint32_t arg, int stage)
{
    std::string value;
    switch (arg & kArgSelectMask) {
    case 0: value = "diffuse"; break;
    case 1: value = "current"; break;
    case 2: value = "tex" + Index(stage); break;
    case 3: value = "gfx_TextureFactor"; break;
    case 4: value = "specular"; break;
    case 6: value = "gfx_StageConstant[" + Index(stage) + "]"; break;
    default: value = "vec4(0.0)"; break;
    }
    // Replication comes before the complement, so that with both flags set the result is one minus
    // the alpha in all channels.
    if (arg & kArgAlphaReplicate)
        value = "vec4((" + value + ").a)";
    if (arg & kArgComplement)
        value = "(vec4(1.0) - " + value + ")";
    return value;
}

// One operation on two arguments of type 'swizzle' (".rgb" or ".a").
std::string Operation(uint32_t op, const std::string& a1, const std::string& a2, const char* swizzle, int stage)
{
    // The arguments are bracketed before the swizzle, so it applies to the whole expression. The
    // returned text is not bracketed itself: the caller places it inside clamp(), where operator
    // precedence cannot change it.
    const std::string x = "(" + a1 + ")" + swizzle, y = "(" + a2 + ")" + swizzle;
    switch (op) {
    case GFX_TOP_SELECTARG2: return y;
    case GFX_TOP_MODULATE: return x + " * " + y;
    case GFX_TOP_MODULATE2X: return x + " * " + y + " * 2.0";
    case GFX_TOP_MODULATE4X: return x + " * " + y + " * 4.0";
    case GFX_TOP_ADD: return x + " + " + y;
    case 8: return x + " + " + y + " - 0.5";
    // With 0.75 and 0.5 this gives (0.75 + 0.5 - 0.5) * 2.0 = 1.5, which the caller's clamp brings
    // down to 1.0.
    case 9: return "(" + x + " + " + y + " - 0.5) * 2.0";
    case 10: return x + " - " + y;
    // GLSL multiplies first, so 0.5 and 0.5 give 1.0 - 0.25 = 0.75.
    case 11: return x + " + " + y + " - " + x + " * " + y;
    // mix() returns its first operand at 0, so y goes first: an alpha of 1 gives the first
    // argument and an alpha of 0 the second.
    case 12: return "mix(" + y + ", " + x + ", diffuse.a)";
    case 13: return "mix(" + y + ", " + x + ", tex" + Index(stage) + ".a)";
    case 14: return "mix(" + y + ", " + x + ", gfx_TextureFactor.a)";
    case 16: return "mix(" + y + ", " + x + ", current.a)";
    default: return x;  // SELECTARG1 and anything not supported
    }
}

// Kept out of Operation because it yields one scalar for all four channels, where Operation works
// on colour and alpha separately.
constexpr uint32_t kDotProduct3 = 24;

// Has two special results that the caller must tell apart: null means that no pixel passes, and an
// empty string means that no test is needed.
const char* CompareOperator(uint32_t cmp)
{
    switch (cmp) {
    case GFX_CMP_NEVER: return nullptr;
    case GFX_CMP_LESS: return "<";
    case GFX_CMP_EQUAL: return "==";
    case GFX_CMP_LESSEQUAL: return "<=";
    case GFX_CMP_GREATER: return ">";
    case 6: return "!=";
    case 7: return ">=";
    default: return "";
    }
}

} // namespace

size_t GfxGLFixedKeyHash::operator()(const GfxGLFixedKey& key) const
{
    // Every byte that decides the code, in order.
    std::string_view bytes(reinterpret_cast<const char*>(key.stages), sizeof(key.stages));
    // Covers the whole stages array, including entries past stageCount. Keys that differ only in
    // those unused entries can therefore hash differently, so they should be filled the same way.
    size_t hash = std::hash<std::string_view>()(bytes);
    // The shifts keep small fields apart: a stageCount of 8 gives 16, a positionT of 1 gives 32,
    // and alphaFunc starts at 128.
    return hash ^ (static_cast<size_t>(key.stageCount) << 1) ^ (static_cast<size_t>(key.positionT) << 5) ^
           (static_cast<size_t>(key.alphaFunc) << 7);
}

// The text uses gfx_ClipFix and gfx_FromEngineClip without declaring them, so what is put in front
// of it has to do so.
std::string GfxGLFixedVertexSource(const GfxGLFixedKey& key)
{
    std::string s =
        "in vec4 gfx_Position;\n"
        "in vec4 gfx_Colour0;\n"
        "in vec4 gfx_Colour1;\n"
        "in vec4 gfx_TexCoord0, gfx_TexCoord1, gfx_TexCoord2, gfx_TexCoord3;\n"
        "in vec4 gfx_TexCoord4, gfx_TexCoord5, gfx_TexCoord6, gfx_TexCoord7;\n"
        "uniform vec4 gfx_Viewport;\n"
        "out vec4 v_diffuse;\n"
        "out vec4 v_specular;\n"
        "out vec4 v_tex[8];\n"
        "void main()\n"
        "{\n";
    // The GPU divides gl_Position by w, so x, y and z are multiplied by it beforehand to come out
    // unchanged. An input w of 0.25 gives w = 4; zero or a negative value falls back to 1, which
    // avoids a division by zero. In a viewport 640 wide starting at 0, pixel 0 lands at 0.5 / 640
    // * 2 - 1, about -0.998.
    if (key.positionT) {
        // Screen-space positions: pixels of the target with centres on integers, depth 0..1,
        // and the reciprocal of w, which keeps interpolation perspective-correct.
        s += "    float w = gfx_Position.w > 0.0 ? 1.0 / gfx_Position.w : 1.0;\n"
             "    vec2 ndc = (gfx_Position.xy + 0.5 - gfx_Viewport.xy) / gfx_Viewport.zw * 2.0 - 1.0;\n"
             "    float z = gfx_Position.z * gfx_ClipFix.z + gfx_ClipFix.w;\n"
             "    gl_Position = vec4(ndc * w, z * w, w);\n";
    } else {
        s += "    gl_Position = gfx_FromEngineClip(gfx_Position);\n";
    }
    s += "    v_diffuse = gfx_Colour0;\n"
         "    v_specular = gfx_Colour1;\n"
         "    v_tex[0] = gfx_TexCoord0; v_tex[1] = gfx_TexCoord1; v_tex[2] = gfx_TexCoord2; v_tex[3] = gfx_TexCoord3;\n"
         "    v_tex[4] = gfx_TexCoord4; v_tex[5] = gfx_TexCoord5; v_tex[6] = gfx_TexCoord6; v_tex[7] = gfx_TexCoord7;\n"
         "}\n";
    return s;
}

// With no stages the output is the plain diffuse colour. Specular counts only where a stage
// selects it as an argument.
std::string GfxGLFixedFragmentSource(const GfxGLFixedKey& key)
{
    std::string s =
        "in vec4 v_diffuse;\n"
        "in vec4 v_specular;\n"
        "in vec4 v_tex[8];\n"
        "uniform vec4 gfx_TextureFactor;\n"
        "uniform vec4 gfx_StageConstant[8];\n"
        "uniform float gfx_AlphaRef;\n"
        "out vec4 gfx_Colour;\n";
    // Samplers are declared only for stages with a texture, and numbered by stage, so the numbers
    // may have gaps.
    for (int i = 0; i < key.stageCount; ++i) {
        const uint8_t kind = key.stages[i].textureKind;
        if (kind != GFX_GL_TEXTURE_NONE)
            s += std::string("uniform ") + (kind == GFX_GL_TEXTURE_CUBE ? "samplerCube" : "sampler2D") +
                 " gfx_Sampler" + Index(i) + ";\n";
    }
    s += "void main()\n"
         "{\n"
         "    vec4 diffuse = v_diffuse;\n"
         "    vec4 specular = v_specular;\n"
         "    vec4 current = diffuse;\n";
    for (int i = 0; i < key.stageCount; ++i) {
        const GfxGLFixedStage& stage = key.stages[i];
        // The mask keeps the index inside v_tex[8]: 9 reads v_tex[1].
        const std::string n = Index(i), coords = "v_tex[" + Index(stage.texCoordIndex & 7) + "]";
        if (stage.textureKind == GFX_GL_TEXTURE_2D)
            s += "    vec4 tex" + n + " = texture(gfx_Sampler" + n + ", " + coords + ".xy);\n";
        else if (stage.textureKind == GFX_GL_TEXTURE_CUBE)
            s += "    vec4 tex" + n + " = texture(gfx_Sampler" + n + ", " + coords + ".xyz);\n";
        else
            s += "    vec4 tex" + n + " = vec4(1.0);\n";
        const std::string c1 = Argument(stage.colorArg1, i), c2 = Argument(stage.colorArg2, i);
        const std::string a1 = Argument(stage.alphaArg1, i), a2 = Argument(stage.alphaArg2, i);
        // Each stage gets its own GLSL block, so that d, colour and alpha can be declared again in
        // the next one. The texture value stands outside it under a numbered name.
        s += "    {\n";
        // Subtracting 0.5 and multiplying by 4 maps 0..1 inputs to signed vectors: two arguments
        // of (0.5, 0.5, 1.0) give 0.25 * 4 = 1. The stage's alphaOp is ignored here.
        if (stage.colorOp == kDotProduct3) {
            // The dot product goes to every channel, alpha too.
            s += "        float d = clamp(dot((" + c1 + ").rgb - 0.5, (" + c2 + ").rgb - 0.5) * 4.0, 0.0, 1.0);\n"
                 "        current = vec4(d);\n";
        } else {
            s += "        vec3 colour = clamp(" + Operation(stage.colorOp, c1, c2, ".rgb", i) + ", 0.0, 1.0);\n";
            if (stage.alphaOp == GFX_TOP_DISABLE)
                s += "        float alpha = current.a;\n";
            else
                s += "        float alpha = clamp(" + Operation(stage.alphaOp, a1, a2, ".a", i) + ", 0.0, 1.0);\n";
            // Assigned last, so that both the colour and the alpha expression read the 'current'
            // of the stage before.
            s += "        current = vec4(colour, alpha);\n";
        }
        s += "    }\n";
    }
    // Rounding makes the alpha a whole number, so that == and != can work: 0.5 becomes
    // floor(128.0) = 128. gfx_AlphaRef is therefore on a scale of 0 to 255. The comparison says
    // which pixels to keep, hence the negation before discard.
    if (key.alphaFunc) {
        // The test compares 8-bit values, as the reference is one.
        const char* op = CompareOperator(key.alphaFunc);
        if (!op)
            s += "    discard;\n";
        else if (*op)
            s += std::string("    if (!(floor(current.a * 255.0 + 0.5) ") + op + " gfx_AlphaRef)) discard;\n";
    }
    s += "    gfx_Colour = current;\n"
         "}\n";
    return s;
}
