/*
 * Grows the mesh's flat arrays by whole vertices, triangles and bone bindings, so that one vertex
 * index finds its place in each.
 */
#include "MeshSource.h"

uint32_t MeshSource::AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v)
{
    // Taken before the inserts, since the count comes from the size of 'positions'.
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

void MeshSource::BindVertex(uint32_t vertex, const uint32_t bones[kInfluences], const float weights[kInfluences])
{
    const size_t needed = (static_cast<size_t>(vertex) + 1) * kInfluences;
    // Binding vertex 2 first needs 12 entries: three passes, the last then overwritten below.
    while (boneWeights.size() < needed) {
        boneIndices.insert(boneIndices.end(), {0, 0, 0, 0});
        boneWeights.insert(boneWeights.end(), {1, 0, 0, 0});
    }
    for (int k = 0; k < kInfluences; ++k) {
        boneIndices[vertex * kInfluences + k] = bones[k];
        boneWeights[vertex * kInfluences + k] = weights[k];
    }
}
