#pragma once
// The bytes of region and area files as the engine writes them, for tests that put them in a
// scene folder.

#include "SceneTestSupport.h"

#include "core/XFileBuffer.h"
#include "scene/XArea.h"

#include <string>
#include <vector>

// A region file: version, the XRegion record (type id, name, its three members), the area
// count and the area file names.
inline std::string RegionFile(const std::string& name, const std::vector<std::string>& areas, int32_t version = 519,
                              int32_t contentArchive = 0)
{
    Bytes bytes;
    bytes.Int(version).Int(TypeId::XRegion).String(name).String("Region " + name).String("icon").Int(contentArchive);
    bytes.Int(static_cast<int32_t>(areas.size()));
    for (const std::string& area : areas)
        bytes.String(area);
    return bytes.Get();
}

// An area file: the version word, then the record of an area of that name as the engine
// writes it.
inline std::string AreaFile(const std::string& name, int32_t timeToComplete = 300, int32_t version = 519)
{
    XArea area;
    area.SetName(name.c_str());
    area.SetTraitText("Statistics.Time To Complete", std::to_string(timeToComplete).c_str());
    XFileBuffer buffer;
    area.Save(buffer);
    return Bytes().Int(version).Raw(std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition())).Get();
}

