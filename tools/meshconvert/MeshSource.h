#pragma once
// What the mesh converter reads from a source before it writes a mesh object: one mesh's
// triangles (positions, normals, texture coordinates, 32-bit indices), the names of its
// materials, and, for animated sources, its model (skeleton and animations) in the animation
// layer's model format.

#include "platform/anim/AnimModelFile.h"

#include <cstdint>
#include <string>
#include <vector>

// What a sequence of the mesh plays and is: the model's animation of that name, its class and
// kind (the animation layer's ANIM_CLASS and ANIM_SEQ), loops (0 for ever) and flags as
// XAnimSequence keeps them. Animations without one loop for ever and are selected by name only.
struct SequenceSource {
    std::string animation;
    int32_t animClass = 0;
    int32_t animSeq = 0;
    uint32_t loopCount = 0;
    uint32_t flags = 0;
};

struct MeshSource {
    std::string name;
    std::string sourcePath;
    std::vector<float> positions;   // x, y, z per vertex
    std::vector<float> normals;     // x, y, z per vertex, or empty
    std::vector<float> texCoords;   // u, v per vertex, or empty
    std::vector<uint32_t> indices;  // three per triangle
    // Skinning, or both empty (drawn rigid): per vertex four skeleton bone indices (of the
    // model's skeleton) and their four weights; unused influences weigh 0.
    static constexpr int kInfluences = 4;
    std::vector<uint32_t> boneIndices;
    std::vector<float> boneWeights;
    // The material of each render sub-mesh; parts may name the same one.
    std::vector<std::string> materials;
    std::vector<uint32_t> triangleMaterials;  // an index into 'materials' per triangle, or empty (all 0)
    // The name of the render sub-mesh of each entry of 'materials', or empty: the mesh's name
    // (one material) or "<mesh>_<material>". HUD gauges find their parts by these names.
    std::vector<std::string> partNames;
    // "Type.Type" of the mesh ("Normal", "HUD", "Terrain"); empty keeps the default.
    std::string meshType;
    bool hasModel = false;
    AnimFile model;
    std::vector<SequenceSource> sequences;
    bool collidable = true;
    // The shape placed objects of the mesh collide with unless they choose one, and its
    // placement in the "Collidable.Placement" text form (empty: the identity).
    std::string collidableShape = "Triangle Mesh";
    std::string collidablePlacement;

    size_t VertexCount() const { return positions.size() / 3; }
    // Appends a vertex; its index.
    uint32_t AddVertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    bool IsSkinned() const { return !boneWeights.empty(); }
    // Binds a vertex to up to four bones; vertices before it not yet bound get bone 0, weight 1.
    void BindVertex(uint32_t vertex, const uint32_t bones[kInfluences], const float weights[kInfluences]);
};
