#include "ProceduralShapes.h"

#include <clocale>
#include <cmath>
#include <map>
#include <sstream>

namespace {

constexpr float kPi = 3.14159265f;

void AddQuad(MeshSource& out, const float corners[4][3], const float normal[3])
{
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    uint32_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = out.AddVertex(corners[i][0], corners[i][1], corners[i][2], normal[0], normal[1], normal[2], uv[i][0],
                             uv[i][1]);
    out.AddTriangle(v[0], v[1], v[2]);
    out.AddTriangle(v[0], v[2], v[3]);
}

AnimTransform At(float x, float y, float z)
{
    AnimTransform t;
    t.flags = ANIM_HAS_POSITION;
    t.position[0] = x;
    t.position[1] = y;
    t.position[2] = z;
    return t;
}

// Keys of a rotation about x swinging from +angle to -angle and back over one second.
void Swing(AnimTrackGroup& group, const char* bone, float angle)
{
    const int track = group.AddTrack(bone);
    const float times[3] = {0.0f, 0.5f, 1.0f};
    float values[12];
    const float angles[3] = {angle, -angle, angle};
    for (int k = 0; k < 3; ++k) {
        values[4 * k + 0] = std::sin(angles[k] / 2);
        values[4 * k + 1] = 0;
        values[4 * k + 2] = 0;
        values[4 * k + 3] = std::cos(angles[k] / 2);
    }
    group.SetCurve(track, ANIM_CURVE_ORIENTATION, times, values, 3);
}

}  // namespace

void MakeBox(MeshSource& out, float sx, float sy, float sz)
{
    const float x = sx / 2, y = sy / 2;
    const float faces[6][4][3] = {
        {{-x, -y, sz}, {x, -y, sz}, {x, y, sz}, {-x, y, sz}},   // top
        {{-x, y, 0}, {x, y, 0}, {x, -y, 0}, {-x, -y, 0}},       // bottom
        {{-x, -y, 0}, {x, -y, 0}, {x, -y, sz}, {-x, -y, sz}},   // front (-y)
        {{x, y, 0}, {-x, y, 0}, {-x, y, sz}, {x, y, sz}},       // back
        {{x, -y, 0}, {x, y, 0}, {x, y, sz}, {x, -y, sz}},       // right
        {{-x, y, 0}, {-x, -y, 0}, {-x, -y, sz}, {-x, y, sz}},   // left
    };
    const float normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int f = 0; f < 6; ++f)
        AddQuad(out, faces[f], normals[f]);
}

void MakeGroundGrid(MeshSource& out, float sx, float sy, int cellsX, int cellsY)
{
    for (int j = 0; j <= cellsY; ++j) {
        for (int i = 0; i <= cellsX; ++i) {
            const float u = static_cast<float>(i) / cellsX, v = static_cast<float>(j) / cellsY;
            out.AddVertex((u - 0.5f) * sx, (v - 0.5f) * sy, 0, 0, 0, 1, u * cellsX, v * cellsY);
        }
    }
    const uint32_t row = static_cast<uint32_t>(cellsX + 1);
    for (int j = 0; j < cellsY; ++j) {
        for (int i = 0; i < cellsX; ++i) {
            const uint32_t a = j * row + i;
            out.AddTriangle(a, a + 1, a + row + 1);
            out.AddTriangle(a, a + row + 1, a + row);
        }
    }
}

void MakeCapsuleFigure(MeshSource& out, float radius, float height, float stride)
{
    // The capsule: rings from the bottom pole to the top pole, a hemisphere at each end.
    const int sides = 12, capRings = 4;
    const float cylinder = std::fmax(0.0f, height - 2 * radius);
    std::vector<std::pair<float, float>> rings;   // (z, ring radius)
    for (int r = 0; r <= capRings; ++r) {
        const float a = -kPi / 2 + (kPi / 2) * r / capRings;
        rings.push_back({radius + radius * std::sin(a), radius * std::cos(a)});
    }
    for (int r = 0; r <= capRings; ++r) {
        const float a = (kPi / 2) * r / capRings;
        rings.push_back({radius + cylinder + radius * std::sin(a), radius * std::cos(a)});
    }
    for (size_t r = 0; r < rings.size(); ++r) {
        for (int s = 0; s <= sides; ++s) {
            const float a = 2 * kPi * s / sides;
            const float cx = std::cos(a), cy = std::sin(a);
            const float z = rings[r].first, rr = rings[r].second;
            const float nz = (z - std::fmin(std::fmax(z, radius), radius + cylinder)) / radius;
            const float nr = std::sqrt(std::fmax(0.0f, 1 - nz * nz));
            out.AddVertex(rr * cx, rr * cy, z, nr * cx, nr * cy, nz, static_cast<float>(s) / sides,
                          z / height);
        }
    }
    const uint32_t row = sides + 1;
    for (uint32_t r = 0; r + 1 < rings.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(sides); ++s) {
            const uint32_t a = r * row + s;
            out.AddTriangle(a, a + 1, a + row + 1);
            out.AddTriangle(a, a + row + 1, a + row);
        }
    }

    out.hasModel = true;
    out.collidable = false;   // figures collide through their character controller
    AnimModel& model = out.model.model;
    model.name = out.name;
    AnimSkeleton& skeleton = model.skeleton;
    skeleton.SetName(out.name);
    skeleton.AddBone("root", -1, AnimTransform(), AnimMat4(), 0.1f);
    skeleton.AddBone("pelvis", 0, At(0, 0, height * 0.5f), AnimMat4(), 0.05f);
    skeleton.AddBone("spine", 1, At(0, 0, height * 0.2f), AnimMat4(), 0.02f);
    skeleton.AddBone("head", 2, At(0, 0, height * 0.2f), AnimMat4(), 0.01f);
    skeleton.AddBone("leg_l", 1, At(-radius * 0.5f, 0, 0), AnimMat4(), 0.01f);
    skeleton.AddBone("leg_r", 1, At(radius * 0.5f, 0, 0), AnimMat4(), 0.01f);
    skeleton.ComputeInverseWorldRest();

    AnimAnimation& walk = out.model.animations.emplace_back();
    walk.SetName("Walk");
    walk.SetDuration(1.0f);
    AnimTrackGroup& walking = walk.AddTrackGroup(out.name);
    walking.SetLoopTranslation(0, -stride, 0);
    Swing(walking, "leg_l", 0.5f);
    Swing(walking, "leg_r", -0.5f);
    AnimAnimation& idle = out.model.animations.emplace_back();
    idle.SetName("Idle");
    idle.SetDuration(1.0f);
    Swing(idle.AddTrackGroup(out.name), "spine", 0.05f);   // breathing
}

bool ReadShapeSource(const std::string& text, MeshSource& out, std::string& error)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        auto trim = [](std::string s) {
            const size_t a = s.find_first_not_of(" \t\r");
            const size_t b = s.find_last_not_of(" \t\r");
            return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
        };
        values[trim(line.substr(0, equals))] = trim(line.substr(equals + 1));
    }
    auto numbers = [&](const char* key, int count, float* out, const float* fallback) {
        auto found = values.find(key);
        if (found == values.end()) {
            for (int i = 0; i < count; ++i)
                out[i] = fallback[i];
            return true;
        }
        std::istringstream in(found->second);
        in.imbue(std::locale::classic());
        for (int i = 0; i < count; ++i) {
            if (!(in >> out[i]) || !std::isfinite(out[i]) || out[i] <= 0) {
                error = std::string(key) + ": expected " + std::to_string(count) + " positive numbers";
                return false;
            }
        }
        return true;
    };
    out.name = values["Name"];
    if (out.name.empty()) {
        error = "Name: missing";
        return false;
    }
    const std::string shape = values["Shape"];
    if (shape == "Box") {
        const float fallback[3] = {1, 1, 1};
        float size[3];
        if (!numbers("Size", 3, size, fallback))
            return false;
        MakeBox(out, size[0], size[1], size[2]);
    } else if (shape == "Grid") {
        const float fallbackSize[2] = {10, 10}, fallbackCells[2] = {4, 4};
        float size[2], cells[2];
        if (!numbers("Size", 2, size, fallbackSize) || !numbers("Cells", 2, cells, fallbackCells))
            return false;
        if (cells[0] > 256 || cells[1] > 256) {
            error = "Cells: at most 256 a side";
            return false;
        }
        MakeGroundGrid(out, size[0], size[1], static_cast<int>(cells[0]), static_cast<int>(cells[1]));
    } else if (shape == "Figure") {
        const float r0 = 0.3f, h0 = 1.8f, s0 = 1.2f;
        float radius, height, stride;
        if (!numbers("Radius", 1, &radius, &r0) || !numbers("Height", 1, &height, &h0) ||
            !numbers("Stride", 1, &stride, &s0))
            return false;
        MakeCapsuleFigure(out, radius, height, stride);
    } else {
        error = "Shape: expected Box, Grid or Figure, not \"" + shape + "\"";
        return false;
    }
    if (auto found = values.find("Collidable Shape"); found != values.end())
        out.collidableShape = found->second;
    for (const char* material : {"Material"}) {
        auto found = values.find(material);
        if (found != values.end())
            out.materials.push_back(found->second);
    }
    return true;
}
