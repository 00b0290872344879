#pragma once
// The OpenGL backend's effect. A technique is valid when each of its passes has both "glsl330"
// stages or neither. BeginPass builds the pass's program once for the device (by effect,
// technique, pass and source), makes it current and uploads every number, vector and matrix
// parameter to the uniform of the same name ("lights[2].vPos" for a structure member; whole
// arrays at once); CommitChanges uploads them again. A pass without programs draws with the
// device's built-in programs. Pass states go through the state manager as on every backend.
// A texture parameter binds to the sampler uniform of its own name ("uniform sampler2D
// pTexturediffuse;"): the program's samplers take units 0, 1, ... in the order the parameters
// are declared, and the device's sampler states of those units filter them.

#include "platform/gfx/GfxEffect.h"

#include <epoxy/gl.h>

#include <unordered_map>
#include <vector>

class GfxDeviceGL;
class GfxGLProgram;

class GfxEffectGL final : public GfxEffectCore {
public:
    GfxEffectGL(GfxDeviceGL* device, const GfxEffectDesc& desc);

private:
    bool IsTechniqueValid(int technique) const override;
    void OnBeginPass(int technique, int pass) override;
    void OnCommit() override { Upload(); }
    void OnEndPass() override;
    void Upload();

    GfxDeviceGL* m_device;
    GfxGLProgram* m_program = nullptr;
    // Uniform locations of each program, by value index (-2: not looked up yet).
    std::unordered_map<const GfxGLProgram*, std::vector<GLint>> m_locations;
};
