/*
 * Finds an area's lightmap bundle, reads it record by record and passes each record's hash and
 * bytes to a sink. The manager overload of Load supplies a sink that registers textures and
 * otherwise goes through the path-based overload. That one opens the file and turns engine
 * exceptions into a report and a false result.
 */
#include "render/XLightmapLoader.h"

#include "core/XExceptionReport.h"
#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XFileSystem.h"
#include "core/XMemory.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "render/XTextureResources.h"
#include "resources/XResourceKind.h"
#include "resources/XResourceMgr.h"

namespace {

// A block of the engine's heap freed on every way out, exceptions included.
struct XRecordBlock {
    // A size of zero allocates nothing and leaves data null.
    explicit XRecordBlock(size_t size) : data(size ? EngineAlloc(size) : nullptr) {}
    ~XRecordBlock() { EngineFree(data); }
    XRecordBlock(const XRecordBlock&) = delete;
    XRecordBlock& operator=(const XRecordBlock&) = delete;
    void* data;
};

} // namespace

bool ReadLightmapBundle(XFile& file, const XLightmapSink& sink)
{
    uint32_t count = 0;
    file.ReadPod(count);
    const int64_t size = file.GetSize();
    for (uint32_t record = 0; record < count; ++record) {
        uint32_t hash = 0, bytes = 0;
        file.ReadPod(hash);
        file.ReadPod(bytes);
        // The limit itself is accepted: 16777216 bytes pass, 16777217 end the read.
        if (bytes > kLightmapRecordLimit)
            return false;
        // A record longer than what is left would fail its read anyway; failing before the
        // block is allocated keeps a damaged count from asking for 16 MiB.
        if (static_cast<int64_t>(bytes) > size - file.Seek(0, os::FILE_CURRENT))
            ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
        // Declared before the stream, so it is destroyed after it and the bytes outlive their
        // reader.
        XRecordBlock block(bytes);
        file.Read(block.data, bytes);
        XFileBuffer stream;
        stream.OpenMemory(block.data, bytes);
        sink(hash, stream);
    }
    return true;
}

bool XLightmapLoader::Load(const char* areaName, const XResourcePathState& paths, const XLightmapSink& sink)
{
    XPath path;
    // The tests run in order: a null name never reaches the path code, and the extension is on
    // before the file is looked for. A missing bundle returns false without a report.
    if (!areaName || !GetResourcePath(paths, path, RESOURCE_PATH_LIGHTMAPS, areaName, RESOURCE_SUBFOLDER_MEDIA_PC) ||
        !path.Append(".dat") || !FileExists(path))
        return false;
    XFile file;
    if (!file.Open(path, true, true))
        return false;
    try {
        return ReadLightmapBundle(file, sink);
    } catch (QDV_EXCEPTION_TYPE kind) {
        // Engine exceptions thrown by the sink end up here too, not just failed reads.
        ReportEngineException(kind, path);
        return false;
    }
}

bool XLightmapLoader::Load(const char* areaName, XResourceMgr& manager)
{
    return Load(areaName, PathStateOf(manager), [&manager](uint32_t hash, XFileBuffer& bytes) {
        manager.AddResourceFromMemory(bytes, RESOURCE_TEXTURE, hash);
    });
}
