#pragma once
// ProjectCylindricalTexCoords gives every vertex texture coordinates by wrapping a cylinder
// around the mesh: its axis runs through the centre of the positions' bounding box along the
// box's longest side (x wins ties with either other side, then z wins over y). u is the angle
// round the axis, a quarter turn on from the atan2 angle of the two other sides (the smaller
// one as its first argument), in [0, 1); v runs along the axis from 0 at its lower end to 1 at
// its upper end. The third value is 1.

#include <vector>

// 'positions' holds three floats per vertex; 'tex' is resized to match.
void ProjectCylindricalTexCoords(const std::vector<float>& positions, std::vector<float>& tex);
