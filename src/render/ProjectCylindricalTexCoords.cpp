#include "render/ProjectCylindricalTexCoords.h"

#include "core/XVector.h"

#include <algorithm>
#include <cmath>

void ProjectCylindricalTexCoords(const std::vector<float>& positions, std::vector<float>& tex)
{
    const size_t vertexCount = positions.size() / 3;
    tex.assign(vertexCount * 3, 1.0f);
    if (vertexCount == 0)
        return;

    Vec3 low(positions[0], positions[1], positions[2]), high = low;
    for (size_t v = 1; v < vertexCount; ++v) {
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], positions[v * 3 + i]);
            high[i] = std::max(high[i], positions[v * 3 + i]);
        }
    }
    const Vec3 extent = high - low;
    const Vec3 centre = (low + high) * 0.5f;

    // 'across' is the other side of smaller extent, 'from' the remaining one.
    int axis, across;
    if (extent.x >= extent.y && extent.x >= extent.z) {
        axis = 0;
        across = extent.y <= extent.z ? 1 : 2;
    } else if (extent.z >= extent.x && extent.z >= extent.y) {
        axis = 2;
        across = extent.y <= extent.x ? 1 : 0;
    } else {
        axis = 1;
        across = extent.x <= extent.z ? 0 : 2;
    }
    const int from = 3 - axis - across;

    for (size_t v = 0; v < vertexCount; ++v) {
        const Vec3 d = centre - Vec3(positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]);
        float s = d[from];
        // Keeps points on the axis plane off atan2's branch cut in a defined way.
        if (std::fabs(s) < 0.0001f)
            s = std::copysign(0.0001f, s);
        float u = std::atan2(d[across], s) / 3.1415927f * 0.5f + 0.5f;
        // Positions all at one point have no length along the axis: v takes its middle.
        float t = extent[axis] > 0.0f ? d[axis] / extent[axis] + 0.5f : 0.5f;
        u = std::clamp(u, 0.0f, 1.0f);
        t = std::clamp(t, 0.0f, 1.0f);
        u -= 0.25f;
        if (u < 0.0f)
            u += 1.0f;
        tex[v * 3] = u;
        tex[v * 3 + 1] = 1.0f - t;
    }
}
