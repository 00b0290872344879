#pragma once
// Reads a glTF 2.0 file (".gltf" text with its buffers, or ".glb") into a mesh source: every
// triangle primitive of every mesh node of the default scene, moved by the node's world
// transform (positions, normals, the first texture coordinates, indices), the names of the
// materials in use, and, when the file has a skin, its joints as the model's skeleton (named
// after the mesh) and its animations as the model's animations (linear keys of translation,
// rotation and scale per joint). glTF's frame (+Y up, front +Z) is turned into the engine's
// (+Z up, front -Y) throughout: positions, normals, joint rests and animation keys.
//
// Every accessor is checked against its buffer view and buffer before it is read (its extent in
// 64 bits, refused when it would wrap); a file that is not glTF 2.0, names data it does not
// hold, or has no triangles is refused with a message. Files are read only from the source's own
// folder and only when they are regular files: a buffer uri that is absolute or leaves the
// folder, or names a FIFO or device, is refused rather than opened.

#include "MeshSource.h"

#include <string>

// Whether 'path' is a regular file (a FIFO or device would block or never end when read).
bool IsRegularFile(const std::string& path);

bool ImportGltfFile(const std::string& path, MeshSource& out, std::string& error);
// The same from the text of a ".gltf" whose buffers are embedded (data URIs).
bool ImportGltfText(const std::string& text, MeshSource& out, std::string& error);
