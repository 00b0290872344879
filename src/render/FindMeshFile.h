#pragma once
// FindMeshFile looks for a model's source file under the "rtg" folder tree (path kind 16):
// the name with ".gltf" appended, searched depth first from the top folder; when none is
// there, the name with its extension replaced by ".glb". The path out is the folder
// searched, the sub-folder the file lies in followed by "\" (none for the top folder), and the
// file name. False when neither exists or the name would leave the tree. FindRelativeMeshFile
// gives only the part below the top folder (the sub-folder and the file name). Game thread
// only.

#include "core/XPath.h"

struct XResourcePathState;

bool FindMeshFile(const XResourcePathState& paths, const char* name, XPath& out);
bool FindRelativeMeshFile(const XResourcePathState& paths, const char* name, XPath& out);
