#pragma once
// The shapes the mesh converter makes itself, and their text source:
//
//   Name = crate            the mesh object's name
//   Shape = Box | Grid | Figure | Panels
//   Size = 1 1 1            Box: extents in x, y, z, standing on z = 0
//   Size = 40 40            Grid: extents in x and y, at z = 0, facing up
//   Cells = 8 8             Grid: cells in x and y
//   Radius = 0.3            Figure: half its width
//   Height = 1.8            Figure: its height, standing on z = 0
//   Stride = 1.2            Figure: how far one walk cycle carries it (along -y, its forward)
//   Panel = bar glass -12 -80 24 160 0 0 1 0.5
//                           Panels: one flat part facing +z, a line each: the part's name, its
//                           material, its left and bottom, width and height, and optionally the
//                           texture coordinates of its top-left and bottom-right corners (0 0 1 1)
//   Part = lamp glass 0 0.1 0.12 0.08 0.08 0.03
//                           Box: a further box, a line each: the part's name, its material,
//                           the centre of its base (x, y, z) and its extents in x, y, z; the
//                           first box is then the part named after the mesh
//   Mesh Type = HUD         the mesh's type: Normal (the default), HUD or Terrain
//   Creature Clips = true   Figure: also the "Move" class clips creatures play (idle, walks,
//                           turns, recoils, activation, spawn) and the named "Fire", "flip"
//                           and "backflip"
//   Selection Lift = 20     Panels: the panels skinned to one bone, and the "Move" class clips a
//                           menu's selectable tile plays: its idle at rest, its activation (held
//                           this far up while selected) and its deactivation (back down)
//
// Lines are "Key = value"; '#' starts a comment. The figure is jointed: two legs, a torso and a
// head over a skeleton (root, pelvis, spine, head and two legs), each part skinned to its bones
// (the torso to the pelvis and the spine, blended at the waist), and two animations: "Walk",
// one second of legs swinging with root motion of one stride, and "Idle", a slow sway of the
// spine in place.

#include "MeshSource.h"

#include <string>

void MakeBox(MeshSource& out, float sx, float sy, float sz);
void MakeGroundGrid(MeshSource& out, float sx, float sy, int cellsX, int cellsY);
void MakeJointedFigure(MeshSource& out, float radius, float height, float stride, bool creature = false);
// A Panels mesh made a selectable tile: one bone under every panel, "Move Idle" at rest,
// "Activate" looping at 'lift' units up, "Deactivate" from there back down.
void AddSelectionClips(MeshSource& out, float lift);

// One flat part of a Panels shape: its own render sub-mesh, named, with its own material (a
// copy of its own where parts name the same one).
struct PanelSource {
    std::string name;
    std::string material;
    float left = 0, bottom = 0, width = 1, height = 1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};
void AddPanel(MeshSource& out, const PanelSource& panel);

// A further box of a Box shape: its own render sub-mesh, named, with its own material (a copy
// of its own where parts name the same one).
struct BoxPartSource {
    std::string name;
    std::string material;
    float x = 0, y = 0, z = 0;
    float sx = 1, sy = 1, sz = 1;
};
void AddBoxPart(MeshSource& out, const BoxPartSource& part);

// False, with 'error' saying why, for a text that names no shape or gives bad values.
bool ReadShapeSource(const std::string& text, MeshSource& out, std::string& error);
