// libFuzzer target: one material record per input through the record reader, as mesh object
// streams are read, and the same bytes as a sub-mesh record of a mesh object with two
// materials. Damaged records must fail with the engine's file error and leave nothing
// allocated; records that load must save and load again.

#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "core/XMessageBox.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XRenderTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

template <class T>
T* ReadRecord(const uint8_t* data, size_t size, int kind)
{
    XFileBuffer stream;
    stream.OpenMemory(const_cast<uint8_t*>(data), size);
    try {
        return static_cast<T*>(XFileObjectTyped::CreateFromStream(stream, kind));
    } catch (QDV_EXCEPTION_TYPE) {
        return nullptr;
    }
}

template <class T>
void SavedLoadsAgain(const T& object, int kind)
{
    XFileBuffer out;
    object.Save(out);
    std::string bytes(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition());
    T* again = ReadRecord<T>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kind);
    if (!again)
        std::abort();
    delete again;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static XMeshObject* meshObject = [] {
        RegisterRenderTypes();
        EnableMessageBoxes(false);
        auto* mesh = new XMeshObject;
        mesh->AddMaterial(new XMaterial);
        mesh->AddMaterial(new XMaterial);
        return mesh;
    }();

    if (XMaterial* material = ReadRecord<XMaterial>(data, size, TypeId::XMaterial)) {
        SavedLoadsAgain(*material, TypeId::XMaterial);
        delete material;
    }
    XMeshLoadScope scope(meshObject);
    if (XMesh* mesh = ReadRecord<XMesh>(data, size, TypeId::XMesh)) {
        SavedLoadsAgain(*mesh, TypeId::XMesh);
        delete mesh;
    }
    return 0;
}
