// The frame of the sample game's first area at 1280x720 on the OpenGL backend through EGL
// without a display, each frame ended with glFinish so the driver's work (Mesa's software
// rasteriser) is counted, against a plain GL program that draws the same frame: one frame of the
// engine is recorded at the GL calls (each clear, draw and framebuffer copy with the framebuffer
// and its attachments, viewport, program, vertex array and attribute pointers, textures,
// samplers, uniform values and fixed-function state it ran with; each buffer upload, through a
// mapped range or glBufferData, with its bytes), and the plain side replays them in the same
// order on the same GL objects: the uploads mapped and copied again, the attachments switched
// where the engine switched them, the copies blitted, state set only where it changes. Shared:
// the buffers, programs, textures, uploads, copies and the pixels drawn; only the engine's: its
// scene and world update, its effect parameter and state tracking, its back buffer's blit. The
// GL calls of the recorded frame are counted and printed. The same frame on the null backend,
// the engine's own cost without drawing, is measured beside them.

#include "camera/XAreaPositions.h"
#include "integration/SampleView.h"
#include "integration/SampleWorld.h"
#include "objects/XObjectRegistry.h"
#include "scene/XArea.h"
#include "support/BaselineRatio.h"
#include "support/GLGraphics.h"
#include "support/SampleDock.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The dock entered and started at its start position, settled for a second of frames.
template <class Graphics>
struct DockFrames {
    // The registry, cameras and view are declared before the world, so they are constructed before
    // it and destroyed after it. Keep that order when adding members.
    XObjectRegistry::Scope registry;
    PublishedCameras cameras;
    // The engine's view of the frame, as the game publishes it: the effects take their fog,
    // shadow maps and glow range from it, and a glowing surface asks through it for the glow.
    PublishedEffectView view;
    TSampleWorld<SampleViewHost, Graphics> world;

    DockFrames()
    {
        // Besides settling the scene, these 30 steps run the GL calls of ordinary frames, so epoxy
        // has replaced its first-call stubs by the time RecordFrame swaps the entry points.
        EnterDockForBenchmark(world);
        world.Step(30);
    }
};

// --- the recording ---------------------------------------------------------------------------

constexpr int kUnits = 8;

// What a framebuffer object draws into (or reads from): its colour and depth textures.
struct Attachments {
    // A texture name of 0 means that nothing is attached, and the level and face then stay 0.
    // colorFace is also 0 for a plain 2D texture; otherwise it holds the cube face's GL enum.
    // depthStencil says that one texture serves both the depth and the stencil point.
    GLint color, colorLevel, colorFace, depth, depthLevel;
    GLboolean depthStencil;
};

// The fixed-function state a draw ran with, compared whole.
struct FixedState {
    // The struct is compared with memcmp, so its padding counts too: the eleven one-byte flags,
    // for example, are followed by a padding byte before the next GLint. ReadState zeroes the
    // whole struct before filling it, so equal states compare equal. A new field has to be read
    // there and set in ApplyFixed.
    GLint framebuffer, viewport[4];
    Attachments targets;
    GLboolean blend, depthTest, cull, depthMask, colorMask[4], scissorTest, stencilTest, polygonOffset;
    GLint blendSrcRgb, blendDstRgb, blendSrcAlpha, blendDstAlpha, blendEqRgb, blendEqAlpha;
    GLint depthFunc, cullFace, scissor[4];
    GLint stencilFunc, stencilRef, stencilMask, stencilFail, stencilDepthFail, stencilPass, stencilWriteMask;
    GLfloat offsetFactor, offsetUnits;
};

// One uniform value, or one element of a uniform array. The type decides which member is valid: f
// for the float, vector and matrix types (16 floats hold a mat4), i for everything else, such as a
// sampler's unit.
struct Uniform {
    GLint location;
    GLenum type;
    GLfloat f[16];
    GLint i;
};

// GL 3 and later guarantee at least 16 vertex attributes, so each index below this can be queried
// and set.
constexpr int kAttributes = 16;

// Where each vertex attribute reads (or its constant value), and the index buffer.
struct VertexInput {
    // For an enabled attribute the size, type, stride, buffer and pointer are filled and constant
    // stays zero; for a disabled one it is the other way round. With a buffer bound, pointer is a
    // byte offset into that buffer, not an address.
    struct Attribute {
        GLint enabled, size, type, normalized, stride, buffer;
        void* pointer;
        GLfloat constant[4];
    } attributes[kAttributes];
    GLint elementBuffer;
};

// One record serves all kinds of operation, and kind decides which fields have meaning. Clears,
// draws and copies also carry the state read by ReadState; Upload and Allocate carry just the
// buffer fields and the bytes. Each op starts from Op{}, so the fields it does not use are zero.
struct Op {
    enum Kind { Clear, Elements, ElementsBaseVertex, Arrays, Blit, Upload, Allocate } kind;
    FixedState fixed;
    VertexInput input;
    GLint program, vertexArray, textures[kUnits], cubes[kUnits], samplers[kUnits];
    std::vector<Uniform> uniforms;
    GLenum mode, type;
    GLsizei count;
    const void* indices;
    GLint first, baseVertex;
    GLbitfield clearMask;
    GLfloat clearColor[4], clearDepth;
    GLint clearStencil;
    // a copy: the source framebuffer, its attachments and the rectangles
    GLint readFramebuffer;
    Attachments source;
    GLint blit[8];
    GLbitfield blitMask;
    GLenum blitFilter;
    // an upload or a new store: the buffer, where and how, the bytes
    GLint buffer;
    GLintptr offset;
    GLbitfield access;
    GLenum usage;
    GLsizeiptr size;
    // Empty when glBufferData was called with a null pointer. size still holds the requested size,
    // so the replay can allocate the same store without contents.
    std::vector<uint8_t> bytes;
};

// Set by RecordFrame for the length of one frame. The Recorded functions use it without a null
// check, so it must be set before Interpose(true) and cleared after Interpose(false).
std::vector<Op>* g_recording = nullptr;
// Declared ahead because ReadState needs it before the counting macro below defines it. It is null
// until the first Interpose(true).
extern decltype(epoxy_glActiveTexture) g_real_glActiveTexture;
// Calls per entry point in the latest recorded frame, keyed by GL name. RecordFrame clears it, and
// the ordered map makes Report print the names alphabetically.
std::map<std::string, int> g_calls;

// Separates the types read and set as floats from those handled as a single integer, and gives the
// number of floats, for example 9 for a mat3. On false, floats is left as it was.
bool IsFloatType(GLenum type, int& floats)
{
    switch (type) {
    case GL_FLOAT: floats = 1; return true;
    case GL_FLOAT_VEC2: floats = 2; return true;
    case GL_FLOAT_VEC3: floats = 3; return true;
    case GL_FLOAT_VEC4: floats = 4; return true;
    case GL_FLOAT_MAT3: floats = 9; return true;
    case GL_FLOAT_MAT4: floats = 16; return true;
    default: return false;
    }
}

// Appends the current value of each active uniform that has a location. Uniform values belong to
// the program object and the engine may change them between two draws, so they are read again for
// each draw.
void ReadUniforms(GLuint program, std::vector<Uniform>& out)
{
    GLint active = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &active);
    for (GLint u = 0; u < active; ++u) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(u), sizeof name, nullptr, &size, &type, name);
        // GL reports an array under the name of its first element. A uniform "w[0]" of size 3 is
        // cut to "w" here, and the loop below asks for "w[0]", "w[1]" and "w[2]" in turn, since
        // each element has its own location and value.
        if (char* bracket = std::strchr(name, '['))
            *bracket = '\0';
        for (GLint element = 0; element < size; ++element) {
            const std::string elementName = size > 1 ? std::string(name) + "[" + std::to_string(element) + "]" : name;
            Uniform value{};
            value.location = glGetUniformLocation(program, elementName.c_str());
            value.type = type;
            // Built-in uniforms and members of uniform blocks are listed as active but have no
            // location, so there is nothing that glUniform could set for them.
            if (value.location < 0)
                continue;
            int floats = 0;
            if (IsFloatType(type, floats))
                glGetUniformfv(program, value.location, value.f);
            else
                glGetUniformiv(program, value.location, &value.i);
            out.push_back(value);
        }
    }
}

// GL writes nothing when a query fails, so the result is then 0, which the callers read as nothing
// attached.
GLint AttachmentValue(GLenum target, GLenum attachment, GLenum what)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(target, attachment, what, &value);
    return value;
}

// Reads the textures of the framebuffer bound to target. Fields without an attachment are not
// written, so out must come in zeroed, as it does from ReadState's memset and from Op{} in
// RecordedBlit.
void ReadAttachments(GLenum target, Attachments& out)
{
    // Gives 0 both for an empty attachment point and for one holding something other than a
    // texture, such as a renderbuffer.
    const auto texture = [&](GLenum attachment) {
        return AttachmentValue(target, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_TEXTURE
                   ? AttachmentValue(target, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME)
                   : 0;
    };
    out.color = texture(GL_COLOR_ATTACHMENT0);
    if (out.color) {
        out.colorLevel = AttachmentValue(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL);
        out.colorFace = AttachmentValue(target, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE);
    }
    out.depth = texture(GL_DEPTH_ATTACHMENT);
    if (out.depth) {
        out.depthLevel = AttachmentValue(target, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL);
        // The same texture at the depth and the stencil point means a packed depth-stencil
        // texture, which Attach puts back with a single call on GL_DEPTH_STENCIL_ATTACHMENT.
        out.depthStencil = texture(GL_STENCIL_ATTACHMENT) == out.depth;
    }
}

// Copies the context's current state into op through glGet queries. It has to run before the
// recorded call is passed on, and op.kind must already be set, because it decides whether uniforms
// are read.
void ReadState(Op& op)
{
    FixedState& s = op.fixed;
    // Clears the padding bytes as well as the fields, which the memcmp in ReplayFrame depends on.
    // The targets also stay zero when the default framebuffer is bound.
    std::memset(&s, 0, sizeof s);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &s.framebuffer);
    if (s.framebuffer)
        ReadAttachments(GL_DRAW_FRAMEBUFFER, s.targets);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.cull = glIsEnabled(GL_CULL_FACE);
    s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    s.stencilTest = glIsEnabled(GL_STENCIL_TEST);
    s.polygonOffset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &s.depthMask);
    glGetBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    glGetIntegerv(GL_BLEND_SRC_RGB, &s.blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &s.blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &s.blendDstAlpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &s.blendEqRgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &s.blendEqAlpha);
    glGetIntegerv(GL_DEPTH_FUNC, &s.depthFunc);
    glGetIntegerv(GL_CULL_FACE_MODE, &s.cullFace);
    glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
    glGetIntegerv(GL_STENCIL_FUNC, &s.stencilFunc);
    glGetIntegerv(GL_STENCIL_REF, &s.stencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.stencilMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.stencilFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.stencilDepthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.stencilPass);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.stencilWriteMask);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &s.offsetFactor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &s.offsetUnits);
    glGetIntegerv(GL_CURRENT_PROGRAM, &op.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &op.vertexArray);
    std::memset(&op.input, 0, sizeof op.input);
    // The element buffer and the attribute arrays are part of the bound vertex array object, so
    // these queries describe the one just read into op.vertexArray.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &op.input.elementBuffer);
    for (GLuint a = 0; a < kAttributes; ++a) {
        VertexInput::Attribute& at = op.input.attributes[a];
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &at.enabled);
        // A disabled attribute feeds the shader its current constant value. Skipping the rest
        // leaves the pointer fields zero, so leftovers of an earlier layout cannot make two equal
        // inputs compare different.
        if (!at.enabled) {
            glGetVertexAttribfv(a, GL_CURRENT_VERTEX_ATTRIB, at.constant);
            continue;
        }
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_SIZE, &at.size);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_TYPE, &at.type);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &at.normalized);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &at.stride);
        glGetVertexAttribiv(a, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &at.buffer);
        glGetVertexAttribPointerv(a, GL_VERTEX_ATTRIB_ARRAY_POINTER, &at.pointer);
    }
    // Texture and sampler bindings can be queried just for the active unit, so the loop walks
    // through the units and then puts the engine's own unit back. Without that, the engine's next
    // glBindTexture would go to the last unit visited.
    GLint activeUnit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
    // The driver's own entry while interposed: the recorder's calls are not the frame's.
    const auto activeTexture = g_real_glActiveTexture ? g_real_glActiveTexture : epoxy_glActiveTexture;
    for (int unit = 0; unit < kUnits; ++unit) {
        activeTexture(GLenum(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &op.textures[unit]);
        glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &op.cubes[unit]);
        glGetIntegerv(GL_SAMPLER_BINDING, &op.samplers[unit]);
    }
    activeTexture(GLenum(activeUnit));
    // Clears and copies run no shader, so the many uniform queries are spent on draws alone.
    if ((op.kind == Op::Elements || op.kind == Op::ElementsBaseVertex || op.kind == Op::Arrays) && op.program)
        ReadUniforms(GLuint(op.program), op.uniforms);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, op.clearColor);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &op.clearDepth);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &op.clearStencil);
}

// Each GL entry point the engine uses is counted; draws and clears are recorded as well.
#define QDV_COUNTED(name, Params, Args)                                                                                \
    decltype(epoxy_##name) g_real_##name = nullptr;                                                                    \
    void EPOXY_CALLSPEC Counted_##name Params                                                                          \
    {                                                                                                                  \
        ++g_calls[#name];                                                                                              \
        g_real_##name Args;                                                                                            \
    }
// Each use defines a saved pointer and a wrapper that adds one to the count under the GL name and
// passes its arguments on unchanged. The wrapper returns nothing, so an entry point with a result
// needs a function of its own, like RecordedMap. A name added here also needs its QDV_SWAP line in
// Interpose.
QDV_COUNTED(glUseProgram, (GLuint a), (a))
QDV_COUNTED(glBindTexture, (GLenum a, GLuint b), (a, b))
QDV_COUNTED(glBindSampler, (GLuint a, GLuint b), (a, b))
QDV_COUNTED(glActiveTexture, (GLenum a), (a))
QDV_COUNTED(glEnable, (GLenum a), (a))
QDV_COUNTED(glDisable, (GLenum a), (a))
QDV_COUNTED(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
QDV_COUNTED(glBlendEquationSeparate, (GLenum a, GLenum b), (a, b))
QDV_COUNTED(glDepthFunc, (GLenum a), (a))
QDV_COUNTED(glDepthMask, (GLboolean a), (a))
QDV_COUNTED(glColorMask, (GLboolean a, GLboolean b, GLboolean c, GLboolean d), (a, b, c, d))
QDV_COUNTED(glCullFace, (GLenum a), (a))
QDV_COUNTED(glBindFramebuffer, (GLenum a, GLuint b), (a, b))
QDV_COUNTED(glBindVertexArray, (GLuint a), (a))
QDV_COUNTED(glBindBuffer, (GLenum a, GLuint b), (a, b))
QDV_COUNTED(glVertexAttribPointer, (GLuint a, GLint b, GLenum c, GLboolean d, GLsizei e, const void* f), (a, b, c, d, e, f))
QDV_COUNTED(glBufferSubData, (GLenum a, GLintptr b, GLsizeiptr c, const void* d), (a, b, c, d))
QDV_COUNTED(glTexImage2D, (GLenum a, GLint b, GLint c, GLsizei d, GLsizei e, GLint f, GLenum g, GLenum h, const void* i),
            (a, b, c, d, e, f, g, h, i))
QDV_COUNTED(glTexSubImage2D,
            (GLenum a, GLint b, GLint c, GLint d, GLsizei e, GLsizei f, GLenum g, GLenum h, const void* i),
            (a, b, c, d, e, f, g, h, i))
QDV_COUNTED(glReadPixels, (GLint a, GLint b, GLsizei c, GLsizei d, GLenum e, GLenum f, void* g), (a, b, c, d, e, f, g))
QDV_COUNTED(glUniform1f, (GLint a, GLfloat b), (a, b))
QDV_COUNTED(glUniform1i, (GLint a, GLint b), (a, b))
QDV_COUNTED(glUniform1fv, (GLint a, GLsizei b, const GLfloat* c), (a, b, c))
QDV_COUNTED(glUniform1iv, (GLint a, GLsizei b, const GLint* c), (a, b, c))
QDV_COUNTED(glUniform2fv, (GLint a, GLsizei b, const GLfloat* c), (a, b, c))
QDV_COUNTED(glUniform3fv, (GLint a, GLsizei b, const GLfloat* c), (a, b, c))
QDV_COUNTED(glUniform4fv, (GLint a, GLsizei b, const GLfloat* c), (a, b, c))
QDV_COUNTED(glUniformMatrix4fv, (GLint a, GLsizei b, GLboolean c, const GLfloat* d), (a, b, c, d))
QDV_COUNTED(glFramebufferTexture2D, (GLenum a, GLenum b, GLenum c, GLuint d, GLint e), (a, b, c, d, e))
QDV_COUNTED(glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
QDV_COUNTED(glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
QDV_COUNTED(glStencilFunc, (GLenum a, GLint b, GLuint c), (a, b, c))
QDV_COUNTED(glStencilOp, (GLenum a, GLenum b, GLenum c), (a, b, c))
QDV_COUNTED(glStencilMask, (GLuint a), (a))
QDV_COUNTED(glPolygonOffset, (GLfloat a, GLfloat b), (a, b))
QDV_COUNTED(glEnableVertexAttribArray, (GLuint a), (a))
QDV_COUNTED(glDisableVertexAttribArray, (GLuint a), (a))
QDV_COUNTED(glVertexAttrib4fv, (GLuint a, const GLfloat* b), (a, b))
QDV_COUNTED(glUniformMatrix3fv, (GLint a, GLsizei b, GLboolean c, const GLfloat* d), (a, b, c, d))
QDV_COUNTED(glClearColor, (GLfloat a, GLfloat b, GLfloat c, GLfloat d), (a, b, c, d))
QDV_COUNTED(glClearDepthf, (GLfloat a), (a))
QDV_COUNTED(glClearStencil, (GLint a), (a))
#undef QDV_COUNTED

decltype(epoxy_glClear) g_realClear = nullptr;
// The entry points whose wrappers record an op, and so are written by hand, keep their real
// pointers here and further down. Interpose fills them.
decltype(epoxy_glDrawElements) g_realDrawElements = nullptr;
decltype(epoxy_glDrawElementsBaseVertex) g_realDrawElementsBaseVertex = nullptr;
decltype(epoxy_glDrawArrays) g_realDrawArrays = nullptr;

// Takes the op with its kind and arguments already set, adds the state and appends it. Callers do
// this before the real call, so the list keeps the order in which the engine issued its work.
void Record(Op op)
{
    ReadState(op);
    g_recording->push_back(std::move(op));
}

// The mask is the call's one argument; the colour, depth and stencil values it clears to are
// context state and come from ReadState.
void EPOXY_CALLSPEC RecordedClear(GLbitfield mask)
{
    ++g_calls["glClear"];
    Op op{};
    op.kind = Op::Clear;
    op.clearMask = mask;
    Record(op);
    g_realClear(mask);
}

// The op keeps indices as given and not the index data. With an element buffer bound it is a byte
// offset, and the contents are in the buffer itself, rewritten by any recorded upload.
void EPOXY_CALLSPEC RecordedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_calls["glDrawElements"];
    Op op{};
    op.kind = Op::Elements;
    op.mode = mode, op.count = count, op.type = type, op.indices = indices;
    Record(op);
    g_realDrawElements(mode, count, type, indices);
}

// GL adds base to each index after fetching it: index 5 with a base of 100 reads vertex 105. The
// op has to keep it, because the attribute pointers do not include it.
void EPOXY_CALLSPEC RecordedDrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base)
{
    ++g_calls["glDrawElementsBaseVertex"];
    Op op{};
    op.kind = Op::ElementsBaseVertex;
    op.mode = mode, op.count = count, op.type = type, op.indices = indices, op.baseVertex = base;
    Record(op);
    g_realDrawElementsBaseVertex(mode, count, type, indices, base);
}

decltype(epoxy_glBlitFramebuffer) g_realBlit = nullptr;
decltype(epoxy_glMapBufferRange) g_realMap = nullptr;
decltype(epoxy_glUnmapBuffer) g_realUnmap = nullptr;
decltype(epoxy_glBufferData) g_realBufferData = nullptr;

// The first four numbers are the source rectangle and the next four the destination, each as two
// corners in GL's order, so they can be replayed straight from the array.
void EPOXY_CALLSPEC RecordedBlit(GLint a, GLint b, GLint c, GLint d, GLint e, GLint f, GLint g, GLint h, GLbitfield mask,
                                 GLenum filter)
{
    ++g_calls["glBlitFramebuffer"];
    Op op{};
    op.kind = Op::Blit;
    const GLint rectangles[8] = {a, b, c, d, e, f, g, h};
    std::copy(std::begin(rectangles), std::end(rectangles), op.blit);
    op.blitMask = mask;
    op.blitFilter = filter;
    // ReadState covers the draw framebuffer, which is the destination of the copy. The source
    // hangs on the separate read binding, so it is read here.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &op.readFramebuffer);
    if (op.readFramebuffer)
        ReadAttachments(GL_READ_FRAMEBUFFER, op.source);
    Record(op);
    g_realBlit(a, b, c, d, e, f, g, h, mask, filter);
}

// Turns a target into the buffer's name, since the replay binds the buffer to a different target
// from the engine's. A target not listed gives 0.
GLint BufferBoundTo(GLenum target)
{
    GLint buffer = 0;
    switch (target) {
    case GL_ARRAY_BUFFER: glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer); break;
    case GL_ELEMENT_ARRAY_BUFFER: glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &buffer); break;
    case GL_COPY_WRITE_BUFFER: glGetIntegerv(GL_COPY_WRITE_BUFFER_BINDING, &buffer); break;
    case GL_UNIFORM_BUFFER: glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &buffer); break;
    default: break;
    }
    return buffer;
}

// The ranges mapped and not yet unmapped, by buffer: their bytes are taken at the unmap.
struct Mapping {
    // Offset, size and access are kept from the map call because glUnmapBuffer is given just the
    // target. The address in at is valid until the real unmap.
    GLintptr offset;
    GLsizeiptr size;
    GLbitfield access;
    const void* at;
};
std::map<GLint, Mapping> g_mapped;

// The engine has not written its bytes yet, so the range is just noted. A failed mapping or one
// without write access is not noted, and its unmap then records nothing.
void* EPOXY_CALLSPEC RecordedMap(GLenum target, GLintptr offset, GLsizeiptr size, GLbitfield access)
{
    ++g_calls["glMapBufferRange"];
    void* at = g_realMap(target, offset, size, access);
    if (at && (access & GL_MAP_WRITE_BIT))
        g_mapped[BufferBoundTo(target)] = Mapping{offset, size, access, at};
    return at;
}

// Copies the bytes out before the real unmap, after which the address is no longer valid. GL
// requires a normally mapped buffer to be unmapped before a draw reads it, so the upload lands in
// the list ahead of the draws that use it.
GLboolean EPOXY_CALLSPEC RecordedUnmap(GLenum target)
{
    ++g_calls["glUnmapBuffer"];
    const GLint buffer = BufferBoundTo(target);
    if (auto found = g_mapped.find(buffer); found != g_mapped.end()) {
        Op op{};
        op.kind = Op::Upload;
        op.buffer = buffer;
        op.offset = found->second.offset;
        op.size = found->second.size;
        op.access = found->second.access;
        const auto* from = static_cast<const uint8_t*>(found->second.at);
        op.bytes.assign(from, from + op.size);
        // Appended directly and not through Record: the replay needs no draw state for an upload,
        // so the state queries are left out.
        g_recording->push_back(std::move(op));
        g_mapped.erase(found);
    }
    return g_realUnmap(target);
}

// Records the new store with its size, usage and contents. It bypasses Record for the same reason
// as an upload.
void EPOXY_CALLSPEC RecordedBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    ++g_calls["glBufferData"];
    Op op{};
    op.kind = Op::Allocate;
    op.buffer = BufferBoundTo(target);
    op.size = size;
    op.usage = usage;
    if (data)
        op.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    g_recording->push_back(std::move(op));
    g_realBufferData(target, size, data, usage);
}

void EPOXY_CALLSPEC RecordedDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++g_calls["glDrawArrays"];
    Op op{};
    op.kind = Op::Arrays;
    op.mode = mode, op.first = first, op.count = count;
    Record(op);
    g_realDrawArrays(mode, first, count);
}

// Turning on saves the current pointer and puts the wrapper in its place; turning off restores it.
// The two must alternate: a second on in a row would save the wrapper as the real function, and it
// would then call itself without end.
template <class Pointer>
void Swap(Pointer& entry, Pointer& saved, Pointer with, bool on)
{
    if (on) {
        saved = entry;
        entry = with;
    } else {
        entry = saved;
    }
}

// Every entry point the frame uses has been resolved by the frames before, so the saved pointers
// are the driver's own.
void Interpose(bool on)
{
#define QDV_SWAP(name) Swap(epoxy_##name, g_real_##name, &Counted_##name, on)
    // An unresolved epoxy pointer leads to a stub that looks the function up on its first call and
    // overwrites the pointer with the result. Saved in that state, the stub would put the driver's
    // function over the wrapper, and later calls would go uncounted.
    QDV_SWAP(glUseProgram);
    QDV_SWAP(glBindTexture);
    QDV_SWAP(glBindSampler);
    QDV_SWAP(glActiveTexture);
    QDV_SWAP(glEnable);
    QDV_SWAP(glDisable);
    QDV_SWAP(glBlendFuncSeparate);
    QDV_SWAP(glBlendEquationSeparate);
    QDV_SWAP(glDepthFunc);
    QDV_SWAP(glDepthMask);
    QDV_SWAP(glColorMask);
    QDV_SWAP(glCullFace);
    QDV_SWAP(glBindFramebuffer);
    QDV_SWAP(glBindVertexArray);
    QDV_SWAP(glBindBuffer);
    QDV_SWAP(glVertexAttribPointer);
    QDV_SWAP(glBufferSubData);
    QDV_SWAP(glTexImage2D);
    QDV_SWAP(glTexSubImage2D);
    QDV_SWAP(glReadPixels);
    QDV_SWAP(glUniform1f);
    QDV_SWAP(glUniform1i);
    QDV_SWAP(glUniform1fv);
    QDV_SWAP(glUniform1iv);
    QDV_SWAP(glUniform2fv);
    QDV_SWAP(glUniform3fv);
    QDV_SWAP(glUniform4fv);
    QDV_SWAP(glUniformMatrix4fv);
    QDV_SWAP(glFramebufferTexture2D);
    QDV_SWAP(glViewport);
    QDV_SWAP(glScissor);
    QDV_SWAP(glStencilFunc);
    QDV_SWAP(glStencilOp);
    QDV_SWAP(glStencilMask);
    QDV_SWAP(glPolygonOffset);
    QDV_SWAP(glEnableVertexAttribArray);
    QDV_SWAP(glDisableVertexAttribArray);
    QDV_SWAP(glVertexAttrib4fv);
    QDV_SWAP(glUniformMatrix3fv);
    QDV_SWAP(glClearColor);
    QDV_SWAP(glClearDepthf);
    QDV_SWAP(glClearStencil);
#undef QDV_SWAP
    // These wrappers do not follow the Counted_ naming, so they are swapped without the macro.
    Swap(epoxy_glBlitFramebuffer, g_realBlit, &RecordedBlit, on);
    Swap(epoxy_glMapBufferRange, g_realMap, &RecordedMap, on);
    Swap(epoxy_glUnmapBuffer, g_realUnmap, &RecordedUnmap, on);
    Swap(epoxy_glBufferData, g_realBufferData, &RecordedBufferData, on);
    Swap(epoxy_glClear, g_realClear, &RecordedClear, on);
    Swap(epoxy_glDrawElements, g_realDrawElements, &RecordedDrawElements, on);
    Swap(epoxy_glDrawElementsBaseVertex, g_realDrawElementsBaseVertex, &RecordedDrawElementsBaseVertex, on);
    Swap(epoxy_glDrawArrays, g_realDrawArrays, &RecordedDrawArrays, on);
}

// Runs one frame of the world with the wrappers in place and returns its operations in call order.
// The dock must have run frames before. The ops refer to GL objects by name, so the list can be
// replayed just while the dock that made those objects lives.
std::vector<Op> RecordFrame(DockFrames<GLGraphics>& dock)
{
    std::vector<Op> ops;
    g_recording = &ops;
    g_calls.clear();
    // Interposed only while this side's own GL calls are made (the recorder's queries go to the
    // driver through the entries it does not replace).
    Interpose(true);
    dock.world.Step(1);
    Interpose(false);
    // Waits for the recorded frame's work, so that none of it is still running when the caller
    // starts its timed loop.
    glFinish();
    // The list is a local of this function, so the global pointer must not outlive the call.
    g_recording = nullptr;
    return ops;
}

// --- the plain program -----------------------------------------------------------------------

void Enable(GLenum cap, GLboolean on)
{
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// Attaches the recorded textures to the framebuffer bound to target. A colour texture of 0
// detaches the colour point, and a cube map's face enum serves directly as the texture target.
void Attach(GLenum target, const Attachments& a)
{
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, a.colorFace ? GLenum(a.colorFace) : GL_TEXTURE_2D,
                           GLuint(a.color), a.colorLevel);
    // Empties the depth and the stencil point together first. Otherwise a packed texture from the
    // previous target would stay on the stencil point when the new one has depth alone, or on both
    // when it has none.
    glFramebufferTexture2D(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (a.depth)
        glFramebufferTexture2D(target, a.depthStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_TEXTURE_2D, GLuint(a.depth), a.depthLevel);
}

// Sets the whole fixed state, attachments excepted, whenever any part of it differs. before is the
// state applied last, or null at the start of a replay, which forces the attachments to be set.
void ApplyFixed(const FixedState& s, const FixedState* before)
{
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(s.framebuffer));
    // The engine draws into one framebuffer object whose textures it switches.
    if (s.framebuffer && (!before || std::memcmp(&before->targets, &s.targets, sizeof s.targets) != 0 ||
                          before->framebuffer != s.framebuffer))
        Attach(GL_DRAW_FRAMEBUFFER, s.targets);
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    Enable(GL_BLEND, s.blend);
    Enable(GL_DEPTH_TEST, s.depthTest);
    Enable(GL_CULL_FACE, s.cull);
    Enable(GL_SCISSOR_TEST, s.scissorTest);
    Enable(GL_STENCIL_TEST, s.stencilTest);
    Enable(GL_POLYGON_OFFSET_FILL, s.polygonOffset);
    glDepthMask(s.depthMask);
    glColorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    glBlendFuncSeparate(GLenum(s.blendSrcRgb), GLenum(s.blendDstRgb), GLenum(s.blendSrcAlpha), GLenum(s.blendDstAlpha));
    glBlendEquationSeparate(GLenum(s.blendEqRgb), GLenum(s.blendEqAlpha));
    glDepthFunc(GLenum(s.depthFunc));
    glCullFace(GLenum(s.cullFace));
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    glStencilFunc(GLenum(s.stencilFunc), s.stencilRef, GLuint(s.stencilMask));
    glStencilOp(GLenum(s.stencilFail), GLenum(s.stencilDepthFail), GLenum(s.stencilPass));
    glStencilMask(GLuint(s.stencilWriteMask));
    glPolygonOffset(s.offsetFactor, s.offsetUnits);
}

// Sets the value in the program in use, so glUseProgram has to come first. Matrices go back
// untransposed because glGetUniformfv returned them in GL's own column order. The default case
// uses glUniform1i, the form that samplers require.
void SetUniform(const Uniform& u)
{
    switch (u.type) {
    case GL_FLOAT: glUniform1fv(u.location, 1, u.f); break;
    case GL_FLOAT_VEC2: glUniform2fv(u.location, 1, u.f); break;
    case GL_FLOAT_VEC3: glUniform3fv(u.location, 1, u.f); break;
    case GL_FLOAT_VEC4: glUniform4fv(u.location, 1, u.f); break;
    case GL_FLOAT_MAT3: glUniformMatrix3fv(u.location, 1, GL_FALSE, u.f); break;
    case GL_FLOAT_MAT4: glUniformMatrix4fv(u.location, 1, GL_FALSE, u.f); break;
    default: glUniform1i(u.location, u.i); break;
    }
}

// Walks the list once, passing on state where it differs from the previous op's. fixed and input
// point into ops, so the list must stay unchanged during the replay.
void ReplayFrame(const std::vector<Op>& ops)
{
    const FixedState* fixed = nullptr;
    const VertexInput* input = nullptr;
    // The -1 marks a binding as unknown, so the first draw of each replay binds everything.
    // Nothing may be assumed from the previous replay, which ended in the state of the frame's
    // last operation.
    GLint program = -1, vertexArray = -1;
    GLint textures[kUnits], cubes[kUnits], samplers[kUnits];
    std::fill(std::begin(textures), std::end(textures), -1);
    std::fill(std::begin(cubes), std::end(cubes), -1);
    std::fill(std::begin(samplers), std::end(samplers), -1);
    for (const Op& op : ops) {
        if (op.kind == Op::Upload) {
            // GL_COPY_WRITE_BUFFER takes no part in drawing. Binding here leaves the vertex
            // array's element buffer alone, so what the replay remembers about its input still
            // holds.
            glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(op.buffer));
            // The recorded access flags are used again, so the driver gets the same kind of
            // mapping, for instance one that discards the old contents. If the mapping fails, the
            // copy and the unmap are skipped.
            if (void* at = glMapBufferRange(GL_COPY_WRITE_BUFFER, op.offset, op.size, op.access)) {
                std::memcpy(at, op.bytes.data(), op.bytes.size());
                glUnmapBuffer(GL_COPY_WRITE_BUFFER);
            }
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
            continue;
        }
        if (op.kind == Op::Allocate) {
            glBindBuffer(GL_COPY_WRITE_BUFFER, GLuint(op.buffer));
            // Empty bytes stand for the engine's null pointer: the driver allocates op.size bytes
            // and leaves them undefined.
            glBufferData(GL_COPY_WRITE_BUFFER, op.size, op.bytes.empty() ? nullptr : op.bytes.data(), op.usage);
            glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
            continue;
        }
        // Clears and copies need this state too: a clear obeys the scissor box and the write
        // masks, and a copy obeys the scissor box and writes to the draw framebuffer.
        if (!fixed || std::memcmp(fixed, &op.fixed, sizeof(FixedState)) != 0) {
            ApplyFixed(op.fixed, fixed);
            fixed = &op.fixed;
        }
        if (op.kind == Op::Blit) {
            // The read framebuffer is not part of FixedState, so it is bound and given its source
            // textures for each copy.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(op.readFramebuffer));
            if (op.readFramebuffer)
                Attach(GL_READ_FRAMEBUFFER, op.source);
            glBlitFramebuffer(op.blit[0], op.blit[1], op.blit[2], op.blit[3], op.blit[4], op.blit[5], op.blit[6],
                              op.blit[7], op.blitMask, op.blitFilter);
            continue;
        }
        if (op.kind == Op::Clear) {
            // The clear values are not tracked either and are set before each clear.
            glClearColor(op.clearColor[0], op.clearColor[1], op.clearColor[2], op.clearColor[3]);
            glClearDepthf(op.clearDepth);
            glClearStencil(op.clearStencil);
            glClear(op.clearMask);
            continue;
        }
        if (op.program != program)
            glUseProgram(GLuint(program = op.program));
        // The vertex array comes before the attributes because the attribute pointers, their
        // enable flags and the element buffer are stored in whichever one is bound.
        if (op.vertexArray != vertexArray)
            glBindVertexArray(GLuint(vertexArray = op.vertexArray));
        if (!input || std::memcmp(input, &op.input, sizeof(VertexInput)) != 0) {
            for (GLuint a = 0; a < kAttributes; ++a) {
                const VertexInput::Attribute& at = op.input.attributes[a];
                if (!at.enabled) {
                    glDisableVertexAttribArray(a);
                    // The constant value is context state, not part of the vertex array, so it has
                    // to be given again together with the disable.
                    glVertexAttrib4fv(a, at.constant);
                    continue;
                }
                // glVertexAttribPointer takes its buffer from the GL_ARRAY_BUFFER binding at the
                // moment of the call, so each attribute binds its own buffer first.
                glBindBuffer(GL_ARRAY_BUFFER, GLuint(at.buffer));
                glVertexAttribPointer(a, at.size, GLenum(at.type), GLboolean(at.normalized), at.stride, at.pointer);
                glEnableVertexAttribArray(a);
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(op.input.elementBuffer));
            input = &op.input;
        }
        for (int unit = 0; unit < kUnits; ++unit) {
            // The three bindings of a unit are compared as a group: if just the sampler changed,
            // both textures are bound again as well. Units without any change cost no GL call.
            if (op.textures[unit] == textures[unit] && op.cubes[unit] == cubes[unit] && op.samplers[unit] == samplers[unit])
                continue;
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, GLuint(textures[unit] = op.textures[unit]));
            glBindTexture(GL_TEXTURE_CUBE_MAP, GLuint(cubes[unit] = op.cubes[unit]));
            glBindSampler(GLuint(unit), GLuint(samplers[unit] = op.samplers[unit]));
        }
        // Uniforms are set in full for each draw, without comparing them with the previous one.
        // This has to follow glUseProgram, since the locations belong to that program.
        for (const Uniform& u : op.uniforms)
            SetUniform(u);
        switch (op.kind) {
        case Op::Elements: glDrawElements(op.mode, op.count, op.type, op.indices); break;
        case Op::ElementsBaseVertex:
            glDrawElementsBaseVertex(op.mode, op.count, op.type, const_cast<void*>(op.indices), op.baseVertex);
            break;
        case Op::Arrays: glDrawArrays(op.mode, op.first, op.count); break;
        // The other kinds have left through continue above, so just draws reach this switch.
        default: break;
        }
    }
}

// Counts the ops by kind, adding each comparison as 0 or 1, and counts a glBufferData as an
// upload. The call counts come from g_calls, so this has to follow the RecordFrame that produced
// ops, before another one clears them.
void Report(const std::vector<Op>& ops)
{
    int draws = 0, clears = 0, copies = 0, uploads = 0;
    for (const Op& op : ops) {
        clears += op.kind == Op::Clear;
        copies += op.kind == Op::Blit;
        uploads += op.kind == Op::Upload || op.kind == Op::Allocate;
        draws += op.kind == Op::Elements || op.kind == Op::ElementsBaseVertex || op.kind == Op::Arrays;
    }
    std::fprintf(stderr, "the engine's GL frame: %d draws, %d clears, %d copies, %d uploads; its GL calls:", draws,
                 clears, copies, uploads);
    for (const auto& [name, count] : g_calls)
        std::fprintf(stderr, " %s %d", name.c_str(), count);
    std::fprintf(stderr, "\n");
}

void SampleFrame_Engine(benchmark::State& state)
{
    DockFrames<GLGraphics> dock;
    // Done before the timed loop, so neither the recorder's queries nor the printing is measured.
    // The entry points are the driver's own again when timing starts.
    Report(RecordFrame(dock));
    for (auto _ : state) {
        // Each iteration moves the world on by one step, so the time covers successive frames,
        // while the baseline repeats the one it recorded.
        dock.world.Step(1);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

void SampleFrame_PlainGL(benchmark::State& state)
{
    // The dock is not stepped again, but it must stay alive through the loop: the replay draws
    // with its programs, textures and buffers.
    DockFrames<GLGraphics> dock;
    const std::vector<Op> frame = RecordFrame(dock);
    for (auto _ : state) {
        ReplayFrame(frame);
        // Ends the frame in the same way as the engine's loop, so both times include the finished
        // drawing.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations());
}

// Runs the same world steps with NullGraphics. No glFinish is needed, as there is no drawing to
// wait for.
void SampleFrame_Null(benchmark::State& state)
{
    DockFrames<NullGraphics> dock;
    for (auto _ : state)
        dock.world.Step(1);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Wall time is used because a software rasteriser can work in threads of its own, whose time the
// benchmark thread's CPU clock would not show. The baseline has to use the same clock to be
// comparable.
BENCHMARK(SampleFrame_Engine)->Name("SampleFrame/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SampleFrame_PlainGL)->Name("SampleFrame/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();
// Keeps the default CPU time, unlike the two above, so its figure is on a different clock from
// theirs.
BENCHMARK(SampleFrame_Null)->Name("SampleFrameNullBackend/engine_only")->Unit(benchmark::kMillisecond);

QDV_BENCHMARK_MAIN_WITH_RATIOS()
