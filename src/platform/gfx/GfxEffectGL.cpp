/*
 * Runs an effect's passes on OpenGL: it picks the pass's two shader sources, has the device create
 * a program from them, makes it current and copies the parameter values into its uniforms.
 * OnBeginPass sets m_program, Upload reads it for the first copy and for later commits, and
 * OnEndPass clears it. Uniform locations are looked up once per program and kept by value index.
 */
#include "platform/gfx/GfxEffectGL.h"

#include "platform/gfx/GfxDeviceGL.h"
#include "platform/gfx/GfxGLProgram.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr const char* kBackend = "glsl330";

// Null when the pass has no program of that stage for this backend; programs of other backends are
// passed over.
const GfxEffectProgram* FindStage(const GfxEffectPass& pass, const char* stage)
{
    for (const GfxEffectProgram& program : pass.programs)
        if (program.backend == kBackend && program.stage == stage)
            return &program;
    return nullptr;
}

} // namespace

GfxEffectGL::GfxEffectGL(GfxDeviceGL* device, const GfxEffectDesc& desc)
    : GfxEffectCore(device, desc)
    , m_device(device)
{
}

bool GfxEffectGL::IsTechniqueValid(int technique) const
{
    // A vertex stage without a fragment stage, or the reverse, rules out the whole technique. The
    // index must be in range.
    for (const GfxEffectPass& pass : GetDesc().techniques[technique].passes)
        if ((FindStage(pass, "vertex") != nullptr) != (FindStage(pass, "fragment") != nullptr))
            return false;
    return true;
}

void GfxEffectGL::OnBeginPass(int technique, int pass)
{
    const GfxEffectTechnique& t = GetDesc().techniques[technique];
    const GfxEffectPass& p = t.passes[pass];
    const GfxEffectProgram* vertex = FindStage(p, "vertex");
    const GfxEffectProgram* fragment = FindStage(p, "fragment");
    m_program = nullptr;
    bool putOff = false;
    if (vertex && fragment) {
        // Named by its place and its source, so another effect's pass of the same names never
        // answers with a program of other code.
        const size_t hash = std::hash<std::string>{}(vertex->source + '\0' + fragment->source);
        // The hash input has a NUL between the two sources, so moving text from the end of one to
        // the start of the other changes it.
        const std::string name = GetDesc().name + "/" + t.name + "/" + p.name + "/" + std::to_string(hash);
        const GfxResult made = m_device->CreateProgram(name, vertex->source, fragment->source, &m_program);
        putOff = made == GFX_E_NOTAVAILABLE;
        if (GfxFailed(made))
            m_program = nullptr;
    }
    // Null here selects the device's built-in programs.
    m_device->SetProgram(m_program);
    // A program a preparation slice put off: the pass draws nothing rather than with the
    // built-in programs.
    if (putOff)
        m_device->PutOffPassDraws();
    // Must follow SetProgram, because the glUniform calls write to the program that is current.
    Upload();
}

void GfxEffectGL::OnEndPass()
{
    m_device->SetProgram(nullptr);
    m_program = nullptr;
}

void GfxEffectGL::Upload()
{
    if (!m_program || !m_program->Name())
        return;
    std::vector<GLint>& locations = m_locations[m_program];
    // Fills the list the first time a program is seen. A location of -1 is kept too, so a uniform
    // the program lacks is not looked up again.
    if (locations.size() != GetValueCount())
        locations.assign(GetValueCount(), -2);
    // Texture units go to the program's samplers in the order their parameters are declared.
    uint32_t unit = 0;
    for (size_t i = 0; i < GetValueCount(); ++i) {
        const ValueView v = GetValueView(i);
        // A structure is uploaded through its members' own values, and a number array in one call
        // through the value for the whole array.
        if (v.type == GfxEffectType::Struct || v.elementOfNumberArray)
            continue;
        if (locations[i] == -2)
            locations[i] = m_program->Uniform(v.name->c_str());
        const GLint location = locations[i];
        // Skipping here uses up no texture unit: if the second of three textures has no sampler,
        // the first gets unit 0 and the third unit 1.
        if (location < 0)
            continue;
        if (GfxEffectTypeIsTexture(v.type)) {
            if (unit >= static_cast<uint32_t>(kGfxSamplerCount))
                continue;
            glUniform1i(location, static_cast<GLint>(unit));
            BindTexture(unit, v.texture);
            ++unit;
            continue;
        }
        const GLsizei count = static_cast<GLsizei>(v.elements ? v.elements : 1);
        // The words hold raw 32-bit patterns, so the type alone decides whether they are read as
        // floats or integers.
        const auto* floats = reinterpret_cast<const GLfloat*>(v.words);
        const auto* ints = reinterpret_cast<const GLint*>(v.words);
        switch (v.type) {
        case GfxEffectType::Bool:
        case GfxEffectType::Int: glUniform1iv(location, count, ints); break;
        case GfxEffectType::Float: glUniform1fv(location, count, floats); break;
        case GfxEffectType::Float2: glUniform2fv(location, count, floats); break;
        case GfxEffectType::Float3: glUniform3fv(location, count, floats); break;
        case GfxEffectType::Float4: glUniform4fv(location, count, floats); break;
        // GL_FALSE passes the 16 words untransposed, so the first four fill the first column.
        case GfxEffectType::Float4x4: glUniformMatrix4fv(location, count, GL_FALSE, floats); break;
        default: break;
        }
    }
}
