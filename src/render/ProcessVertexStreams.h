#pragma once
// ProcessVertexStreams completes an indexed triangle mesh kept as vertex streams. The output
// set names the streams wanted: each is refilled from the input stream of the same name, or
// from the positions, and then the ones still to make are made:
//   "normal"              smooth vertex normals, unless the input has them;
//   "tex0"                a cylindrical projection, unless the input has texture coordinates;
//                         with texCoordMode 2 triangles that wrap round the seam get copies
//                         of their low-side corners with u (or v) one higher; a texMatrix
//                         transforms every texture triple as a point;
//   "tangent"/"binormal"  per-vertex sums of the per-face tangent frames, normalised. With
//                         keepSharedVertices 0, an edge whose two faces' frames differ by more
//                         than smoothingAngle (radians) gets its own copies of both vertices.
// Asking for tangents also makes normals and texture coordinates. The output's vertex count
// grows by the copies made; every stream but "indices" keeps three floats per vertex.
// Reasons for failure are appended to 'errors': a missing "indices" or "position" stream in the
// input or the output ends it at once with false, as does a stream whose length does not match
// the positions or a triangle naming a missing vertex.

#include "core/XMatrix.h"
#include "render/XVertexStreamSet.h"

#include <string>
#include <vector>

constexpr int kTexCoordModeCutSeams = 2;
constexpr int kNormalModeUnitFaces = 5;  // every face adds a unit normal, whatever its corner angle

bool ProcessVertexStreams(std::vector<std::string>& errors, const XVertexStreamSet& input, XVertexStreamSet& output,
                          float smoothingAngle, const Mat4* texMatrix, int keepSharedVertices, int texCoordMode,
                          int normalMode);
