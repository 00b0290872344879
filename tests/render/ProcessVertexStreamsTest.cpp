/*
 * Runs ProcessVertexStreams on meshes of one or two triangles and compares the streams with
 * results worked out by hand. The names in the output set are the request: a test builds its input
 * with MakeInput and its request with MakeOutput, then reads vertices of the filled set back with
 * Triple. Process makes the calls that should succeed, by default keeping shared vertices and
 * cutting no seams. The refused inputs go straight to the function, because Process counts an
 * error message as a test failure. Later cases cover normals, tangent frames and the vertices
 * added at texture seams and sharp edges.
 */
#include "render/ProcessVertexStreams.h"

#include "support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Leaving 'tex' empty adds no tex0 stream at all, rather than an empty one, so the function has to
// generate coordinates where it needs them.
XVertexStreamSet MakeInput(std::vector<float> positions, std::vector<uint32_t> indices, std::vector<float> tex = {})
{
    XVertexStreamSet input;
    input.Add(kStreamPosition).floats = std::move(positions);
    input.Add(kStreamIndices).integers = std::move(indices);
    if (!tex.empty())
        input.Add(kStreamTex0).floats = std::move(tex);
    return input;
}

// The streams are added empty: their presence is what asks for them, and the call fills them in.
XVertexStreamSet MakeOutput(std::initializer_list<const char*> names)
{
    XVertexStreamSet output;
    for (const char* name : names)
        output.Add(name);
    return output;
}

// The stream must be in the set and hold three floats for 'vertex'; neither is checked here.
// Vertex 4 reads floats 12 to 14.
Vec3 Triple(const XVertexStreamSet& set, const char* stream, uint32_t vertex)
{
    const std::vector<float>& f = set.Find(stream)->floats;
    return {f[vertex * 3], f[vertex * 3 + 1], f[vertex * 3 + 2]};
}

// Counted from the positions, which grow with each vertex the function adds: 12 floats are 4
// vertices.
uint32_t VertexCount(const XVertexStreamSet& set) { return uint32_t(set.Find(kStreamPosition)->floats.size() / 3); }

// The smoothing angle is in radians, so the default 0.5 is about 29 degrees. It decides nothing
// while keepShared is 1, as the sharp edge test shows.
bool Process(const XVertexStreamSet& input, XVertexStreamSet& output, int texCoordMode = 0, int keepShared = 1,
         float smoothingAngle = 0.5f, const Mat4* texMatrix = nullptr, int normalMode = 0)
{
    std::vector<std::string> errors;
    const bool ok = ProcessVertexStreams(errors, input, output, smoothingAngle, texMatrix, keepShared, texCoordMode,
                                         normalMode);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    return ok;
}

// One triangle in the XY plane, counter-clockwise seen from +z, texture coordinates = (x, y).
const std::vector<float> kFlatPositions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const std::vector<float> kFlatTex = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// The input and the request of one refused call, with the exact message it must add.
struct ErrorCase {
    const char* what;
    XVertexStreamSet input;
    XVertexStreamSet output;
    const char* error;
};

TEST(ProcessVertexStreams, RequiredStreamsAndBadLengthsFail)
{
    XVertexStreamSet noIndices;
    noIndices.Add(kStreamPosition).floats = kFlatPositions;
    XVertexStreamSet noPosition;
    noPosition.Add(kStreamIndices).integers = {0, 1, 2};
    XVertexStreamSet shortNormals = MakeInput(kFlatPositions, {0, 1, 2});
    // One normal for three vertices: 3 floats where 9 are needed.
    shortNormals.Add(kStreamNormal).floats = {0, 0, 1};
    // Each case breaks one rule. Three vertices allow indices 0 to 2, so 3 is refused, and four
    // indices leave one over after the first triangle.
    const ErrorCase cases[] = {
        {"no indices in", noIndices, MakeOutput({kStreamIndices, kStreamPosition}), "Missing indices from input"},
        {"no indices out", MakeInput(kFlatPositions, {0, 1, 2}), MakeOutput({kStreamPosition}), "Missing indices from output"},
        {"no position in", noPosition, MakeOutput({kStreamIndices, kStreamPosition}), "Missing position from input"},
        {"no position out", MakeInput(kFlatPositions, {0, 1, 2}), MakeOutput({kStreamIndices}), "Missing position from output"},
        {"index out of range", MakeInput(kFlatPositions, {0, 1, 3}), MakeOutput({kStreamIndices, kStreamPosition}),
         "Index 3 out of range for 3 vertices"},
        {"part of a triangle", MakeInput(kFlatPositions, {0, 1, 2, 0}), MakeOutput({kStreamIndices, kStreamPosition}),
         "Stream indices has 4 entries, not three per triangle"},
        {"short stream", shortNormals, MakeOutput({kStreamIndices, kStreamPosition, kStreamNormal}),
         "Stream normal has 3 floats for 3 vertices"},
        {"positions not in triples", MakeInput({0, 0, 0, 1}, {}), MakeOutput({kStreamIndices, kStreamPosition}),
         "Stream position has 4 floats, not three per vertex"},
    };
    for (const ErrorCase& c : cases) {
        // The list starts with an entry so that the comparison below proves the new message is
        // appended and the old one kept.
        std::vector<std::string> errors = {"earlier"};
        // The call writes to its output set, so it gets a copy of the constant case.
        XVertexStreamSet output = c.output;
        EXPECT_FALSE(ProcessVertexStreams(errors, c.input, output, 0.5f, nullptr, 1, 0, 0)) << c.what;
        EXPECT_EQ(errors, (std::vector<std::string>{"earlier", c.error})) << c.what;
    }
}

// Streams are matched by name, so one the function has no special meaning for, such as "colour",
// is copied like the rest. Old contents of the output must not survive, whether they are floats in
// a float stream or stray floats in the index stream.
TEST(ProcessVertexStreams, OutputStreamsAreRefilled)
{
    XVertexStreamSet input = MakeInput(kFlatPositions, {0, 1, 2});
    input.Add("colour").floats = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    XVertexStreamSet output = MakeOutput({kStreamIndices, kStreamPosition, "colour", "extra"});
    output.Find("colour")->floats = {9, 9, 9};  // emptied before the copy
    output.Find(kStreamIndices)->floats = {7};
    ASSERT_TRUE(Process(input, output));
    EXPECT_EQ(output.Find("colour")->floats, input.Find("colour")->floats);
    EXPECT_EQ(output.Find("extra")->floats, kFlatPositions);  // nothing to copy: the positions
    EXPECT_TRUE(output.Find(kStreamIndices)->floats.empty());
    EXPECT_FALSE(output.Has(kStreamNormal));  // nothing asked for normals
}

TEST(ProcessVertexStreams, SmoothNormals)
{
    // Vertex 0 is shared by a face with normal +z and a 90-degree corner and a face with normal
    // +x and a 30-degree corner; the corner angle weights it unless every face counts as one.
    const float c30 = std::cos(kPi / 6), s30 = std::sin(kPi / 6);
    // Vertices 2 and 3 have the same position but separate numbers; vertex 0 is the only one the
    // two faces share.
    const XVertexStreamSet input = MakeInput({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, c30, s30}, {0, 1, 2, 0, 3, 4});
    struct {
        int normalMode;
        // The edges at vertex 0 have length 1, so the face cross products have lengths sin 90 = 1
        // and sin 30 = 0.5. Their sum is (0.5, 0, 1); weights of 90 and 30 degrees would give
        // (1/3, 0, 1) instead. With unit faces both count 1, which gives (1, 0, 1).
        Vec3 shared;
    } modes[] = {{0, Vec3(0.5f, 0, 1).Normalized()}, {kNormalModeUnitFaces, Vec3(1, 0, 1).Normalized()}};
    for (const auto& mode : modes) {
        XVertexStreamSet output = MakeOutput({kStreamIndices, kStreamPosition, kStreamNormal});
        ASSERT_TRUE(Process(input, output, 0, 1, 0.5f, nullptr, mode.normalMode));
        EXPECT_TRUE(Vec3Near(Triple(output, kStreamNormal, 0), mode.shared)) << mode.normalMode;
        // Vertices 1 and 4 belong to one face each, so they have that face's normal in both modes.
        EXPECT_TRUE(Vec3Near(Triple(output, kStreamNormal, 1), {0, 0, 1}));
        EXPECT_TRUE(Vec3Near(Triple(output, kStreamNormal, 4), {1, 0, 0}));
    }
}

TEST(ProcessVertexStreams, InputNormalsAreKept)
{
    XVertexStreamSet input = MakeInput(kFlatPositions, {0, 1, 2});
    // The triangle faces +z but these normals point along +y, so normals computed afresh would
    // show up as a difference.
    input.Add(kStreamNormal).floats = {0, 1, 0, 0, 1, 0, 0, 1, 0};
    XVertexStreamSet output = MakeOutput({kStreamIndices, kStreamPosition, kStreamNormal});
    ASSERT_TRUE(Process(input, output));
    EXPECT_EQ(output.Find(kStreamNormal)->floats, input.Find(kStreamNormal)->floats);
}

// The tangent points the way u rises and the binormal the way v rises. In the quarter turn, the
// corner at x = 1 has v = 1, so the binormal is +x; the corner at y = 1 has u = -1, so u rises
// towards -y and the tangent is -y.
TEST(ProcessVertexStreams, FlatTriangleFrame)
{
    struct {
        const char* what;
        std::vector<float> tex;
        Vec3 tangent, binormal;
    } cases[] = {
        {"texture along x and y", kFlatTex, {1, 0, 0}, {0, 1, 0}},
        {"v running down", {0, 0, 0, 1, 0, 0, 0, -1, 0}, {1, 0, 0}, {0, -1, 0}},
        {"texture turned a quarter", {0, 0, 0, 0, 1, 0, -1, 0, 0}, {0, -1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // Only the tangent is asked for, yet the binormal and normal are read below: a request for
        // tangents brings the whole frame into the output.
        XVertexStreamSet output = MakeOutput({kStreamIndices, kStreamPosition, kStreamTangent});
        ASSERT_TRUE(Process(MakeInput(kFlatPositions, {0, 1, 2}, c.tex), output));
        for (uint32_t v = 0; v < 3; ++v) {
            EXPECT_TRUE(Vec3Near(Triple(output, kStreamTangent, v), c.tangent)) << c.what;
            EXPECT_TRUE(Vec3Near(Triple(output, kStreamBinormal, v), c.binormal)) << c.what;
            // The normal stays +z even where v runs down and the frame is mirrored, so it comes
            // from the triangle and not from tangent x binormal.
            EXPECT_TRUE(Vec3Near(Triple(output, kStreamNormal, v), {0, 0, 1})) << c.what;
        }
        EXPECT_FALSE(output.Has(kStreamTex0));  // used from the input, not asked for
    }
}

TEST(ProcessVertexStreams, GeneratedTexCoordsAndTheTexMatrix)
{
    // Without tex0 in the input, the coordinates asked for are generated, with 1 as their third
    // component.
    const XVertexStreamSet input = MakeInput(kFlatPositions, {0, 1, 2});
    XVertexStreamSet plain = MakeOutput({kStreamIndices, kStreamPosition, kStreamTex0});
    ASSERT_TRUE(Process(input, plain));
    const std::vector<float>& tex = plain.Find(kStreamTex0)->floats;
    ASSERT_EQ(tex.size(), 9u);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(tex[v * 3 + 2], 1.0f);

    // The matrix applies its scaling first and its translation after: u becomes 2u + 0.5, not 2(u
    // + 0.5). The third component goes from 1 to 3, which shows that it is transformed as well.
    Mat4 matrix;
    matrix.MakeScaling({2, 1, 3});
    matrix.SetTranslation({0.5f, 0, 0});
    XVertexStreamSet transformed = MakeOutput({kStreamIndices, kStreamPosition, kStreamTex0});
    ASSERT_TRUE(Process(input, transformed, 0, 1, 0.5f, &matrix));
    for (uint32_t v = 0; v < 3; ++v) {
        const Vec3 before = Triple(plain, kStreamTex0, v);
        EXPECT_TRUE(Vec3Near(Triple(transformed, kStreamTex0, v), {before.x * 2 + 0.5f, before.y, 3}));
    }
}

// A triangle whose corners lie on both sides of the wrap would run backwards across the whole
// texture. Cutting gives each low corner a new vertex one higher, so 0.95 to 0.05 becomes 0.95 to
// 1.05. New vertices go after the existing ones, which keep their numbers: with corners 0 and 2
// low, the indices become 3, 1, 4.
TEST(ProcessVertexStreams, SeamCopiesTheLowCorner)
{
    struct {
        const char* what;
        std::vector<float> tex;
        std::vector<uint32_t> indices;
        std::vector<Vec3> copies;  // tex0 of the vertices the cut adds, in order
    } cases[] = {
        {"u 0.95 and 0.05", {0.95f, 0.5f, 1, 0.05f, 0.5f, 1, 0.9f, 0.5f, 1}, {0, 3, 2}, {{1.05f, 0.5f, 1}}},
        {"two corners low", {0.05f, 0.5f, 1, 0.95f, 0.5f, 1, 0.06f, 0.5f, 1}, {3, 1, 4},
         {{1.05f, 0.5f, 1}, {1.06f, 0.5f, 1}}},
        {"v too", {0.5f, 0.9f, 1, 0.5f, 0.1f, 1, 0.45f, 0.8f, 1}, {0, 3, 2}, {{0.5f, 1.1f, 1}}},
        {"no seam", {0.1f, 0.1f, 1, 0.5f, 0.1f, 1, 0.1f, 0.5f, 1}, {0, 1, 2}, {}},
    };
    for (const auto& c : cases) {
        // Mode 0 runs the same triangle as a control: no vertex may be added, even where the
        // coordinates wrap.
        for (int mode : {0, kTexCoordModeCutSeams}) {
            XVertexStreamSet output = MakeOutput({kStreamIndices, kStreamPosition, kStreamTex0, kStreamNormal});
            ASSERT_TRUE(Process(MakeInput(kFlatPositions, {0, 1, 2}, c.tex), output, mode));
            if (mode != kTexCoordModeCutSeams) {
                EXPECT_EQ(VertexCount(output), 3u) << c.what;
                continue;
            }
            EXPECT_EQ(output.Find(kStreamIndices)->integers, c.indices) << c.what;
            ASSERT_EQ(VertexCount(output), 3 + c.copies.size()) << c.what;
            for (size_t i = 0; i < c.copies.size(); ++i) {
                // Two copies stand for corners 0 and 2, so i * 2 finds the original; a single copy
                // stands for corner 1 in both cases that have one.
                const uint32_t copy = uint32_t(3 + i);
                EXPECT_TRUE(Vec3Near(Triple(output, kStreamTex0, copy), c.copies[i])) << c.what;
                // every other stream copies the corner it replaces
                const uint32_t original = c.copies.size() == 2 ? uint32_t(i * 2) : 1;
                EXPECT_EQ(Triple(output, kStreamPosition, copy), Triple(output, kStreamPosition, original)) << c.what;
                EXPECT_EQ(Triple(output, kStreamNormal, copy), Triple(output, kStreamNormal, original)) << c.what;
            }
        }
    }
}

TEST(ProcessVertexStreams, SeamCopiesShareTheFrameOfTheVertexTheyCopy)
{
    // Vertex 1 (u 0.05) is used by face 0, which wraps round the seam and so takes a copy of it
    // (vertex 5), and by face 1, which does not. The original and its copy each carry one
    // face's frame; linked, both end with the frame of the two faces together.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0, 0.5f, 1, 1, 0.3f};
    const std::vector<float> tex = {0.95f, 0.5f, 1, 0.05f, 0.5f, 1, 0.9f, 0.8f, 1, 0.1f, 0.3f, 1, 0.08f, 0.7f, 1};
    // Face 1 has u 0.05, 0.1 and 0.08, all on one side of the seam, so it keeps using vertex 1
    // itself.
    const XVertexStreamSet input = MakeInput(positions, {0, 1, 2, 1, 3, 4}, tex);
    XVertexStreamSet output = MakeOutput({kStreamIndices, kStreamPosition, kStreamTangent});
    ASSERT_TRUE(Process(input, output, kTexCoordModeCutSeams));
    // Five vertices become six: only the first face's middle corner changes, from 1 to 5.
    EXPECT_EQ(output.Find(kStreamIndices)->integers, (std::vector<uint32_t>{0, 5, 2, 1, 3, 4}));
    for (const char* stream : {kStreamTangent, kStreamBinormal}) {
        EXPECT_TRUE(Vec3Near(Triple(output, stream, 1), Triple(output, stream, 5))) << stream;
        // vertex 3 has face 1's frame alone, which differs from the shared one
        EXPECT_FALSE(Vec3Near(Triple(output, stream, 1), Triple(output, stream, 3), 1e-3f)) << stream;
    }
}

TEST(ProcessVertexStreams, SharpEdgesSplitUnlessVerticesAreKept)
{
    // Two faces folded 90 degrees along the edge 0-1: +z with v along y, then -y with v along z.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<float> tex = {0, 0, 1, 1, 0, 1, 0, 1, 1, 0, 1, 1};
    // Both faces use vertices 0 and 1, in opposite order, so the fold is an edge they share.
    // Vertices 2 and 3 belong to one face each and are not split.
    const XVertexStreamSet input = MakeInput(positions, {0, 1, 2, 1, 0, 3}, tex);
    // A split gives the second face its own copies in the order its corners come: vertex 1 becomes
    // 4, then vertex 0 becomes 5. The 90-degree fold is sharper than 30 degrees but within 100,
    // and keepShared overrides the angle.
    struct {
        const char* what;
        int keepShared;
        float smoothingAngle;
        std::vector<uint32_t> indices;
    } cases[] = {
        {"sharper than the angle", 0, kPi / 6, {0, 1, 2, 4, 5, 3}},
        {"within the angle", 0, kPi * 100 / 180, {0, 1, 2, 1, 0, 3}},
        {"vertices kept", 1, kPi / 6, {0, 1, 2, 1, 0, 3}},
    };
    for (const auto& c : cases) {
        XVertexStreamSet output = MakeOutput({kStreamIndices, kStreamPosition, kStreamTangent, kStreamTex0});
        ASSERT_TRUE(Process(input, output, 0, c.keepShared, c.smoothingAngle));
        EXPECT_EQ(output.Find(kStreamIndices)->integers, c.indices) << c.what;
        // Index 3 is the second face's first corner; 4 there means the case expects a split, and
        // so 4 + 2 vertices.
        ASSERT_EQ(VertexCount(output), 4 + (c.indices[3] == 4 ? 2u : 0u)) << c.what;
        // u runs along x on both faces, so the tangent is the same split or shared; the binormal
        // is what tells the cases apart.
        EXPECT_TRUE(Vec3Near(Triple(output, kStreamTangent, 0), {1, 0, 0})) << c.what;
        if (c.indices[3] == 4) {
            EXPECT_TRUE(Vec3Near(Triple(output, kStreamBinormal, 0), {0, 1, 0})) << c.what;
            EXPECT_TRUE(Vec3Near(Triple(output, kStreamBinormal, 5), {0, 0, 1})) << c.what;
            EXPECT_EQ(Triple(output, kStreamPosition, 4), Triple(output, kStreamPosition, 1)) << c.what;
            EXPECT_EQ(Triple(output, kStreamTex0, 5), Triple(output, kStreamTex0, 0)) << c.what;
        } else {
            // A shared vertex gets the two binormals +y and +z together, (0, 1, 1) brought to unit
            // length.
            EXPECT_TRUE(Vec3Near(Triple(output, kStreamBinormal, 0), Vec3(0, 1, 1).Normalized())) << c.what;
        }
    }
}

TEST(ProcessVertexStreams, HugeCoordinatesKeepFrameStreamsFinite)
{
    // Corners 6e38 apart: their difference overflows a float. The flat triangle's normal is
    // still +z, scaled or not.
    const float big = 3e38f;
    // Scale 1 is the same triangle at an ordinary size, to show that the expected normal does not
    // depend on the scale.
    for (const float scale : {1.0f, big}) {
        XVertexStreamSet input = MakeInput({-scale, -scale, 0, scale, -scale, 0, -scale, scale, 0}, {0, 1, 2},
                                           {0, 0, 0, 1, 0, 0, 0, 1, 0});
        XVertexStreamSet output = MakeOutput({kStreamPosition, kStreamNormal, kStreamTangent, kStreamBinormal, kStreamIndices});
        ASSERT_TRUE(Process(input, output)) << scale;
        for (const char* stream : {kStreamNormal, kStreamTangent, kStreamBinormal}) {
            for (uint32_t v = 0; v < VertexCount(output); ++v) {
                const Vec3 value = Triple(output, stream, v);
                // Tangent and binormal need only be finite here, since one infinity or NaN would
                // spread into later sums; the normal's direction is checked as well.
                EXPECT_TRUE(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z))
                    << stream << " " << v << " at scale " << scale;
            }
        }
        EXPECT_NEAR(Triple(output, kStreamNormal, 0).z, 1.0f, 1e-5f) << scale;
    }
}

} // namespace
