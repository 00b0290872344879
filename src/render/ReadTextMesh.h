#pragma once
// ReadTextMesh reads a triangle mesh from its plain text form into a vertex-stream set, so the
// mesh tools can be run on hand-made meshes. One record a line, fields separated by blanks,
// '#' starts a comment:
//   v x y z        a position
//   vt u v [w]     texture coordinates (w defaults to 1); none, or one per position, in order
//   f a b c        a triangle of position numbers, counted from 0
// Numbers are read in the "C" form whatever the locale. The set receives "position",
// "indices" and, when the text has them, "tex0". On a malformed line, a count that does not
// match or a triangle naming a missing position it returns false with the reason (and the
// line) in 'error', and leaves the set as it was.

#include "render/XVertexStreamSet.h"

#include <string>
#include <string_view>

bool ReadTextMesh(std::string_view text, XVertexStreamSet& mesh, std::string& error);
