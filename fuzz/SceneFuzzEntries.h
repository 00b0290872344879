#pragma once
// The scene's object files as the fuzz targets read them: one input is one whole file (its
// version word first), read from memory through the loaders the scene uses. A damaged file
// must fail with the engine exception and leave nothing allocated; the area names a region
// file lists and the regions a scene file lists are looked for below the working folder,
// where the fuzzers keep none, so they fail as missing files.

#include "camera/XCameraTypes.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "game/items/XItemTypes.h"
#include "objects/XObjectFileHeader.h"
#include "objects/XObjectModelTypes.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"
#include "scene/XSceneTypes.h"
#include "scene/XSceneWin32.h"

#include <cstddef>
#include <cstdint>

namespace fuzz {

inline void Prepare()
{
    static const bool ready = [] {
        RegisterObjectModelTypes();
        RegisterSceneTypes();
        // Areas hold cameras, splines and triggers, and placed meshes the destructibles' rule
        // objects.
        RegisterCameraTypes();
        RegisterItemTypes();
        EnableMessageBoxes(false);
        return true;
    }();
    (void)ready;
}

// Runs 'read' over a stream of the input; the engine exception is the expected failure.
template <class Read>
void ReadInput(const uint8_t* data, size_t size, Read read)
{
    Prepare();
    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), size);
    try {
        if (ReadObjectFileHeader(stream))
            read(stream);
    } catch (QDV_EXCEPTION_TYPE) {
    }
}

inline void ReadAreaFile(const uint8_t* data, size_t size)
{
    ReadInput(data, size, [](XFile& stream) { delete XAreaBase::CreateFromStream(stream); });
}

inline void ReadRegionFile(const uint8_t* data, size_t size)
{
    ReadInput(data, size, [](XFile& stream) { delete XRegionBase::ReadRegionRecord(stream, "Fuzz\\"); });
}

inline void ReadSceneFile(const uint8_t* data, size_t size)
{
    static XSceneWin32 scene;  // like the engine's: one scene that every load goes into
    scene.SetLoadAllRegions(true);
    ReadInput(data, size, [](XFile& stream) { XFileObjectTyped::LoadFromStream(scene, stream); });
}

}  // namespace fuzz
