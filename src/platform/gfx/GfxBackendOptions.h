#pragma once
// What a graphics backend is created with (GfxSystem::Create): each backend reads its own part.
// The run's backend chooser fills them in from the run options; tests give their own.

#include "platform/gfx/GfxDevice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The null backend's behaviour: what it answers and where it fails.
struct GfxNullSettings {
    bool failSystemCreate = false;
    bool failDeviceCreate = false;
    bool failResourceCreate = false;   // every Create... call fails with GFX_E_OUTOFVIDEOMEMORY
    uint32_t desktopBitsPerPixel = 32;
    uint32_t desktopWidth = 1280;
    uint32_t desktopHeight = 1024;
    bool acceptDisplayModes = true;     // what a display-mode test answers
    uint32_t vertexShaderVersion = GfxVertexShaderVersion(3, 0);
    std::vector<std::string> adapters{"Null adapter"};
    // Extra bytes at the end of every row of uncompressed surfaces, so callers that assume
    // tightly packed rows show up in tests.
    uint32_t rowPadding = 0;
    uint32_t windowWidth = 1280;        // the client size a zero back-buffer size takes
    uint32_t windowHeight = 720;
};

// The OpenGL backend's: where it draws. Into an SDL window (an SDL_Window* made with
// SDL_WINDOW_OPENGL) through SDL2's GL context: either 'sdlWindow', whose context is made with
// the system, or the window 'windowOf' finds for a device's GfxPresentParameters::deviceWindow,
// whose context is made with the device. With neither, into an off-screen back buffer through
// EGL's surfaceless platform, which needs no display and no GPU.
struct GfxGLOptions {
    void* sdlWindow = nullptr;
    std::function<void*(uint64_t deviceWindow)> windowOf;
    bool vsync = true;
    // False decodes DXT textures on upload even where the driver has S3TC.
    bool compressedTextures = true;
    // False maps depth 0..1 with the projection fix-up even where the driver has clip control.
    bool clipControl = true;
    // The desktop a display-mode question answers with headless or when SDL has no answer.
    uint32_t headlessWidth = 1280;
    uint32_t headlessHeight = 720;
};

struct GfxBackendOptions {
    GfxNullSettings null;
    GfxGLOptions gl;
};
