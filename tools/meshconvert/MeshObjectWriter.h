#pragma once
// Turns a mesh source into the engine's mesh object and writes its files: "<name>.bin", the
// mesh file the mesh table and the mesh handler read (the object with its shared settings,
// bounding sphere, source path, model file and cooked collision mesh), and for animated
// sources "<name>.qanm", the model file on its own. Files are written whole to a temporary
// name and then renamed over the old ones.
//
// Each material entry of the source becomes a material of the basic effect as the material
// list describes it (MaterialList.h; a source without materials gets one named "default"; a
// name a given list lacks is an error), entries naming the same material each a copy of their
// own, and each entry with triangles a render sub-mesh of positions, normals and texture
// coordinates (32 bytes a vertex, 16-bit indices while they suffice, one triangle list) with
// its own bounding sphere. The parts of a source with bone weights are skinned: their vertices
// also carry blend weights (one fewer than the most bones a vertex of the part weighs) and four
// palette indices, and the part its palette of skeleton bones (at most 32), their names and
// inverse rest matrices, one partition, and the vertex-shader variant of that many bones. Sources wind their front faces counter-clockwise, as glTF does; the
// render sub-meshes wind them clockwise, as the engine draws them. The triangles of collidable sources also reach the file as the
// cooked collision mesh. The geometry's buffers are made on g_pGfxDevice, or on a null device
// of the converter's own when there is none.

#include "MaterialList.h"
#include "MeshSource.h"

#include <string>

class XMeshObject;

bool BuildMeshObject(const MeshSource& source, XMeshObject& out, std::string& error,
                     const MaterialList* materials = nullptr);
// The mesh file's bytes.
bool BuildMeshFile(const MeshSource& source, std::string& out, std::string& error,
                   const MaterialList* materials = nullptr);
bool WriteMeshFiles(const MeshSource& source, const std::string& folder, std::string& error,
                    const MaterialList* materials = nullptr);
