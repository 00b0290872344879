#pragma once
// XLightmapLoader reads an area's texture bundle ("lightmaps" folder, the area's name plus
// ".dat"): a uint32 record count, then records of {name hash, byte count, the texture file's
// bytes}. Every record is handed on as a texture from memory under its hash, so the render
// meshes' later lightmap requests find it loaded. Game thread only.
//
// A missing or unopenable bundle, or a record above 16 MiB, makes Load return false (records
// before an oversized one stay loaded). A record whose bytes are not an image creates nothing
// and the load goes on. A file shorter than its records claim throws QDV_EXCEPTION_TYPE 1 from
// ReadLightmapBundle; Load reports it and returns false.

#include <cstdint>
#include <functional>

class XFile;
class XFileBuffer;
class XResourceMgr;
struct XResourcePathState;

constexpr uint32_t kLightmapRecordLimit = 0x1000000;

// Receives each record: its name hash and a stream over its bytes, valid during the call.
using XLightmapSink = std::function<void(uint32_t hash, XFileBuffer& bytes)>;

// Reads every record of an open bundle into 'sink'; false at a record above the limit.
bool ReadLightmapBundle(XFile& file, const XLightmapSink& sink);

class XLightmapLoader {
public:
    XLightmapLoader() = default;
    virtual ~XLightmapLoader() = default;

    // Records every texture with the manager under its hash (reference count 0, listed in the
    // current group); a hash already recorded keeps its texture. The manager's path state
    // locates the bundle.
    bool Load(const char* areaName, XResourceMgr& manager);
    // 'paths' locates the bundle; 'sink' takes the records.
    bool Load(const char* areaName, const XResourcePathState& paths, const XLightmapSink& sink);
};
