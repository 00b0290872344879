#pragma once
// What the mesh converter reads from a source before it writes a mesh object: one mesh's
// triangles (positions, normals, texture coordinates, 32-bit indices), the names of its
// materials, and, for animated sources, its model (skeleton and animations) in the animation
// layer's model format.

#include "platform/anim/AnimModelFile.h"

#include <cstdint>
#include <string>
#include <vector>

struct MeshSource {
    std::string name;
    std::string sourcePath;
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<float> normals;     // x, y, z per vertex, or empty
    std::vector<float> texCoords;   // u, v per vertex, or empty
    std::vector<uint32_t> indices;  // three per triangle
    std::vector<std::string> materials;
    std::vector<uint32_t> triangleMaterials;  // an index into 'materials' per triangle, or empty (all 0)
    bool hasModel = false;
    AnimFile model;
    bool collidable = true;
    // The shape placed objects of the mesh collide with unless they choose one.
    std::string collidableShape = "Triangle Mesh";

    size_t VertexCount() const { return positions.size() / 3; }
    // Appends a vertex; its index.
    uint32_t AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
};
