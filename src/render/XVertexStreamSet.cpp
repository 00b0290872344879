/*
 * Keeps the streams in a deque in order of addition, with a map from each name to its position.
 */
#include "render/XVertexStreamSet.h"

XVertexStream& XVertexStreamSet::Add(const std::string& name)
{
    auto found = m_positions.find(name);
    if (found != m_positions.end())
        return m_streams[found->second];
    // The position is the size before the append, so this comes first: the third stream gets 2.
    m_positions.emplace(name, m_streams.size());
    XVertexStream& stream = m_streams.emplace_back();
    stream.name = name;
    return stream;
}

XVertexStream* XVertexStreamSet::Find(const std::string& name)
{
    auto found = m_positions.find(name);
    return found == m_positions.end() ? nullptr : &m_streams[found->second];
}

const XVertexStream* XVertexStreamSet::Find(const std::string& name) const
{
    auto found = m_positions.find(name);
    return found == m_positions.end() ? nullptr : &m_streams[found->second];
}
