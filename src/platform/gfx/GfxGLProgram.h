#pragma once
// A linked GLSL program and the conventions every program of the device shares, built-in or
// an effect pass's:
// - vertex inputs sit at fixed attribute slots by declaration usage (GfxGLAttributeSlot), so
//   any program runs with any declaration that feeds its inputs;
// - the vertex stage ends with `gl_Position = gfx_FromEngineClip(p)`, which turns the engine's clip
//   position (depth 0..1, y up, pixel centres on integers) into GL's for the device's
//   upside-down-stored framebuffers; the device keeps the uniform gfx_ClipFix it reads;
// - the engine's matrices are row-vector ones (a point times the matrix) stored row by row;
//   SetMatrix hands them over as they are, which GLSL reads as the transpose, so a stage
//   writes `gfx_Mul(v, m)` (that is, m * v) where the engine's shader code multiplies v by m;
// - the fragment stage writes `gfx_Colour`.
// Compiling or linking fails with the stage and the driver's log; nothing is retried.

#include <epoxy/gl.h>

#include <cstdint>
#include <string>

// The attribute slot of a declaration usage and index; -1 for one no program reads.
int GfxGLAttributeSlot(uint8_t usage, uint8_t usageIndex);
constexpr int kGfxGLSlotCount = 16;

// What every vertex stage starts with (after the version line).
extern const char* const kGfxGLVertexPrologue;

class GfxGLProgram {
public:
    GfxGLProgram() = default;
    GfxGLProgram(const GfxGLProgram&) = delete;
    GfxGLProgram& operator=(const GfxGLProgram&) = delete;
    ~GfxGLProgram();

    // 'vertexBody' and 'fragmentBody' follow the version line and, for the vertex stage, the
    // prologue. False with 'error' naming the failed stage and holding the driver's log.
    bool Build(const std::string& vertexBody, const std::string& fragmentBody, std::string& error);

    GLuint Name() const { return m_program; }
    GLint Uniform(const char* name) const { return m_program ? glGetUniformLocation(m_program, name) : -1; }
    // Whether a draw ran it yet: a program's first draw is where the driver finishes it.
    bool WasDrawn() const { return m_drawn; }
    void MarkDrawn() { m_drawn = true; }
    // Sets gfx_ClipFix when it changed since this program last had it.
    void SetClipFix(const float value[4]);
    // Sets a mat4 uniform from one of the engine's matrices (16 floats, row by row). The
    // program must be the current one. False when the program has no such uniform.
    bool SetMatrix(const char* name, const float rows[16]) const;

private:
    GLuint m_program = 0;
    GLint m_clipFix = -1;
    float m_clipFixValue[4] = {0, 0, 0, 0};
    bool m_clipFixSet = false;
    bool m_drawn = false;
};
