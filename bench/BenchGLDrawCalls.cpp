// Draw calls per second of the OpenGL backend: a batch of small indexed meshes in one vertex
// and one index buffer, each drawn with its own base vertex and its own texture-factor
// colour through the device (stream, indices and state set per mesh, the state cache and the
// built-in program doing the rest), against a plain GL loop drawing the same buffers with a
// minimal program, one uniform and one draw a mesh. Each batch ends with glFinish, so the
// driver's work is counted on both sides. Runs headless on EGL; on Mesa's software
// rasteriser the meshes cover a pixel each, so the figure is the per-draw cost.

#include "platform/gfx/GfxBackendOptions.h"
#include "platform/gfx/GfxDeviceGL.h"
#include "support/BaselineRatio.h"
#include "support/RasteriserCores.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Scene creates the device and the shared buffers for both runs, and each run owns a fresh one.
// The engine run sets its fixed state once, then repeats stream, indices, colour and draw for each
// mesh. The baseline takes the GL names of the same buffers, builds its own program and vertex
// array, and issues the draws directly. Colour gives both the same colour per mesh, and the
// vertices are white, so the two should put the same picture on the target.
constexpr int kMeshes = 2000;
constexpr uint32_t kTarget = 64;

struct Vertex {
    float x, y, z;
    uint32_t colour;
};

struct Scene {
    GfxSystem* system = nullptr;
    GfxDeviceGL* device = nullptr;
    GfxVertexBuffer* vertices = nullptr;
    GfxIndexBuffer* indices = nullptr;

    Scene()
    {
        system = GfxSystem::Create(GfxBackend::OpenGL, GfxBackendOptions{});
        if (!system) {
            std::fprintf(stderr, "no OpenGL: %s\n", GfxLastSystemError().c_str());
            std::exit(1);
        }
        GfxPresentParameters parameters;
        parameters.backBufferWidth = parameters.backBufferHeight = kTarget;
        parameters.backBufferFormat = GFX_FMT_A8R8G8B8;
        GfxDevice* made = nullptr;
        if (GfxFailed(system->CreateDevice(0, GFX_DEVTYPE_HAL, 0, parameters, &made)))
            std::exit(1);
        // The cast holds because the system was created for the OpenGL backend.
        device = static_cast<GfxDeviceGL*>(made);
        bench::PlaceRasteriserThreads();
        // Each mesh has four vertices of its own, but all share one set of six indices; the base
        // vertex of a draw selects the mesh.
        device->CreateVertexBuffer(kMeshes * 4 * sizeof(Vertex), GFX_USAGE_WRITEONLY, 0, GFX_POOL_MANAGED, &vertices);
        device->CreateIndexBuffer(6 * sizeof(uint16_t), GFX_USAGE_WRITEONLY, GFX_FMT_INDEX16, GFX_POOL_MANAGED,
                                  &indices);
        void* bits = nullptr;
        vertices->Lock(0, 0, &bits, 0);
        auto* v = static_cast<Vertex*>(bits);
        // Clip space is 2 units wide, so a pixel of the 64-wide target is 0.03125.
        const float pixel = 2.0f / kTarget;
        for (int i = 0; i < kMeshes; ++i) {
            // Meshes fill the target row by row. Mesh 130 is in column 2 of row 2, at x = -0.9375,
            // y = 0.9375. The 2000 meshes reach into the 32nd row, so none overlap.
            const float x = -1.0f + (i % kTarget) * pixel, y = 1.0f - (i / kTarget % kTarget) * pixel;
            v[i * 4 + 0] = {x, y, 0.5f, 0xFFFFFFFFu};
            v[i * 4 + 1] = {x + pixel, y, 0.5f, 0xFFFFFFFFu};
            v[i * 4 + 2] = {x, y - pixel, 0.5f, 0xFFFFFFFFu};
            v[i * 4 + 3] = {x + pixel, y - pixel, 0.5f, 0xFFFFFFFFu};
        }
        vertices->Unlock();
        indices->Lock(0, 0, &bits, 0);
        // Two triangles that share the edge between corners 1 and 2 and wind the same way.
        const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(bits, quad, sizeof(quad));
        indices->Unlock();
    }
    ~Scene()
    {
        // Released in the reverse order of creation: the buffers before the device that made them,
        // the device before its system.
        GfxRelease(vertices);
        GfxRelease(indices);
        GfxRelease(device);
        delete system;
    }
};

// The product wraps at 32 bits and its top 24 become the colour, under a full alpha. Mesh 1 gives
// 0x9E3779B1, hence 0xFF9E3779. Neighbouring meshes get different colours, so the factor really
// changes from draw to draw.
uint32_t Colour(int i) { return 0xFF000000u | static_cast<uint32_t>(i * 2654435761u) >> 8; }

void DrawCalls_Engine(benchmark::State& state)
{
    Scene scene;
    GfxDeviceGL* device = scene.device;
    device->SetFVF(GFX_FVF_XYZ | GFX_FVF_DIFFUSE);
    // Colour is the texture factor times the vertex colour and alpha is the vertex's own, which
    // the baseline's fragment shader reproduces for these opaque meshes.
    device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
    device->SetTextureStageState(0, GFX_TSS_COLORARG2, GFX_TA_DIFFUSE);
    device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG2);
    device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    for (auto _ : state) {
        device->Clear(GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        device->BeginScene();
        for (int i = 0; i < kMeshes; ++i) {
            device->SetStreamSource(0, scene.vertices, 0, sizeof(Vertex));
            device->SetIndices(scene.indices);
            device->SetRenderState(GFX_RS_TEXTUREFACTOR, Colour(i));
            // The base vertex i * 4 is added to each index, so mesh 3 draws vertices 12 to 15 as
            // two triangles.
            device->DrawIndexedPrimitive(GFX_PT_TRIANGLELIST, i * 4, 0, 4, 0, 2);
        }
        device->EndScene();
        glFinish();
    }
    // The device is new to this run, so its count must equal iterations times meshes. Without the
    // check, refused draws would pass for very fast ones.
    if (device->DrawCount() != static_cast<uint32_t>(state.iterations()) * kMeshes)
        state.SkipWithError("draws were refused");
    state.SetItemsProcessed(state.iterations() * kMeshes);
}

GLuint Compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void DrawCalls_Baseline(benchmark::State& state)
{
    Scene scene;
    // The device made the context and the back buffer; from here on only plain GL.
    scene.device->Clear(GFX_CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const GLuint program = glCreateProgram();
    const GLuint vs = Compile(GL_VERTEX_SHADER, "#version 330 core\n"
                                                "layout(location = 0) in vec4 position;\n"
                                                "layout(location = 4) in vec4 colour;\n"
                                                "out vec4 v_colour;\n"
                                                "void main() { gl_Position = position; v_colour = colour; }\n");
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                  "uniform vec4 factor;\n"
                                                  "in vec4 v_colour;\n"
                                                  "out vec4 colour;\n"
                                                  "void main() { colour = v_colour * factor; }\n");
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glUseProgram(program);
    // Looked up once after linking, so the loop pays for setting the uniform but not for finding
    // it.
    const GLint factor = glGetUniformLocation(program, "factor");
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    // Bound before the attribute and index buffer calls because the vertex array records them; the
    // core profile also refuses to draw without one.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, GfxGLBufferName(scene.vertices));
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    // On a little-endian machine the packed colour lies in memory as blue, green, red, alpha,
    // which GL_BGRA puts back in order. GL accepts that layout only for normalised data.
    glVertexAttribPointer(4, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, colour)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(4);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GfxGLBufferName(scene.indices));
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    for (auto _ : state) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kMeshes; ++i) {
            const uint32_t c = Colour(i);
            // Unpacks red, green and blue from the top down to 0..1; alpha is fixed at 1 because
            // Colour always sets it to 0xFF.
            glUniform4f(factor, ((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f, 1.0f);
            // With an index buffer bound, the null pointer means offset zero within it.
            glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr, i * 4);
        }
        glFinish();
    }
    // The scene was declared first and so is destroyed last, which leaves the context alive for
    // these deletions.
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    state.SetItemsProcessed(state.iterations() * kMeshes);
}

} // namespace

// Wall time is used because a software rasteriser draws on its own threads, whose work the calling
// thread's CPU time would miss.
BENCHMARK(DrawCalls_Engine)->Name("DrawCalls/engine")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DrawCalls_Baseline)->Name("DrawCalls/baseline")->Unit(benchmark::kMillisecond)->UseRealTime();

QDV_BENCHMARK_MAIN_WITH_RATIOS()
