/*
 * Makes XRawResource objects by copying a stream, taking over a filled buffer or reading a file.
 * The object then owns memory from EngineAlloc, which its destructor hands to EngineFree when
 * Unload deletes it.
 */
#include "resources/XResourceHandlerRaw.h"

#include "core/TAutoPtr.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"

#include <cstring>

XRawResource::~XRawResource()
{
    EngineFree(data);
}

void* XResourceHandlerRaw::CreateFromMemory(XFileBuffer& stream)
{
    const int64_t size = stream.GetSize();
    // Checked while still 64 bits wide: 4294967295 passes, 4294967296 would narrow to 0.
    if (size <= 0 || size > static_cast<int64_t>(UINT32_MAX))
        return nullptr;
    auto* raw = new XRawResource;
    raw->data = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(size)));
    raw->size = static_cast<uint32_t>(size);
    std::memcpy(raw->data, stream.GetBuffer(), raw->size);
    return raw;
}

void* XResourceHandlerRaw::AdoptBytes(uint8_t* bytes, uint32_t size)
{
    if (!bytes || size == 0) {
        EngineFree(bytes);
        return nullptr;
    }
    XRawResource* raw;
    // The buffer is already this method's to free, so a failed allocation must not leave it
    // behind.
    try {
        raw = new XRawResource;
    } catch (...) {
        EngineFree(bytes);
        throw;
    }
    raw->data = bytes;
    raw->size = size;
    return raw;
}

void* XResourceHandlerRaw::LoadFromFile(const char* name, int, const char*, uint32_t*)
{
    XFile file;
    if (!file.Open(name, true, false))
        return nullptr;
    const int64_t size = file.GetSize();
    if (size < 0 || size > static_cast<int64_t>(UINT32_MAX))
        return nullptr;
    // The holder deletes the object and its bytes if the allocation or read below throws.
    TAutoPtr<XRawResource> raw(new XRawResource);
    if (size > 0) {
        raw->data = static_cast<uint8_t*>(EngineAlloc(static_cast<size_t>(size)));
        raw->size = static_cast<uint32_t>(size);
        file.Read(raw->data, raw->size);
    }
    return raw.Detach();
}

bool XResourceHandlerRaw::Unload(void* resource)
{
    delete static_cast<XRawResource*>(resource);
    return false;
}
