/*
 * Pins down the byte layout of cooked meshes and follows them into live shapes. The writer and the
 * reader are each compared with bytes assembled by hand, so the same mistake in both cannot cancel
 * out. Damaged copies of those bytes, cut short or patched at known offsets, must be refused with
 * an error. The fixture tests then cook, load and simulate meshes, and check how long a mesh lives
 * while shapes use it.
 */
#include "PhysTestWorld.h"

#include "platform/physics/PhysCookedMesh.h"

#include <cstring>

namespace {

// Writes the low byte first whatever the host's byte order: 3 becomes 03 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float f)
{
    uint32_t v;
    // Copies the bit pattern without converting the value, so 1.0f goes out as 00 00 80 3f.
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

// Eight bytes: four of magic, then a 16-bit version and a 16-bit kind, both low byte first. The
// high byte of the kind is fixed at 0, so kinds must stay below 256. Kind 1 is a triangle mesh and
// 2 a convex hull.
std::vector<uint8_t> Header(uint16_t kind)
{
    return {'Q', 'P', 'C', 'M', 1, 0, uint8_t(kind), 0};
}

// One triangle (0, 0, 0), (1, 0, 0), (0, 2, 0), written by hand.
std::vector<uint8_t> TriangleBytes()
{
    // The layout is header at 0, vertex count at 8, triangle count at 12, nine floats from 16 and
    // three indices from 52, 64 bytes in all. The patches in BadFieldsAreRefused depend on these
    // offsets.
    std::vector<uint8_t> b = Header(1);
    Put32(b, 3);
    Put32(b, 1);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.0f})
        PutFloat(b, f);
    for (uint32_t i : {0u, 1u, 2u})
        Put32(b, i);
    return b;
}

// A tetrahedron's four points.
std::vector<uint8_t> TetrahedronBytes()
{
    std::vector<uint8_t> b = Header(2);
    Put32(b, 4);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        PutFloat(b, f);
    return b;
}

}  // namespace

TEST(PhysCookedMesh, TheWriterProducesTheDocumentedBytes)
{
    PhysCookedTriangleMesh triangle;
    triangle.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    triangle.indices = {0, 1, 2};
    PhysByteStream out;
    ASSERT_TRUE(PhysWriteCookedTriangleMesh(triangle, out));
    EXPECT_EQ(out.bytes, TriangleBytes());

    PhysCookedConvexMesh hull;
    hull.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    PhysByteStream hullOut;
    ASSERT_TRUE(PhysWriteCookedConvexMesh(hull, hullOut));
    EXPECT_EQ(hullOut.bytes, TetrahedronBytes());
}

TEST(PhysCookedMesh, HandWrittenBytesReadBack)
{
    PhysByteStream in(TriangleBytes());
    PhysCookedTriangleMesh mesh;
    std::string error;
    ASSERT_TRUE(PhysReadCookedTriangleMesh(in, mesh, error)) << error;
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[2].y, 2.0f);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
    // The reader must use up the stream exactly, leaving no byte unread.
    EXPECT_EQ(in.position, in.bytes.size());
}

TEST(PhysCookedMesh, EveryTruncationFailsTheRead)
{
    for (const std::vector<uint8_t>& whole : {TriangleBytes(), TetrahedronBytes()}) {
        // Runs from the empty stream to one byte short of the whole, so each possible cut is
        // tried: 64 for the triangle and 60 for the tetrahedron.
        for (size_t n = 0; n < whole.size(); ++n) {
            PhysByteStream in(std::vector<uint8_t>(whole.begin(), whole.begin() + n));
            std::string error;
            PhysCookedTriangleMesh triangles;
            PhysCookedConvexMesh hull;
            // Byte 6 is the low byte of the kind and picks the matching reader, so the failure
            // comes from the cut and not from a wrong kind.
            const bool read = whole[6] == 1 ? PhysReadCookedTriangleMesh(in, triangles, error)
                                            : PhysReadCookedConvexMesh(in, hull, error);
            EXPECT_FALSE(read) << "prefix " << n;
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(PhysCookedMesh, BadFieldsAreRefused)
{
    struct Case {
        const char* what;
        size_t offset;
        std::vector<uint8_t> bytes;
    };
    // Overwrites bytes in a fresh copy without changing its length, so the offset plus the value's
    // size must stay within 64.
    auto patched = [](size_t offset, std::vector<uint8_t> value) {
        std::vector<uint8_t> b = TriangleBytes();
        std::copy(value.begin(), value.end(), b.begin() + offset);
        return b;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<uint8_t> nanBytes(4);
    std::memcpy(nanBytes.data(), &nan, 4);
    const float far = 2e6f;
    std::vector<uint8_t> farBytes(4);
    std::memcpy(farBytes.data(), &far, 4);
    // One field is spoiled per case. Index 3 is the first one out of range for three vertices, the
    // count of 0xffffffff asks for far more than the stream holds, and 2e6 is finite yet still
    // refused as a coordinate.
    const Case cases[] = {
        {"magic", 0, patched(0, {'X'})},
        {"version", 4, patched(4, {2})},
        {"kind", 6, patched(6, {2})},
        {"unknown kind", 6, patched(6, {9})},
        {"vertex count", 8, patched(8, {2, 0, 0, 0})},
        {"huge vertex count", 8, patched(8, {0xff, 0xff, 0xff, 0xff})},
        {"triangle count", 12, patched(12, {0, 0, 0, 0})},
        {"index", 52, patched(52, {3, 0, 0, 0})},
        {"nan", 16, patched(16, nanBytes)},
        {"far", 20, patched(20, farBytes)},
    };
    for (const Case& c : cases) {
        PhysByteStream in(c.bytes);
        PhysCookedTriangleMesh mesh;
        std::string error;
        EXPECT_FALSE(PhysReadCookedTriangleMesh(in, mesh, error)) << c.what;
    }
}

using PhysCookedMeshWorld = PhysTestWorld;

TEST_F(PhysCookedMeshWorld, CookedMeshesRoundTripIntoShapes)
{
    PhysCooking* cooking = PhysGetCooking(PhysSystem::kVersion);
    ASSERT_NE(cooking, nullptr);
    // Another version number gets no cooking interface at all.
    EXPECT_EQ(PhysGetCooking(PhysSystem::kVersion + 1), nullptr);
    ASSERT_TRUE(cooking->Init(nullptr, &output));
    // A cube's corners plus its centre: the hull keeps the eight corners.
    std::vector<PhysVec3> points;
    // The three bits of i choose the signs of x, y and z: i = 5 gives (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        points.push_back(PhysVec3{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f});
    points.push_back(PhysVec3{0, 0, 0});
    PhysConvexMeshDesc desc;
    desc.numVertices = uint32_t(points.size());
    desc.points = points.data();
    PhysByteStream stream;
    ASSERT_TRUE(cooking->CookConvexMesh(desc, stream));
    PhysConvexMesh* hull = system->CreateConvexMesh(stream);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->GetPointCount(), 8u);
    // The cube's sides are 2 long, so its volume is 8; a hull missing a corner would fall short.
    EXPECT_NEAR(hull->GetVolume(), 8.0f, 1e-4f);

    // A dynamic convex body falls onto a cooked triangle mesh and rests on it.
    StaticMesh(Grid(4, 10.0f));
    PhysShapeDesc shape;
    shape.type = PhysShapeType::Convex;
    shape.convexMesh = hull;
    PhysActorDesc actorDesc;
    actorDesc.shapes.push_back(shape);
    PhysBodyDesc body;
    actorDesc.body = &body;
    actorDesc.globalPose.position = PhysVec3{0, 0, 2};
    PhysActor* crate = scene->CreateActor(actorDesc);
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR(crate->GetMass(), 8.0f, 1e-3f);  // density 1 over the hull's volume
    Run(360);
    // The hull reaches 1 below its origin, so it falls from z = 2 and rests with the origin 1
    // above the mesh.
    EXPECT_NEAR(crate->GetGlobalPosition().z, 1.0f, 0.03f);
    cooking->Close();
}

TEST_F(PhysCookedMeshWorld, FlatHullsAndTruncatedStreamsCreateNothing)
{
    PhysByteStream flat;
    PhysCookedConvexMesh square;
    square.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    // The writer accepts four points in one plane; it is the creation of the hull that refuses
    // them, as they enclose no volume.
    ASSERT_TRUE(PhysWriteCookedConvexMesh(square, flat));
    EXPECT_EQ(system->CreateConvexMesh(flat), nullptr);

    std::vector<uint8_t> bytes = TriangleBytes();
    // Drops the last byte of the last index, so the counts and vertices still read well and the
    // error names the triangles.
    bytes.pop_back();
    PhysByteStream cut(bytes);
    // Cleared so that the count below covers the truncated mesh alone, whatever the flat hull
    // logged.
    output.errors.clear();
    EXPECT_EQ(system->CreateTriangleMesh(cut), nullptr);
    ASSERT_EQ(output.errors.size(), 1u);
    EXPECT_EQ(output.errors[0], "cooked mesh: truncated triangles");
    PhysByteStream wrongKind(TetrahedronBytes());
    EXPECT_EQ(system->CreateTriangleMesh(wrongKind), nullptr);
    EXPECT_EQ(system->GetTriangleMeshCount(), 0u);
}

TEST_F(PhysCookedMeshWorld, AMeshReleasedWhileInUseLivesUntilItsLastShape)
{
    PhysTriangleMesh* mesh = Grid(2, 5.0f);
    PhysActor* first = StaticMesh(mesh);
    PhysActor* second = StaticMesh(mesh, 0, PoseAt(0, 0, 10));
    EXPECT_EQ(mesh->GetReferenceCount(), 2u);
    system->ReleaseTriangleMesh(*mesh);
    // A released mesh leaves the system's count at once, though two shapes still hold it. 'mesh'
    // must not be used once the last of them is gone.
    EXPECT_EQ(system->GetTriangleMeshCount(), 0u);
    scene->ReleaseActor(*first);
    // The first actor is gone, so this hit comes from the second, at z = 10, and shows its mesh
    // data is still alive.
    EXPECT_TRUE(scene->RaycastAnyShape(PhysVec3{0, 0, 20}, PhysVec3{0, 0, -1}, PhysShapesType::All));
    scene->ReleaseActor(*second);  // frees the mesh; the sanitizer catches a double free or a leak
    EXPECT_FALSE(scene->RaycastAnyShape(PhysVec3{0, 0, 20}, PhysVec3{0, 0, -1}, PhysShapesType::All));
}
