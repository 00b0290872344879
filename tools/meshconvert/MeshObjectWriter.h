#pragma once
// Turns a mesh source into the engine's mesh object and writes its files: "<name>.bin", the
// mesh file the mesh table and the mesh handler read (the object with its shared settings,
// bounding sphere, source path, model file and cooked collision mesh), and for animated
// sources "<name>.qanm", the model file on its own. Files are written whole to a temporary
// name and then renamed over the old ones.
//
// The render sub-meshes and materials are left out until the renderer's sub-mesh and material
// writers exist; the triangles reach the file as the cooked collision mesh of collidable
// sources.

#include "MeshSource.h"

#include <string>

class XMeshObject;

bool BuildMeshObject(const MeshSource& source, XMeshObject& out, std::string& error);
// The mesh file's bytes.
bool BuildMeshFile(const MeshSource& source, std::string& out, std::string& error);
bool WriteMeshFiles(const MeshSource& source, const std::string& folder, std::string& error);
