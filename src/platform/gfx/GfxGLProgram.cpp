/*
 * Compiles and links a vertex and a fragment body into one GL program with fixed attribute slots,
 * a common vertex prologue and one colour output. Build stores the program only once linking has
 * succeeded. After that the setters write uniforms into whatever program is current, so this one
 * must be made current first. GfxGLAttributeSlot and the name table describe one slot layout from
 * two sides, declaration and shader, and have to change together.
 */
#include "platform/gfx/GfxGLProgram.h"

#include "platform/gfx/GfxTypes.h"

#include <cstring>
#include <vector>

namespace {

struct SlotName {
    int slot;
    const char* name;
};

// The names built-in programs give their inputs; effect stages may use them too.
const SlotName kSlotNames[] = {
    {0, "gfx_Position"},   {1, "gfx_BlendWeight"}, {2, "gfx_BlendIndices"}, {3, "gfx_Normal"},
    {4, "gfx_Colour0"},    {5, "gfx_Colour1"},     {6, "gfx_TexCoord0"},    {7, "gfx_TexCoord1"},
    {8, "gfx_TexCoord2"},  {9, "gfx_TexCoord3"},   {10, "gfx_TexCoord4"},   {11, "gfx_TexCoord5"},
    {12, "gfx_TexCoord6"}, {13, "gfx_TexCoord7"},  {14, "gfx_Tangent"},     {15, "gfx_Binormal"},
};

// GLSL accepts only comments and white space ahead of #version, so Build puts this before the
// prologue, and the bodies must not carry a version line of their own.
const char* const kVersion = "#version 330 core\n";

// On success the caller owns the shader in 'out'. On failure it is already deleted, 'out' is 0 and
// 'error' holds the stage and the log.
bool Compile(GLenum stage, const std::string& source, GLuint& out, std::string& error)
{
    out = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(out, 1, &text, nullptr);
    glCompileShader(out);
    GLint ok = GL_FALSE;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok)
        return true;
    GLint length = 0;
    glGetShaderiv(out, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so log.data() is a valid empty string even when the driver reports
    // no log.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(out, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + log.data();
    glDeleteShader(out);
    out = 0;
    return false;
}

} // namespace

int GfxGLAttributeSlot(uint8_t usage, uint8_t usageIndex)
{
    switch (usage) {
    case GFX_DECLUSAGE_POSITION:
    case GFX_DECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
    case GFX_DECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 1 : -1;
    case GFX_DECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 2 : -1;
    case GFX_DECLUSAGE_NORMAL: return usageIndex == 0 ? 3 : -1;
    case GFX_DECLUSAGE_COLOR: return usageIndex < 2 ? 4 + usageIndex : -1;
    // Sets 0..7 take slots 6..13: set 3 lands in slot 9, which Build binds to gfx_TexCoord3, while
    // set 8 gives -1.
    case GFX_DECLUSAGE_TEXCOORD: return usageIndex < 8 ? 6 + usageIndex : -1;
    case GFX_DECLUSAGE_TANGENT: return usageIndex == 0 ? 14 : -1;
    case GFX_DECLUSAGE_BINORMAL: return usageIndex == 0 ? 15 : -1;
    default: return -1;
    }
}

// x, y: half a pixel of the viewport in clip units (the engine's pixel centres sit on integer
// coordinates, GL's half a pixel further); the y flip stores row 0 at the top of every target;
// z, w: scale and offset from depth 0..1 to the driver's clip depth (1, 0 with clip control).
const char* const kGfxGLVertexPrologue =
    "uniform vec4 gfx_ClipFix;\n"
    "vec4 gfx_FromEngineClip(vec4 p)\n"
    "{\n"
    "    return vec4(p.x + gfx_ClipFix.x * p.w, -p.y + gfx_ClipFix.y * p.w,\n"
    "                p.z * gfx_ClipFix.z + p.w * gfx_ClipFix.w, p.w);\n"
    "}\n"
    "vec4 gfx_Mul(vec4 v, mat4 m) { return m * v; }\n";

GfxGLProgram::~GfxGLProgram()
{
    if (m_program)
        glDeleteProgram(m_program);
}

bool GfxGLProgram::Build(const std::string& vertexBody, const std::string& fragmentBody, std::string& error)
{
    GLuint vertex = 0, fragment = 0;
    if (!Compile(GL_VERTEX_SHADER, kVersion + std::string(kGfxGLVertexPrologue) + vertexBody, vertex, error))
        return false;
    if (!Compile(GL_FRAGMENT_SHADER, kVersion + fragmentBody, fragment, error)) {
        glDeleteShader(vertex);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Bindings take effect at the next link, so the inputs and gfx_Colour are bound before
    // glLinkProgram. Names the shader does not use are ignored.
    for (const SlotName& slot : kSlotNames)
        glBindAttribLocation(program, static_cast<GLuint>(slot.slot), slot.name);
    glBindFragDataLocation(program, 0, "gfx_Colour");
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them when the program is deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(program);
        return false;
    }
    m_program = program;
    m_clipFix = glGetUniformLocation(program, "gfx_ClipFix");
    return true;
}

// For example, a translation x stored in rows[12] becomes column 3, row 0 for GL, so m * v adds x
// * v.w to the result's x, just as v times m does in the engine.
bool GfxGLProgram::SetMatrix(const char* name, const float rows[16]) const
{
    const GLint location = Uniform(name);
    if (location < 0)
        return false;
    // Rows uploaded as columns: the transpose, which turns GLSL's m * v into the engine's v * m.
    glUniformMatrix4fv(location, 1, GL_FALSE, rows);
    return true;
}

void GfxGLProgram::SetClipFix(const float value[4])
{
    // m_clipFixSet lets the first call through even when the value equals the zeros m_clipFixValue
    // starts with. A location of -1 means the linked program has no active gfx_ClipFix.
    if (m_clipFix < 0 || (m_clipFixSet && std::memcmp(value, m_clipFixValue, sizeof(m_clipFixValue)) == 0))
        return;
    std::memcpy(m_clipFixValue, value, sizeof(m_clipFixValue));
    m_clipFixSet = true;
    glUniform4fv(m_clipFix, 1, value);
}
