#include "MeshSource.h"

uint32_t MeshSource::AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    const uint32_t index = static_cast<uint32_t>(VertexCount());
    positions.insert(positions.end(), {x, y, z});
    normals.insert(normals.end(), {nx, ny, nz});
    texCoords.insert(texCoords.end(), {u, v});
    return index;
}

void MeshSource::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    indices.insert(indices.end(), {a, b, c});
}
