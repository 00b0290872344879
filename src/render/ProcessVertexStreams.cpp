#include "render/ProcessVertexStreams.h"

#include "core/XVector.h"
#include "render/ProjectCylindricalTexCoords.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

Vec3 GetTriple(const std::vector<float>& floats, uint32_t vertex)
{
    const size_t at = size_t(vertex) * 3;
    return {floats[at], floats[at + 1], floats[at + 2]};
}

void SetTriple(std::vector<float>& floats, uint32_t vertex, const Vec3& value)
{
    const size_t at = size_t(vertex) * 3;
    floats[at] = value.x;
    floats[at + 1] = value.y;
    floats[at + 2] = value.z;
}

void AppendTriple(std::vector<float>& floats, uint32_t vertex)
{
    const Vec3 copy = GetTriple(floats, vertex);  // taken first: the append may move the array
    floats.insert(floats.end(), {copy.x, copy.y, copy.z});
}

// The mesh while it is processed: the output's streams, and texture coordinates kept aside
// when tangents need the input's and the output does not want them.
struct MeshWork {
    explicit MeshWork(XVertexStreamSet& set)
        : output(set), indices(set.Find(kStreamIndices)->integers), positions(set.Find(kStreamPosition)->floats),
          vertexCount(uint32_t(positions.size() / 3))
    {
    }

    XVertexStreamSet& output;
    std::vector<uint32_t>& indices;
    std::vector<float>& positions;
    uint32_t vertexCount;
    std::vector<float> asideTex;
    bool hasAsideTex = false;
    std::vector<std::vector<uint32_t>> links;  // per vertex: seam copies and what they copy

    uint32_t GetTriangleCount() const { return uint32_t(indices.size() / 3); }
    Vec3 Position(uint32_t corner) const { return GetTriple(positions, indices[corner]); }

    // Appends a copy of the vertex to every stream but "indices"; returns its number.
    uint32_t CopyVertex(uint32_t vertex)
    {
        for (int s = 0; s < output.GetStreamCount(); ++s) {
            XVertexStream& stream = output.GetStream(s);
            if (stream.name != kStreamIndices)
                AppendTriple(stream.floats, vertex);
        }
        if (hasAsideTex)
            AppendTriple(asideTex, vertex);
        links.emplace_back();
        return vertexCount++;
    }
};

struct FaceFrame {
    Vec3 tangent;
    Vec3 binormal;
    Vec3 normal;
};

bool CheckStreams(std::vector<std::string>& errors, const MeshWork& mesh, const std::vector<float>* inputTex)
{
    auto fail = [&](const std::string& text) {
        errors.push_back(text);
        return false;
    };
    const size_t vertexFloats = size_t(mesh.vertexCount) * 3;
    for (int s = 0; s < mesh.output.GetStreamCount(); ++s) {
        const XVertexStream& stream = mesh.output.GetStream(s);
        if (stream.name != kStreamIndices && stream.floats.size() != vertexFloats)
            return fail("Stream " + stream.name + " has " + std::to_string(stream.floats.size()) + " floats for " +
                        std::to_string(mesh.vertexCount) + " vertices");
    }
    if (inputTex && inputTex->size() != vertexFloats)
        return fail("Stream tex0 of the input has " + std::to_string(inputTex->size()) + " floats for " +
                    std::to_string(mesh.vertexCount) + " vertices");
    if (mesh.indices.size() % 3 != 0)
        return fail("Stream indices has " + std::to_string(mesh.indices.size()) + " entries, not three per triangle");
    for (uint32_t index : mesh.indices)
        if (index >= mesh.vertexCount)
            return fail("Index " + std::to_string(index) + " out of range for " + std::to_string(mesh.vertexCount) +
                        " vertices");
    return true;
}

bool IsFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The unit direction from 'a' to 'b'. Corners far apart overflow a float's difference or its
// squared length; those are measured in double so the normals stay finite.
Vec3 EdgeDirection(const Vec3& a, const Vec3& b)
{
    const Vec3 edge = b - a;
    if (std::isfinite(edge.x * edge.x + edge.y * edge.y + edge.z * edge.z))
        return edge.Normalized();
    const double x = double(b.x) - a.x, y = double(b.y) - a.y, z = double(b.z) - a.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    return Vec3(float(x / length), float(y / length), float(z / length));
}

void MakeNormals(MeshWork& mesh, std::vector<float>& normals, int normalMode)
{
    normals.assign(size_t(mesh.vertexCount) * 3, 0.0f);
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t) {
        const Vec3 p0 = mesh.Position(t * 3), p1 = mesh.Position(t * 3 + 1), p2 = mesh.Position(t * 3 + 2);
        Vec3 face = Cross(EdgeDirection(p0, p1), EdgeDirection(p0, p2));
        if (normalMode == kNormalModeUnitFaces)
            face.Normalize();
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = mesh.indices[t * 3 + k];
            SetTriple(normals, v, GetTriple(normals, v) + face);
        }
    }
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        SetTriple(normals, v, GetTriple(normals, v).Normalized());
}

// A triangle edge whose corners lie half the texture or more apart in u (then in v) wraps
// round the seam: its lower corner gets a copy one texture higher.
void CutSeams(MeshWork& mesh, std::vector<float>& tex)
{
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t) {
        for (int component = 0; component < 2; ++component) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t c0 = t * 3 + k, c1 = t * 3 + (k + 1) % 3;
                const float a = tex[size_t(mesh.indices[c0]) * 3 + component];
                const float b = tex[size_t(mesh.indices[c1]) * 3 + component];
                if (!(std::fabs(a - b) >= 0.5f))
                    continue;
                const uint32_t corner = a < b ? c0 : c1;
                const uint32_t original = mesh.indices[corner];
                const uint32_t copy = mesh.CopyVertex(original);
                tex[size_t(copy) * 3 + component] += 1.0f;
                mesh.links[original].push_back(copy);
                mesh.links[copy].push_back(original);
                mesh.indices[corner] = copy;
            }
        }
    }
}

std::vector<FaceFrame> MakeFaceFrames(const MeshWork& mesh, const std::vector<float>& tex)
{
    std::vector<FaceFrame> frames(mesh.GetTriangleCount());
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t) {
        const Vec3 p0 = mesh.Position(t * 3), p1 = mesh.Position(t * 3 + 1), p2 = mesh.Position(t * 3 + 2);
        const Vec3 t0 = GetTriple(tex, mesh.indices[t * 3]);
        const Vec3 t1 = GetTriple(tex, mesh.indices[t * 3 + 1]);
        const Vec3 t2 = GetTriple(tex, mesh.indices[t * 3 + 2]);
        FaceFrame& frame = frames[t];
        for (int i = 0; i < 3; ++i) {
            const Vec3 e1(p1[i] - p0[i], t1.x - t0.x, t1.y - t0.y);
            const Vec3 e2(p2[i] - p0[i], t2.x - t0.x, t2.y - t0.y);
            const Vec3 n = Cross(e1, e2);
            if (std::fabs(n.x) > 1e-6f) {
                frame.tangent[i] = -n.y / n.x;
                frame.binormal[i] = -n.z / n.x;
            }
        }
        frame.tangent.Normalize();
        frame.binormal.Normalize();
        // A frame that overflowed on huge coordinates counts as a degenerate triangle's.
        if (!IsFinite(frame.tangent))
            frame.tangent = Vec3(0.0f, 0.0f, 0.0f);
        if (!IsFinite(frame.binormal))
            frame.binormal = Vec3(0.0f, 0.0f, 0.0f);
        frame.normal = Cross(frame.tangent, frame.binormal).Normalized();
    }
    return frames;
}

// An edge shared with an earlier face whose frame differs by more than the smoothing angle
// gets copies of both its vertices for this face.
void SplitSharpEdges(MeshWork& mesh, const std::vector<FaceFrame>& frames, float smoothingAngle)
{
    const float cosLimit = std::cos(smoothingAngle);
    std::unordered_map<uint64_t, uint32_t> firstFace;
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t c0 = t * 3 + k, c1 = t * 3 + (k + 1) % 3;
            const uint32_t v0 = mesh.indices[c0], v1 = mesh.indices[c1];
            const uint64_t key = v0 < v1 ? uint64_t(v0) << 32 | v1 : uint64_t(v1) << 32 | v0;
            const auto [found, added] = firstFace.try_emplace(key, t);
            if (added || found->second == t)
                continue;
            const FaceFrame& a = frames[found->second];
            const FaceFrame& b = frames[t];
            if (std::fabs(Dot(a.tangent, b.tangent)) < cosLimit || std::fabs(Dot(a.binormal, b.binormal)) < cosLimit ||
                std::fabs(Dot(a.normal, b.normal)) < cosLimit) {
                const uint32_t copy0 = mesh.CopyVertex(v0);
                const uint32_t copy1 = mesh.CopyVertex(v1);
                mesh.indices[c0] = copy0;
                mesh.indices[c1] = copy1;
            }
        }
    }
}

uint32_t FindGroup(std::vector<uint32_t>& parent, uint32_t v)
{
    while (parent[v] != v)
        v = parent[v] = parent[parent[v]];
    return v;
}

// Each vertex's frame is the normalised sum of its faces' frames. Seam copies and the vertices
// they copy form one group that shares the sum of the whole group, so both sides of a seam
// get the same frame.
void SumTangents(MeshWork& mesh, const std::vector<FaceFrame>& frames, bool linked)
{
    std::vector<Vec3> tangents(mesh.vertexCount), binormals(mesh.vertexCount);
    for (uint32_t t = 0; t < mesh.GetTriangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const uint32_t v = mesh.indices[t * 3 + k];
            tangents[v] += frames[t].tangent;
            binormals[v] += frames[t].binormal;
        }
    }
    if (linked) {
        std::vector<uint32_t> parent(mesh.vertexCount);
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            parent[v] = v;
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            for (uint32_t w : mesh.links[v])
                parent[FindGroup(parent, v)] = FindGroup(parent, w);
        std::vector<Vec3> groupTangents(mesh.vertexCount), groupBinormals(mesh.vertexCount);
        for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
            groupTangents[FindGroup(parent, v)] += tangents[v];
            groupBinormals[FindGroup(parent, v)] += binormals[v];
        }
        for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
            tangents[v] = groupTangents[FindGroup(parent, v)];
            binormals[v] = groupBinormals[FindGroup(parent, v)];
        }
    }
    std::vector<float>& tangentOut = mesh.output.Add(kStreamTangent).floats;
    std::vector<float>& binormalOut = mesh.output.Add(kStreamBinormal).floats;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        SetTriple(tangentOut, v, tangents[v].Normalized());
        SetTriple(binormalOut, v, binormals[v].Normalized());
    }
}

} // namespace

bool ProcessVertexStreams(std::vector<std::string>& errors, const XVertexStreamSet& input, XVertexStreamSet& output,
                          float smoothingAngle, const Mat4* texMatrix, int keepSharedVertices, int texCoordMode,
                          int normalMode)
{
    for (int s = 0; s < output.GetStreamCount(); ++s) {
        XVertexStream& stream = output.GetStream(s);
        stream.integers.clear();
        stream.floats.clear();
        if (const XVertexStream* source = input.Find(stream.name)) {
            stream.integers = source->integers;
            stream.floats = source->floats;
        }
    }

    for (const char* required : {kStreamIndices, kStreamPosition}) {
        if (!input.Has(required)) {
            errors.push_back(std::string("Missing ") + required + " from input");
            return false;
        }
        if (!output.Has(required)) {
            errors.push_back(std::string("Missing ") + required + " from output");
            return false;
        }
    }

    const std::vector<float>& positions = output.Find(kStreamPosition)->floats;
    for (int s = 0; s < output.GetStreamCount(); ++s) {
        XVertexStream& stream = output.GetStream(s);
        if (stream.name != kStreamIndices && stream.floats.empty() && stream.integers.empty())
            stream.floats = positions;
    }

    const bool wantTex = output.Has(kStreamTex0);
    const bool wantTangents = output.Has(kStreamTangent) || output.Has(kStreamBinormal);
    const bool wantNormals = output.Has(kStreamNormal);

    MeshWork mesh(output);
    const XVertexStream* inputTex = input.Find(kStreamTex0);
    const bool texAside = wantTangents && inputTex && !wantTex;
    if (positions.size() % 3 != 0) {
        errors.push_back("Stream position has " + std::to_string(positions.size()) + " floats, not three per vertex");
        return false;
    }
    if (!CheckStreams(errors, mesh, texAside ? &inputTex->floats : nullptr))
        return false;
    mesh.links.resize(mesh.vertexCount);

    if ((wantNormals || wantTangents) && !input.Has(kStreamNormal))
        MakeNormals(mesh, output.Add(kStreamNormal).floats, normalMode);

    if (!wantTex && !wantTangents)
        return true;

    std::vector<float>* tex;
    if (!inputTex) {
        tex = &output.Add(kStreamTex0).floats;
        ProjectCylindricalTexCoords(positions, *tex);
    } else if (texAside) {
        mesh.asideTex = inputTex->floats;
        mesh.hasAsideTex = true;
        tex = &mesh.asideTex;
    } else {
        tex = &output.Find(kStreamTex0)->floats;
    }
    if (texCoordMode == kTexCoordModeCutSeams)
        CutSeams(mesh, *tex);
    // Coordinates kept aside are transformed too, so tangents follow the texture as drawn.
    if (texMatrix)
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            SetTriple(*tex, v, Vec3TransformCoord(GetTriple(*tex, v), *texMatrix));

    if (!wantTangents)
        return true;
    output.Add(kStreamTangent).floats.resize(size_t(mesh.vertexCount) * 3, 0.0f);
    output.Add(kStreamBinormal).floats.resize(size_t(mesh.vertexCount) * 3, 0.0f);
    const std::vector<FaceFrame> frames = MakeFaceFrames(mesh, *tex);
    if (keepSharedVertices == 0)
        SplitSharpEdges(mesh, frames, smoothingAngle);
    SumTangents(mesh, frames, texCoordMode == kTexCoordModeCutSeams);
    return true;
}
