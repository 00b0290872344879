#pragma once
// The kinds of resource the resource manager keeps. The value indexes the manager's handler
// table and is stored in the data archive's entries, so the numbers are part of that format.

enum XResourceKind : int {
    RESOURCE_TEXTURE = 0,
    RESOURCE_CUBE_TEXTURE = 1,
    RESOURCE_SKYBOX_TEXTURE = 2,
    RESOURCE_MESH = 3,
    RESOURCE_PARTICLE = 4,
    RESOURCE_FONT = 5,
    RESOURCE_RAW = 6,
    RESOURCE_INTERFACE_TEXTURE = 7,
    RESOURCE_KIND_COUNT = 8,
};

inline bool IsResourceKind(int kind)
{
    return kind >= 0 && kind < RESOURCE_KIND_COUNT;
}
