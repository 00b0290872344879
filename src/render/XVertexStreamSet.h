#pragma once
// XVertexStreamSet holds an indexed triangle mesh as named streams, in the order they were
// added and found by name. A stream has an array of 32-bit integers and an array of floats:
// "indices" uses the integers (three per triangle), every other stream the floats, three per
// vertex. References to streams stay valid while the set lives; streams are never removed.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

inline constexpr const char* kStreamIndices = "indices";
inline constexpr const char* kStreamPosition = "position";
inline constexpr const char* kStreamNormal = "normal";
inline constexpr const char* kStreamTangent = "tangent";
inline constexpr const char* kStreamBinormal = "binormal";
inline constexpr const char* kStreamTex0 = "tex0";  // u, v and a third value

struct XVertexStream {
    std::string name;
    std::vector<uint32_t> integers;
    std::vector<float> floats;
};

class XVertexStreamSet {
public:
    // The stream of that name, added empty at the end when the set has none.
    XVertexStream& Add(const std::string& name);
    XVertexStream* Find(const std::string& name);
    const XVertexStream* Find(const std::string& name) const;
    bool Has(const std::string& name) const { return m_positions.count(name) != 0; }

    int GetStreamCount() const { return int(m_streams.size()); }
    XVertexStream& GetStream(int position) { return m_streams[position]; }
    const XVertexStream& GetStream(int position) const { return m_streams[position]; }

private:
    std::deque<XVertexStream> m_streams;
    std::map<std::string, size_t> m_positions;
};
