#pragma once
// What a graphics backend is created with (GfxSystem::Create): each backend reads its own part.
// The run's backend chooser fills them in from the run options; tests give their own.

#include "platform/gfx/GfxDevice.h"

#include <cstdint>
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

struct GfxBackendOptions {
    GfxNullSettings null;
};
