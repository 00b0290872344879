// The mesh converter: procedural shapes and a small glTF written here, through to mesh files
// that the mesh table reads back with their model and cooked collision mesh.
#include "GltfImport.h"
#include "MeshObjectWriter.h"
#include "ProceduralShapes.h"

#include "anim/XAnimSequence.h"
#include "anim/XAnimTypes.h"
#include "anim/XSkeleton.h"
#include "objects/TraitTestSupport.h"
#include "physics/XPhysXMemoryStream.h"
#include "platform/anim/AnimLocalPose.h"
#include "platform/anim/AnimModelInstance.h"
#include "platform/physics/PhysCookedMesh.h"
#include "render/XAnimationUV.h"
#include "render/XEffect.h"
#include "render/XEffect_Basic.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XMeshTable.h"
#include "render/XRenderTypes.h"
#include "support/NullGraphics.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

namespace {

// Fixture for the round trip from a MeshSource to a loaded mesh: ReadBack builds the file in
// memory and loads it through the table, and Cooked decodes the collision mesh stored with the
// result. A mesh leaves the table before a unique_ptr takes it, so the test is its owner and may
// destroy it while the table lives on.
class MeshConverterTest : public testing::Test {
protected:
    // Runs once for the suite, before its first test, so the anim and render types are registered
    // by the time a mesh file is read.
    static void SetUpTestSuite()
    {
        RegisterAnimTypes();
        RegisterRenderTypes();
    }
    // The mesh file of the source (with the materials of 'list', when given), read back
    // through the mesh table.
    std::unique_ptr<XMeshObject> ReadBack(const MeshSource& source, const MaterialList* list = nullptr)
    {
        // EXPECT is used here because gtest's ASSERT macros need a function returning void. A
        // failed build is therefore recorded and the load still goes on, which is why callers that
        // want to stop check the returned pointer themselves.
        std::string file, error;
        EXPECT_TRUE(BuildMeshFile(source, file, error, list)) << error;
        XMeshObject* mesh = nullptr;
        ReadFrom(file, [&](XFile& stream) { mesh = table.LoadMeshObject(stream); });
        // The mesh must leave the table before the unique_ptr takes it over. Otherwise the table
        // would keep a pointer to an object that the test destroys on its own schedule.
        table.RemoveMeshObject(mesh);
        return std::unique_ptr<XMeshObject>(mesh);
    }
    // Decodes the one cooked record of the mesh into plain vertex and index arrays. If the record
    // count is not 1 the failure is recorded and an empty mesh is returned, so the callers' size
    // checks fail too instead of element 0 being read from an empty array.
    static PhysCookedTriangleMesh Cooked(const XMeshObject& mesh)
    {
        PhysCookedTriangleMesh cooked;
        const TArray<XCookedMeshRecord>* records = mesh.GetShared().GetPhysicsRecords(-1);
        EXPECT_EQ(records->GetCount(), 1);
        if (records->GetCount() != 1)
            return cooked;
        XPhysXMemoryStream stream;
        stream.StoreBuffer((*records)[0].bytes.GetData(), static_cast<uint32_t>((*records)[0].bytes.GetCount()));
        std::string error;
        EXPECT_TRUE(PhysReadCookedTriangleMesh(stream, cooked, error)) << error;
        return cooked;
    }

    // gtest constructs a new fixture object for each test, so no test sees meshes that another one
    // loaded.
    XMeshTable table;
};

TEST_F(MeshConverterTest, BoxAndGridBecomeCollidableMeshFiles)
{
    MeshSource box;
    std::string error;
    ASSERT_TRUE(ReadShapeSource("Name = crate\nShape = Box   # a comment\nSize = 1 2 3\n", box, error)) << error;
    // Six faces of two triangles with three indices each make 36. The faces share no vertices,
    // since the normals differ at the corners, which gives the 6 * 4 = 24 vertices checked below.
    EXPECT_EQ(box.indices.size(), 36u);
    auto mesh = ReadBack(box);
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "crate");
    EXPECT_TRUE(mesh->GetShared().IsCollidable());
    EXPECT_EQ(mesh->GetShared().GetModelFile(), nullptr);
    const XSphere& sphere = mesh->GetShared().GetBoundingSphere();
    // The box is 3 high and its centre lies at 1.5, so it stands on z = 0 instead of being centred
    // on the origin. The radius is the half diagonal: the root of 0.5² + 1² + 1.5², about 1.87.
    EXPECT_FLOAT_EQ(sphere.centre.z, 1.5f);
    EXPECT_NEAR(sphere.radius, std::sqrt(0.25f + 1 + 2.25f), 1e-5);
    const PhysCookedTriangleMesh cooked = Cooked(*mesh);
    EXPECT_EQ(cooked.indices.size(), 36u);
    // The collision mesh keeps the 24 vertices of the render shape: corners at the same position
    // are not merged into 8 when it is cooked.
    EXPECT_EQ(cooked.vertices.size(), 24u);

    MeshSource grid;
    ASSERT_TRUE(ReadShapeSource("Name = ground\nShape = Grid\nSize = 40 20\nCells = 4 2\n", grid, error)) << error;
    // Neighbouring cells share their corners: 4 by 2 cells have (4 + 1) * (2 + 1) = 15 vertices,
    // while the indices still count two triangles per cell, 4 * 2 * 6 = 48.
    EXPECT_EQ(grid.VertexCount(), 15u);
    EXPECT_EQ(grid.indices.size(), 4u * 2 * 6);
    // The temporary mesh lives until the end of the full expression, and Cooked returns its arrays
    // by value, so nothing here outlives the mesh it was read from.
    EXPECT_EQ(Cooked(*ReadBack(grid)).vertices.size(), 15u);
}

TEST_F(MeshConverterTest, BadShapeSourcesAreRefused)
{
    // In order: a source without a name, a shape that does not exist, a negative size, a grid with
    // 1000 cells along one side, and a size with a word where a number belongs. Besides being
    // refused, a source has to leave a message, as that is what the user of the converter gets to
    // see.
    for (const char* text : {"Shape = Box\n", "Name = a\nShape = Torus\n", "Name = a\nShape = Box\nSize = 1 -1 1\n",
                             "Name = a\nShape = Grid\nCells = 1000 2\n", "Name = a\nShape = Box\nSize = 1 x\n"}) {
        MeshSource source;
        std::string error;
        EXPECT_FALSE(ReadShapeSource(text, source, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// A collidable shape's placement sizes and places it for every placed object of the mesh that
// chooses none: a figure's capsule stands from its feet to over its head. A placement that does
// not read as three groups of three numbers, sized above 0, is refused.
TEST_F(MeshConverterTest, ACollidableShapeTakesItsPlacementFromTheSource)
{
    // The text common to all cases. A case adds its own placement line at the end, so the
    // placement is the one thing that differs between the accepted and the refused sources.
    const std::string figure = "Name = copy\nShape = Figure\nRadius = 0.35\nHeight = 1.8\nCollidable = true\n"
                               "Collidable Shape = Capsule\n";
    MeshSource placed;
    std::string error;
    ASSERT_TRUE(ReadShapeSource(figure + "Collidable Placement = (0 0 0.9) (0 0 0) (0.35 0.35 1.1)\n", placed, error))
        << error;
    auto mesh = ReadBack(placed);
    ASSERT_NE(mesh, nullptr);
    const Mat4& matrix = mesh->GetShared().GetCollidablePlacement().matrix;
    // The first group becomes the translation and the third the scale. Scale is read as the length
    // of a matrix row: row 0 is the x axis with 0.35, row 2 the z axis with 1.1. Lengths stay the
    // same under a rotation, so the check does not depend on the second group.
    EXPECT_FLOAT_EQ(matrix.GetTranslation().z, 0.9f);
    EXPECT_FLOAT_EQ(matrix.GetRow(2).Length(), 1.1f);
    EXPECT_FLOAT_EQ(matrix.GetRow(0).Length(), 0.35f);

    MeshSource unplaced;
    ASSERT_TRUE(ReadShapeSource(figure, unplaced, error)) << error;
    // Without the placement line the source is still accepted, and the matrix has no upward shift.
    EXPECT_FLOAT_EQ(ReadBack(unplaced)->GetShared().GetCollidablePlacement().matrix.GetTranslation().z, 0.0f);

    // A word, two groups instead of three, a size of 0 on one axis, and a position that is not a
    // number. The last one matters because standard float parsing accepts the text "nan", so a
    // successful parse does not prove that the number is usable.
    for (const char* bad : {"high", "(0 0 0.9) (0 0 0)", "(0 0 0.9) (0 0 0) (0.35 0 1.1)", "(0 0 nan) (0 0 0) (1 1 1)"}) {
        MeshSource source;
        EXPECT_FALSE(ReadShapeSource(figure + "Collidable Placement = " + bad + "\n", source, error)) << bad;
        // The message must name the key, so that this refusal cannot be mistaken for a complaint
        // about one of the other lines of the source.
        EXPECT_NE(error.find("Collidable Placement"), std::string::npos) << error;
    }
}

TEST_F(MeshConverterTest, FigureWalksWithRootMotion)
{
    MeshSource figure;
    std::string error;
    ASSERT_TRUE(ReadShapeSource("Name = walker\nShape = Figure\nStride = 1.5\n", figure, error)) << error;
    auto mesh = ReadBack(figure);
    ASSERT_NE(mesh, nullptr);
    const XMeshObjectShared& shared = mesh->GetShared();
    ASSERT_NE(shared.GetModelFile(), nullptr);
    EXPECT_FALSE(shared.IsCollidable());
    // with the head's turning bone, "Head 3P", the chest's, "Upper Control 3P", and the
    // first-person eye, "Head FP"
    EXPECT_EQ(mesh->GetSkeleton()->GetBoneCount(), 9);
    // Bone indices are part of what is checked, not just the names: index 4, tied to "leg_l" here,
    // is used directly further down when the pose is read.
    EXPECT_EQ(mesh->GetSkeleton()->FindBone("Head FP"), 8);
    EXPECT_EQ(mesh->GetSkeleton()->FindBone("leg_l"), 4);
    const int walk = shared.FindAnimationIndex("Walk");
    // This has to be an ASSERT, because the index is later used to pick an element of the model
    // file's animations array, and a failed lookup would give an index outside it.
    ASSERT_GE(walk, 0);
    // walks in four directions: three speeds standing, two crouching
    EXPECT_EQ(shared.GetRootMotionCount(), 4 * 3 + 4 * 2);
    // The lookup is made in lower case although the clip's own name is "Walk", as the table below
    // shows, so a lookup by name must not depend on case.
    ASSERT_NE(shared.FindAnimSequenceByName("walk"), nullptr);
    EXPECT_FLOAT_EQ(shared.FindAnimSequenceByName("walk")->GetDuration(), 1.0f);
    // One loop lasts a second and covers the stride of 1.5 given in the source. The sign is
    // negative because a figure faces -Y in the engine's frame.
    EXPECT_FLOAT_EQ(shared.FindAnimSequenceByName("walk")->GetLoopTranslation().y, -1.5f);

    // What a humanoid asks for by class and kind, with the root motion its ground speeds come
    // from, and the one-shot clips that post their end.
    struct Clip {
        ANIM_CLASS animClass;
        ANIM_SEQ seq;
        const char* name;
        Vec3 motion;
        // 0 for the clips that go on repeating and 1 for the one-shot clips. The flags expected
        // below are derived from this value, so a new row needs no flag column of its own.
        uint32_t loops;
    };
    // Motion is in units per loop and follows from the stride of 1.5: the slow walk and the
    // crouched walk cover half of it, 0.75, and the runs two and a half times it, 3.75. Forward is
    // -Y and back +Y. Facing -Y with +Z up, left is +X, which is why the left strafe is positive
    // and the right one negative.
    const Clip clips[] = {
        {ANIM_CLASS_STAND, ANIM_SEQ_IDLE, "Idle", {}, 0},
        {ANIM_CLASS_CROUCH, ANIM_SEQ_IDLE, "Crouch Idle", {}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_WALKS, "Walk Slow", {0, -0.75f, 0}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_WALKM, "Walk", {0, -1.5f, 0}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_WALKF, "Walk Run", {0, -3.75f, 0}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_STRAFELM, "Strafe Left", {1.5f, 0, 0}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_STRAFERF, "Strafe Right Run", {-3.75f, 0, 0}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_BACKM, "Back", {0, 1.5f, 0}, 0},
        {ANIM_CLASS_CROUCH, ANIM_SEQ_WALKM, "Crouch Walk", {0, -0.75f, 0}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_SHUFFLEL, "Turn Left", {}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_SNAP, "Snap", {}, 1},
        {ANIM_CLASS_STAND, ANIM_SEQ_JUMP, "Jump", {}, 1},
        {ANIM_CLASS_STAND, ANIM_SEQ_HANG, "Hang", {}, 0},
        {ANIM_CLASS_STAND, ANIM_SEQ_LAND, "Land", {}, 1},
        {ANIM_CLASS_CROUCH, ANIM_SEQ_DROP, "Crouch Drop", {}, 1},
        {ANIM_CLASS_STAND, ANIM_SEQ_RAISE, "Raise", {}, 1},
        {ANIM_CLASS_STAND, ANIM_SEQ_SWITCH, "Switch", {}, 1},
        {ANIM_CLASS_MOVE, ANIM_SEQ_DEATH, "Death", {}, 1},
    };
    for (const Clip& clip : clips) {
        const XAnimSequence* sequence = shared.FindAnimSequence(XAnimId(clip.animClass, clip.seq));
        // The sequence is dereferenced by the checks that follow, so a clip that is not found ends
        // the test here, with the clip's name in the message.
        ASSERT_NE(sequence, nullptr) << clip.name;
        EXPECT_STREQ(sequence->GetName(), clip.name);
        EXPECT_NEAR(sequence->GetRootMotion().x, clip.motion.x, 1e-5f) << clip.name;
        EXPECT_NEAR(sequence->GetRootMotion().y, clip.motion.y, 1e-5f) << clip.name;
        EXPECT_EQ(sequence->GetLoopCount(), clip.loops) << clip.name;
        EXPECT_EQ((sequence->GetFlags() & XAnimSequence::kFlagEndMessage) != 0, clip.loops != 0) << clip.name;
        // A one-off clip leaves once played, so its last pose does not stay in the blend; the
        // death holds its own.
        EXPECT_EQ((sequence->GetFlags() & XAnimSequence::kFlagRemoveWhenDone) != 0,
                  clip.loops != 0 && clip.animClass != ANIM_CLASS_MOVE)
            << clip.name;
    }
    // A class and kind without a clip must give null and not a neighbouring clip. It also agrees
    // with the count above, where crouching has two speeds per direction and standing has three.
    EXPECT_EQ(shared.FindAnimSequence(XAnimId(ANIM_CLASS_CROUCH, ANIM_SEQ_WALKS)), nullptr) << "no slow crouch";

    // Playing the walk swings the legs away from their rest orientation.
    AnimModelInstance* instance = mesh->GetModelInstance();
    ASSERT_NE(instance, nullptr);
    // The start time is 0, so the model clock set next is also the time within the clip. The walk
    // lasts one second, which puts 0.5 at its middle.
    ASSERT_NE(instance->PlayControlledAnimation(0.0f, shared.GetModelFile()->animations[walk]), nullptr);
    instance->SetModelClock(0.5f);   // the legs at their widest
    Mat4 restLeg, swungLeg;
    // The rest matrix has to be read before UpdateWorldPose, which replaces the skeleton's
    // matrices with those of the animated pose. Read afterwards, both matrices would be the same
    // and the difference below 0.
    ASSERT_TRUE(mesh->GetSkeleton()->GetBoneWorldMatrix(4, restLeg));
    mesh->GetSkeleton()->UpdateWorldPose(instance, Mat4::Identity());
    ASSERT_TRUE(mesh->GetSkeleton()->GetBoneWorldMatrix(4, swungLeg));
    // Element [2][1] is the y part of the bone's z axis. A leg swinging forward or back tips that
    // axis towards y, so the value moves away from its rest by roughly the sine of the swing
    // angle.
    EXPECT_GT(std::fabs(swungLeg.m[2][1] - restLeg.m[2][1]), 0.1f);
}

// One vertex of a skinned render sub-mesh as its geometry stores it.
struct SkinnedVertex {
    Vec3 position;
    float weights[4] = {};   // all four, the last stored one's rest included
    // Slots count within the part's own bone palette and are not skeleton bone indices. The part's
    // boneBindings turns a slot into a bone, which is what WeightOf does.
    int slots[4] = {};
};

// The sub-mesh's vertices read through its own vertex elements.
std::vector<SkinnedVertex> ReadSkinnedVertices(const XMesh& mesh)
{
    // The vertex layout is taken from the declaration and not assumed, and the number of
    // influences comes from the part's shader index. A vertex stores one weight fewer than it has
    // influences, and the last one is worked out as the rest up to 1. On failure the result is
    // empty, so callers must compare its size with the vertex count before looping over it.
    const XMeshGeometry& geometry = *mesh.GetShared().geometry;
    const int influences = mesh.GetVertexShaderIndex();
    // -1 marks an element that the declaration does not have. Offset 0 is a valid place for an
    // element, so 0 could not serve as that mark.
    int positionAt = -1, weightsAt = -1, slotsAt = -1;
    for (const GfxVertexElement& element : geometry.elements) {
        // As in Direct3D 9 declarations, an element with stream 0xFF is the end marker, so
        // whatever is stored after it must not be interpreted.
        if (element.stream == 0xFF)
            break;
        if (element.usage == GFX_DECLUSAGE_POSITION)
            positionAt = element.offset;
        else if (element.usage == GFX_DECLUSAGE_BLENDWEIGHT)
            weightsAt = element.offset;
        else if (element.usage == GFX_DECLUSAGE_BLENDINDICES && element.type == GFX_DECLTYPE_UBYTE4)
            slotsAt = element.offset;
    }
    std::vector<SkinnedVertex> out;
    void* bits = nullptr;
    // Weights are required just when there are two or more influences, since a single influence
    // has the implied weight 1 and stores none. The lock comes last in the condition, so an early
    // return for an element that is not there leaves no buffer locked.
    if (positionAt < 0 || slotsAt < 0 || (influences > 1 && weightsAt < 0) ||
        GfxFailed(geometry.buffers.vertexBuffer->Lock(0, 0, &bits, GFX_LOCK_READONLY)))
        return out;
    const auto* bytes = static_cast<const uint8_t*>(bits);
    for (int v = 0; v < geometry.buffers.vertexCount; ++v) {
        const uint8_t* vertex = bytes + static_cast<size_t>(v) * geometry.stride;
        SkinnedVertex& read = out.emplace_back();
        // The values are copied out with memcpy because the buffer is plain bytes at offsets the
        // declaration chooses, and reading them through a Vec3 or float pointer would assume an
        // alignment and a type that nothing here guarantees.
        std::memcpy(&read.position, vertex + positionAt, sizeof(Vec3));
        float left = 1;
        for (int k = 0; k < influences - 1; ++k) {
            std::memcpy(&read.weights[k], vertex + weightsAt + 4 * k, 4);
            left -= read.weights[k];
        }
        // Example with two influences: a stored weight of 0.75 leaves 0.25 for the second. With
        // one influence the loop above does not run and the full 1 lands in the first weight.
        read.weights[influences - 1] = left;
        for (int k = 0; k < 4; ++k)
            read.slots[k] = vertex[slotsAt + k];
    }
    geometry.buffers.vertexBuffer->Unlock();
    return out;
}

// How much of the vertex the skeleton bone moves, through the part's palette.
float WeightOf(const XMesh& mesh, const SkinnedVertex& vertex, int bone)
{
    // The weights are summed instead of stopping at the first match, because two slots of a vertex
    // may name the same bone. A vertex with slots {0, 0} and weights {0.5, 0.5} belongs fully to
    // the bone of slot 0. The slots index boneBindings directly, so they have to be below the
    // palette size.
    float weight = 0;
    for (int k = 0; k < mesh.GetVertexShaderIndex(); ++k)
        if (mesh.GetShared().boneBindings[vertex.slots[k]] == bone)
            weight += vertex.weights[k];
    return weight;
}

TEST_F(MeshConverterTest, TheFiguresPartsAreSkinnedToTheirBones)
{
    // It is declared before the mesh on purpose: locals are destroyed in reverse order, so the
    // mesh releases its buffers while the device is still there.
    NullGraphics graphics;   // holds the vertex buffers read back
    MeshSource figure;
    std::string error;
    ASSERT_TRUE(ReadShapeSource("Name = walker\nShape = Figure\nRadius = 0.35\nHeight = 1.8\n", figure, error))
        << error;
    auto mesh = ReadBack(figure);
    ASSERT_EQ(mesh->GetSubMeshes().GetCount(), 1);
    const XMesh& part = *XCast<XMesh>(mesh->GetSubMeshes()[0]);
    const XSkeleton& skeleton = *mesh->GetSkeleton();
    ASSERT_TRUE(part.IsSkinned());
    // the waist blends two bones: the two-bone variant
    EXPECT_EQ(part.GetVertexShaderIndex(), 2);
    const XMeshShared& shared = part.GetShared();
    // Bindings, names and matrices are parallel arrays indexed by palette slot, so their lengths
    // must agree with each other and with the palette size. The loop below then checks that
    // looking a slot's name up in the skeleton leads to the bone the slot is bound to.
    ASSERT_EQ(shared.paletteSize, shared.boneBindings.GetCount());
    ASSERT_EQ(shared.boneNames.GetCount(), shared.boneBindings.GetCount());
    ASSERT_EQ(shared.boneMatrices.GetCount(), shared.boneBindings.GetCount());
    for (int slot = 0; slot < shared.boneBindings.GetCount(); ++slot)
        EXPECT_EQ(skeleton.FindBone(shared.boneNames[slot].GetText()), shared.boneBindings[slot]) << slot;
    ASSERT_EQ(shared.partitions.GetCount(), 1);
    EXPECT_EQ(shared.partitions[0].words[4], part.GetVertexCount());
    // the part is posed by its own mesh object's skeleton
    EXPECT_EQ(part.GetPose(), mesh->GetSkeleton());

    const std::vector<SkinnedVertex> vertices = ReadSkinnedVertices(part);
    // ReadSkinnedVertices returns an empty list when it cannot read the buffer. Without this check
    // the loop below would have nothing to test and the test would pass.
    ASSERT_EQ(vertices.size(), static_cast<size_t>(part.GetVertexCount()));
    const int legLeft = skeleton.FindBone("leg_l"), legRight = skeleton.FindBone("leg_r");
    const int pelvis = skeleton.FindBone("pelvis"), spine = skeleton.FindBone("spine");
    const int head = skeleton.FindBone("Head 3P");
    // Counts the vertices of the waist ring that were found, because the check on them sits inside
    // a condition that might match none.
    int waist = 0;
    for (const SkinnedVertex& v : vertices) {
        float sum = 0;
        for (float w : v.weights) {
            EXPECT_GE(w, 0.0f);
            sum += w;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
        // Stops the test before WeightOf uses a slot as an index into boneBindings, where a value
        // at or past the palette size would read outside the array.
        for (int k = 0; k < part.GetVertexShaderIndex(); ++k)
            ASSERT_LT(v.slots[k], shared.paletteSize);
        const float z = v.position.z;
        if (z < 0.7f) {   // below the torso: the legs, each on its side's bone
            EXPECT_FLOAT_EQ(WeightOf(part, v, v.position.x < 0 ? legLeft : legRight), 1.0f) << z;
        }
        if (z > 1.65f) {   // above the shoulders: the head
            EXPECT_FLOAT_EQ(WeightOf(part, v, head), 1.0f) << z;
        }
        // The waist ring lies at 0.7 of the height, 1.8 * 0.7 = 1.26, where pelvis and spine share
        // the vertex equally. The height went through float arithmetic in the converter, so it is
        // matched within a small tolerance and not exactly.
        if (std::fabs(z - 1.8f * 0.7f) < 1e-4f) {
            EXPECT_FLOAT_EQ(WeightOf(part, v, pelvis), 0.5f);
            EXPECT_FLOAT_EQ(WeightOf(part, v, spine), 0.5f);
            ++waist;
        }
    }
    EXPECT_GT(waist, 0) << "no ring at the waist";

    // Walking, the palette carries the skeleton's composite matrices: a leg's turns away from
    // the rest, the head's stays where it was.
    AnimModelInstance* instance = mesh->GetModelInstance();
    const int walk = mesh->GetShared().FindAnimationIndex("Walk");
    ASSERT_NE(instance->PlayControlledAnimation(0.0f, mesh->GetShared().GetModelFile()->animations[walk]), nullptr);
    instance->SetModelClock(0.5f);
    mesh->GetSkeleton()->UpdateWorldPose(instance, Mat4::Identity());
    // GetBoneMatrices gets a bare pointer without a size, so the vector must be given one matrix
    // per palette slot beforehand.
    std::vector<Mat4> palette(shared.boneBindings.GetCount());
    part.GetBoneMatrices(0, palette.data());
    for (int slot = 0; slot < shared.boneBindings.GetCount(); ++slot) {
        const int bone = shared.boneBindings[slot];
        // A composite matrix takes a vertex from the rest pose to the current one, so for a bone
        // that has not turned it has no rotation and element [2][1] is 0. That is the value
        // expected of the head, while a swung leg must differ from it by more than 0.1.
        if (bone == legLeft || bone == legRight) {
            EXPECT_GT(std::fabs(palette[slot].m[2][1]), 0.1f) << slot;
        }
        if (bone == head) {
            EXPECT_NEAR(palette[slot].m[2][1], 0.0f, 1e-5f);
        }
    }

    // A clone's parts follow the clone's own skeleton.
    std::unique_ptr<XMeshObject> clone(mesh->Clone());
    EXPECT_EQ(XCast<XMesh>(clone->GetSubMeshes()[0])->GetPose(), clone->GetSkeleton());
}

// The first-person eye, "Head FP", stands 1.6 up on a standing figure 1.8 tall and comes down
// as it crouches, its hips on spread legs; the drop ends where the crouch holds and the raise
// where standing begins.
TEST_F(MeshConverterTest, TheFiguresEyeComesDownWithItsCrouch)
{
    MeshSource figure;
    std::string error;
    ASSERT_TRUE(ReadShapeSource("Name = walker\nShape = Figure\nRadius = 0.35\nHeight = 1.8\n", figure, error))
        << error;
    auto mesh = ReadBack(figure);
    AnimModelInstance* instance = mesh->GetModelInstance();
    XSkeleton& skeleton = *mesh->GetSkeleton();
    const int eye = skeleton.FindBone("Head FP");
    ASSERT_GE(eye, 0);
    // Plays one clip alone, poses the skeleton at the given time and returns the height of the
    // eye. A clip that is not found is recorded and gives -1, which no expected height comes near,
    // as ASSERT cannot be used in a lambda that returns a value. Both returns have to be float for
    // the return type to be deduced.
    auto eyeHeight = [&](const char* clip, float at) {
        const int index = mesh->GetShared().FindAnimationIndex(clip);
        EXPECT_GE(index, 0) << clip;
        if (index < 0)
            return -1.0f;
        AnimControl* control = instance->PlayControlledAnimation(0.0f, mesh->GetShared().GetModelFile()->animations[index]);
        instance->SetModelClock(at);
        skeleton.UpdateWorldPose(instance, Mat4::Identity());
        const float z = skeleton.GetBonePosition(eye).z;
        // The control has to be released before the next call, or this clip would stay on the
        // instance and blend into the pose of the following one.
        instance->FreeControl(control);
        return z;
    };
    struct Case {
        const char* clip;
        float at;
        float eye;
    };
    // Standing the eye is at 1.6 and crouching at 1.24. The transitions are sampled just inside
    // their ends: the drop at 0.29 has reached 1.25, the raise at 0.01 still starts from there and
    // at 0.29 is back at 1.59. The tolerance of 0.02 covers the remaining 0.01, so a jump between
    // a transition and the pose it meets would show up.
    const Case cases[] = {
        {"Idle", 0.5f, 1.6f},          {"Walk", 0.25f, 1.6f},        {"Crouch Idle", 0.5f, 1.24f},
        {"Crouch Walk", 0.25f, 1.24f}, {"Drop", 0.29f, 1.25f},       {"Crouch Raise", 0.01f, 1.25f},
        {"Crouch Raise", 0.29f, 1.59f}, {"Crouch Turn Left", 0.2f, 1.24f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eyeHeight(c.clip, c.at), c.eye, 0.02f) << c.clip << " at " << c.at;
}

TEST_F(MeshConverterTest, BadBoneWeightsAreRefused)
{
    struct Case {
        const char* what;
        uint32_t bone;
        float weight;
        const char* message;
    };
    // Comparisons with a NaN are false, so a check for weights below 0 lets it through. It
    // therefore gets a case of its own beside the negative weight.
    const float nan = std::nanf("");
    for (const Case& c : {Case{"a negative weight", 1, -0.5f, "bad bone weight"},
                          Case{"a weight not a number", 1, nan, "bad bone weight"},
                          Case{"a bone past the skeleton", 40, 1.0f, "names a bone the skeleton lacks"}}) {
        MeshSource figure;
        std::string error, file;
        ASSERT_TRUE(ReadShapeSource("Name = walker\nShape = Figure\n", figure, error)) << error;
        // The first influence, bone 0 with weight 0.5, is in order in all cases, so the refusal
        // can come from nothing but the second one. Bone 40 lies past the figure's skeleton, which
        // has 9 bones.
        const uint32_t bones[4] = {0, c.bone, 0, 0};
        const float weights[4] = {0.5f, c.weight, 0, 0};
        figure.BindVertex(3, bones, weights);
        // The shape itself was read without complaint, so this pins the check to the building of
        // the mesh file, where weights set by any kind of source pass through.
        EXPECT_FALSE(BuildMeshFile(figure, file, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

// --- glTF ---

std::string Base64(const std::string& bytes)
{
    // Three bytes are packed into 24 bits and written as four digits of 6 bits each, with '='
    // standing for the digits that a short last group does not fill. The single byte "M", 77,
    // gives the digits 19 and 16 and so "TQ==". The casts to uint8_t keep bytes of 128 and more
    // from being sign-extended over the neighbouring ones.
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

// One skinned triangle "Flag" with material "Cloth" under a node moved by (0, 0, 5), a skin of
// two joints ("Pole", "Tip" under it) and an animation "Wave" turning the tip over 2 seconds.
// The triangle lies in z = 0, or upright in x = 0; it has no normals. Weighted, its corners
// carry joints and weights, and the skin lists its joints tip first.
std::string FlagGltf(size_t bufferLength = 0, bool upright = false, bool weighted = false)
{
    // The parts of the buffer must stay in step with the byte offsets of the bufferViews in the
    // text below, so inserting data in the middle means moving every offset after it.
    Bytes data;
    if (upright)
        data.Floats(0, 0, 0, 0, 1, 0, 0, 0, 1);
    else
        data.Floats(0, 0, 0, 1, 0, 0, 0, 1, 0);   // positions     0..35
    // The fourth index is padding and not part of the view, which is 6 bytes long. It moves the
    // floats that follow from offset 42 to 44, as glTF wants accessor data aligned to the size of
    // its component.
    data.U16(0).U16(1).U16(2).U16(0);         // indices       36..43 (padded)
    data.Floats(0, 2);                        // key times     44..51
    // Two keys as x, y, z, w: no rotation at time 0 and a quarter turn about Z at time 2.
    data.Floats(0, 0, 0, 1, 0, 0, 0.7071068f, 0.7071068f);   // rotations 52..83
    data.U8(1).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(1).U8(0).U8(0);   // joints 84..95
    // The third corner's weights are 1 and 3, summing to 4 and not 1, so the importer or the
    // converter has to normalise them. With the joints above, the corners read: joint 1 alone,
    // joint 0 alone, then joint 0 with 1 and joint 1 with 3.
    data.Floats(1, 0, 0, 0, 1, 0, 0, 0, 1, 3, 0, 0);                               // weights 96..143
    const std::string bytes = data.str();
    // A length other than 0 is written into the JSON in place of the real one while the encoded
    // data stays complete, which gives a buffer that claims to be shorter than its views.
    const size_t length = bufferLength ? bufferLength : bytes.size();
    // The optional pieces are wrapped in std::string because two string literals cannot be joined
    // with +. Accessors 4 and 5 are present in the unweighted file as well, where no primitive
    // refers to them.
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0, 1]}],
  "nodes": [
    {"name": "FlagNode", "mesh": 0, "skin": 0},
    {"name": "Pole", "translation": [0, 0, 5], "children": [2]},
    {"name": "Tip", "translation": [0, 0, 1]}
  ],
  "meshes": [{"name": "Flag", "primitives": [{"attributes": {"POSITION": 0)" +
           std::string(weighted ? R"(, "JOINTS_0": 4, "WEIGHTS_0": 5)" : "") +
           R"(}, "indices": 1, "material": 0}]}],
  "materials": [{"name": "Cloth"}],
  "skins": [{"joints": )" + std::string(weighted ? "[2, 1]" : "[1, 2]") + R"(}],
  "animations": [{"name": "Wave",
    "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}],
    "samplers": [{"input": 2, "output": 3, "interpolation": "LINEAR"}]}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": )" +
           std::string(upright ? "[0, 1, 1]" : "[1, 1, 0]") + R"(},
    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
    {"bufferView": 2, "componentType": 5126, "count": 2, "type": "SCALAR", "min": [0], "max": [2]},
    {"bufferView": 3, "componentType": 5126, "count": 2, "type": "VEC4"},
    {"bufferView": 4, "componentType": 5121, "count": 3, "type": "VEC4"},
    {"bufferView": 5, "componentType": 5126, "count": 3, "type": "VEC4"}
  ],
  "bufferViews": [
    {"buffer": 0, "byteOffset": 0, "byteLength": 36},
    {"buffer": 0, "byteOffset": 36, "byteLength": 6},
    {"buffer": 0, "byteOffset": 44, "byteLength": 8},
    {"buffer": 0, "byteOffset": 52, "byteLength": 32},
    {"buffer": 0, "byteOffset": 84, "byteLength": 12},
    {"buffer": 0, "byteOffset": 96, "byteLength": 48}
  ],
  "buffers": [{"byteLength": )" +
           std::to_string(length) + R"(, "uri": "data:application/octet-stream;base64,)" + Base64(bytes) + R"("}]
})";
}

TEST_F(MeshConverterTest, GltfMeshMaterialsSkinAndAnimation)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/flag.gltf";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // import below finds the whole file on disk.
    std::ofstream(path) << FlagGltf();
    MeshSource source;
    std::string error;
    ASSERT_TRUE(ImportGltfFile(path, source, error)) << error;
    EXPECT_EQ(source.name, "Flag");
    EXPECT_EQ(source.VertexCount(), 3u);
    EXPECT_EQ(source.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(source.materials, std::vector<std::string>{"Cloth"});
    ASSERT_TRUE(source.hasModel);
    const AnimSkeleton& skeleton = source.model.model.skeleton;
    ASSERT_EQ(skeleton.GetBoneCount(), 2);
    EXPECT_EQ(skeleton.GetBoneName(0), "Pole");
    EXPECT_EQ(skeleton.GetParent(1), 0);
    ASSERT_EQ(source.model.animations.size(), 1u);
    EXPECT_EQ(source.model.animations[0].GetName(), "Wave");
    EXPECT_FLOAT_EQ(source.model.animations[0].GetDuration(), 2.0f);

    // The output names come from the source: the mesh "Flag" is written as Flag.bin, with its
    // animations beside it in Flag.qanm. The mesh is then loaded by its path, so this test also
    // covers the way through real files that ReadBack leaves out.
    ASSERT_TRUE(WriteMeshFiles(source, folder.Path(), error)) << error;
    XMeshObject* mesh = table.LoadMeshFile((folder.Path() + "/Flag.bin").c_str());
    ASSERT_NE(mesh, nullptr);
    std::unique_ptr<XMeshObject> owned(mesh);
    table.RemoveMeshObject(mesh);
    EXPECT_EQ(mesh->GetSkeleton()->GetBoneCount(), 2);
    Mat4 tip;
    ASSERT_TRUE(mesh->GetSkeleton()->GetBoneWorldMatrix(1, tip));
    // 5 for the pole, 1 more for the tip, along glTF's Z: the engine's -Y.
    EXPECT_NEAR(tip.m[3][1], -6.0f, 1e-5);
    EXPECT_NEAR(tip.m[3][2], 0.0f, 1e-5);
    EXPECT_EQ(mesh->GetShared().FindAnimationIndex("Wave"), 0);
    EXPECT_TRUE(std::ifstream(folder.Path() + "/Flag.qanm").good());
}

TEST_F(MeshConverterTest, GltfJointsAndWeightsSkinTheMeshToTheirBones)
{
    NullGraphics graphics;   // holds the vertex buffers read back
    MeshSource source;
    std::string error;
    ASSERT_TRUE(ImportGltfText(FlagGltf(0, false, true), source, error)) << error;
    // joint 0 of the skin is the tip, its bone 1 (the pole comes first, above it)
    ASSERT_EQ(source.boneIndices.size(), 12u);
    // Four entries per corner. Corner 0 names joint 1, the pole, which is bone 0. Corner 1 names
    // joint 0, the tip, which is bone 1. Corner 2 names joints 0 and 1, so bones 1 and 0. A
    // converter that took joint numbers for bone numbers would get them the wrong way round.
    EXPECT_EQ(source.boneIndices[0], 0u);
    EXPECT_EQ(source.boneIndices[4], 1u);
    EXPECT_EQ(source.boneIndices[8], 1u);
    EXPECT_EQ(source.boneIndices[9], 0u);
    auto mesh = ReadBack(source);
    ASSERT_NE(mesh, nullptr);
    const XMesh& part = *XCast<XMesh>(mesh->GetSubMeshes()[0]);
    ASSERT_TRUE(part.IsSkinned());
    EXPECT_EQ(part.GetVertexShaderIndex(), 2);
    EXPECT_EQ(part.GetPose(), mesh->GetSkeleton());
    // The corner weighing the pole 3 to the tip's 1 keeps those shares, summing to 1.
    const std::vector<SkinnedVertex> vertices = ReadSkinnedVertices(part);
    ASSERT_EQ(vertices.size(), 3u);
    float pole = 0, tip = 0;
    // The shared corner is searched for by its weights because the converter may store vertices in
    // another order than the source. If no corner carries both bones, the two values stay 0 and
    // the checks below fail.
    for (const SkinnedVertex& v : vertices)
        if (WeightOf(part, v, 0) > 0 && WeightOf(part, v, 1) > 0) {
            pole = WeightOf(part, v, 0);
            tip = WeightOf(part, v, 1);
        }
    EXPECT_FLOAT_EQ(pole, 0.75f);
    EXPECT_FLOAT_EQ(tip, 0.25f);
}

// q v conjugate(q) for a unit quaternion (x, y, z, w), as glTF turns a vector.
std::array<float, 3> Turn(const float* q, std::array<float, 3> v)
{
    // Example: the quarter turn about Z has z = w = 0.7071. For v = (1, 0, 0), t is (0, 1.4142, 0)
    // and the result (1 - 1, 1, 0) = (0, 1, 0), so x turns towards y. The quaternion has to be of
    // unit length, or the vector would be scaled as well.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // t = 2 (q.xyz x v); v' = v + w t + q.xyz x t
    const float t[3] = {2 * (y * v[2] - z * v[1]), 2 * (z * v[0] - x * v[2]), 2 * (x * v[1] - y * v[0])};
    return {v[0] + w * t[0] + (y * t[2] - z * t[1]), v[1] + w * t[1] + (z * t[0] - x * t[2]),
            v[2] + w * t[2] + (x * t[1] - y * t[0])};
}
// glTF's frame in the engine's: its +Y is the engine's up (+Z), its front (+Z) the engine's -Y.
std::array<float, 3> Engine(std::array<float, 3> v) { return {v[0], -v[2], v[1]}; }

TEST_F(MeshConverterTest, GltfStandsUprightInTheEnginesFrameAndBendsAsItDid)
{
    // The upright flag reaches one unit up glTF's Y and one along its Z.
    MeshSource source;
    std::string error;
    ASSERT_TRUE(ImportGltfText(FlagGltf(0, true), source, error)) << error;
    // The corners (0, 0, 0), (0, 1, 0) and (0, 0, 1) of the upright flag after the change of frame
    // (x, y, z) to (x, -z, y): glTF's up becomes +Z and its front -Y.
    const std::array<float, 3> expected[3] = {{0, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    for (size_t v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(source.positions[v * 3 + c], expected[v][c], 1e-6) << v << " " << c;
    // Taller along the engine's up than across it.
    float top = 0;
    for (size_t v = 0; v < 3; ++v)
        top = std::max(top, source.positions[v * 3 + 2]);
    EXPECT_FLOAT_EQ(top, 1.0f);
    // The triangle's indices are kept: the turn is a rotation, so the winding is glTF's.
    EXPECT_EQ(source.indices, (std::vector<uint32_t>{0, 1, 2}));

    // Rests and keys turn with the frame: a joint turned by a key points where glTF points it.
    const AnimSkeleton& skeleton = source.model.model.skeleton;
    const AnimTransform pole = skeleton.GetRestPose().CopyTransform(0);
    // The pole's rest translation (0, 0, 5) goes through the same change of frame and becomes (0,
    // -5, 0).
    EXPECT_NEAR(pole.position[1], -5.0f, 1e-6);
    EXPECT_NEAR(pole.position[2], 0.0f, 1e-6);
    const AnimTrackGroup& group = source.model.animations[0].GetTrackGroup(0);
    // The animation has one channel, for the tip, so there must be one track, and the pole gets
    // none.
    ASSERT_EQ(group.GetTrackCount(), 1);
    float key[4];
    ASSERT_TRUE(group.SampleCurve(group.GetTrack(0).curves[ANIM_CURVE_ORIENTATION], ANIM_CURVE_ORIENTATION, 2.0f, key));
    const float glTFKey[4] = {0, 0, 0.7071068f, 0.7071068f};
    // Turning in glTF and then changing frame must give the same as changing frame and then
    // turning with the imported key. Turned vectors are compared, and not the quaternions
    // themselves, because q and -q stand for the same rotation. Several directions are needed, as
    // a vector along the axis of the turn would not move and so would prove nothing.
    for (const std::array<float, 3> v : {std::array<float, 3>{0, 1, 0}, {1, 0, 0}, {0.3f, -0.5f, 0.8f}}) {
        const std::array<float, 3> inGltf = Engine(Turn(glTFKey, v));
        const std::array<float, 3> inEngine = Turn(key, Engine(v));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(inEngine[c], inGltf[c], 1e-5) << v[0] << " " << v[1] << " " << v[2];
    }
}

TEST_F(MeshConverterTest, GltfThatNamesMissingDataIsRefused)
{
    MeshSource source;
    std::string error;
    EXPECT_FALSE(ImportGltfText("{ not json", source, error));
    EXPECT_FALSE(error.empty());
    // A buffer shorter than its views claim.
    MeshSource shortBuffer;
    // The message of the first refusal is cleared, so that the check below sees what the second
    // import has written.
    error.clear();
    // A claimed length of 40 still covers the positions, which end at 36, but not the indices,
    // whose view runs from 36 to 42.
    EXPECT_FALSE(ImportGltfText(FlagGltf(40), shortBuffer, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(MeshConverterTest, MaterialsNameTheirEffectKindNormalMapAndEffectTraits)
{
    NullGraphics graphics;
    MaterialList list;
    std::string error;
    ASSERT_TRUE(ReadMaterialList("Material stone {\n  Texture = rock\n  Normal Texture = rock_normal\n"
                                 "  Effect = NormalMap\n  Effect.Glow.Enable = true\n}\n",
                                 list, error))
        << error;
    // The same list is passed again and refused this time. The mesh below is still built with
    // "stone" from it, so a refused text must leave the materials read earlier in place.
    EXPECT_FALSE(ReadMaterialList("Material bad {\n  Effect = Chrome\n}\n", list, error));
    EXPECT_EQ(error, "line 2: Effect: expected Basic, NormalMap, RefractionMap, Fur, Water or MultiMap");
    MeshSource box;
    ASSERT_TRUE(ReadShapeSource("Name = pillar\nShape = Box\nSize = 1 1 3\nMaterial = stone\n", box, error)) << error;
    std::string file;
    ASSERT_TRUE(BuildMeshFile(box, file, error, &list)) << error;
    XMeshObject* read = nullptr;
    ReadFrom(file, [&](XFile& stream) { read = table.LoadMeshObject(stream); });
    table.RemoveMeshObject(read);
    std::unique_ptr<XMeshObject> mesh(read);
    ASSERT_NE(mesh, nullptr);
    const XMaterial* material = XCast<XMaterial>(mesh->GetMaterials()[0]);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetEffectType(), EFFECT_TYPE(3));
    // The normal map goes into texture slot 1, next to the plain texture in slot 0.
    EXPECT_STREQ(material->GetShared().GetTextureName(1), "rock_normal");
    ASSERT_NE(material->GetEffect(), nullptr);
    EXPECT_TRUE(material->GetEffect()->IsGlowEnabled());
}

// One triangle whose accessor counts and buffer uri the case chooses.
std::string HostileGltf(const std::string& positions, const std::string& indices, const std::string& uri)
{
    // The counts arrive as text and are pasted into the JSON unchanged, so a case can give numbers
    // that no int holds. The views end at 36 and 42 within a buffer of 44 bytes, so with counts of
    // 3 and 3 the document is consistent.
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0,
  "scenes": [{"nodes": [0]}],
  "nodes": [{"mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
  "accessors": [
    {"bufferView": 0, "componentType": 5126, "count": )" + positions + R"(, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 1, "componentType": 5123, "count": )" + indices + R"(, "type": "SCALAR"}
  ],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
  "buffers": [{"byteLength": 44, "uri": ")" + uri + R"("}]
})";
}

TEST_F(MeshConverterTest, HostileGltfFilesAreRefusedWithAMessage)
{
    TempFolder folder;
    const std::string inner = folder.Path() + "/models";
    std::filesystem::create_directories(inner);
    // Both files have the 44 bytes that the document claims. The one outside the folder is just as
    // readable as the one inside, so its refusal can be due to nothing but its location.
    std::ofstream(inner + "/tri.bin", std::ios::binary) << std::string(44, '\0');
    std::ofstream(folder.Path() + "/outside.bin", std::ios::binary) << std::string(44, '\0');
    // Opening a FIFO for reading blocks until something opens it for writing, which nothing does
    // here. An importer that opened the path before looking at the kind of file would hang the
    // test instead of failing it.
    ASSERT_EQ(mkfifo((inner + "/fifo.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((inner + "/fifo.gltf").c_str(), 0600), 0);
    // The large counts are chosen so that the extent wraps in 64 bits: 2^62 + 1 positions of 12
    // bytes come to 3 * 2^64 + 12, which looks like 12, and 2^63 + 1 indices of 2 bytes look like
    // 2. Both would seem to fit their views if the product were compared after wrapping.
    const struct {
        const char* name;
        std::string text;   // empty: the source is the FIFO itself
        // Null means that the import is expected to succeed; otherwise it is a piece of the error
        // text. One row that succeeds shows that the document itself is sound, so the refusals in
        // the others come from what they change.
        const char* reason;
    } cases[] = {
        {"a fine file", HostileGltf("3", "3", "tri.bin"), nullptr},
        {"a count that wraps the extent", HostileGltf("4611686018427387905", "3", "tri.bin"), "reaches past its buffer"},
        {"an index count that wraps", HostileGltf("3", "9223372036854775809", "tri.bin"), "reaches past its buffer"},
        {"a uri leaving the folder", HostileGltf("3", "3", "../outside.bin"), "not inside the source's folder"},
        {"a uri far outside", HostileGltf("3", "3", "../../../../../../../../etc/passwd"), "not inside the source's folder"},
        {"an absolute uri", HostileGltf("3", "3", "/etc/passwd"), "passwd"},
        {"a buffer that is a FIFO", HostileGltf("3", "3", "fifo.bin"), "not a regular file"},
        {"a source that is a FIFO", "", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = inner + "/fifo.gltf";
        if (!c.text.empty()) {
            path = inner + "/case.gltf";
            // Each case overwrites the same file, and it is written next to tri.bin and fifo.bin
            // because buffer uris are resolved from the folder of the source.
            std::ofstream(path) << c.text;
        }
        MeshSource source;
        std::string error;
        const bool imported = ImportGltfFile(path, source, error);
        EXPECT_EQ(imported, c.reason == nullptr) << error;
        if (c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

TEST_F(MeshConverterTest, MaterialsOfTheListAndRenderSubMeshesWithTheirGeometry)
{
    NullGraphics graphics;   // the buffers read back into a device
    MaterialList list;
    std::string error;
    ASSERT_TRUE(ReadMaterialList("# planks\nMaterial wood {\n  Texture = dock_planks\n  Color = 255 0 51 255\n"
                                 "  Lit = false\n}\n",
                                 list, error))
        << error;
    MeshSource box;
    ASSERT_TRUE(ReadShapeSource("Name = crate\nShape = Box\nSize = 1 2 3\nMaterial = wood\n", box, error)) << error;
    std::string file;
    ASSERT_TRUE(BuildMeshFile(box, file, error, &list)) << error;
    XMeshObject* read = nullptr;
    ReadFrom(file, [&](XFile& stream) { read = table.LoadMeshObject(stream); });
    table.RemoveMeshObject(read);
    std::unique_ptr<XMeshObject> mesh(read);
    ASSERT_NE(mesh, nullptr);

    ASSERT_EQ(mesh->GetMaterials().GetCount(), 1);
    const XMaterial* material = XCast<XMaterial>(mesh->GetMaterials()[0]);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "wood");
    EXPECT_EQ(material->GetEffectType(), EFFECT_TYPE_BASIC);
    EXPECT_STREQ(material->GetShared().GetTextureName(0), "dock_planks");
    // Colours are written as 0 to 255 and stored as 0 to 1, so 255 0 51 gives 1, 0 and 51 / 255 =
    // 0.2.
    EXPECT_FLOAT_EQ(material->GetParameters().diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material->GetParameters().diffuse.g, 0.0f);
    EXPECT_FLOAT_EQ(material->GetParameters().diffuse.b, 0.2f);
    ASSERT_NE(material->GetEffect(), nullptr);
    EXPECT_EQ(material->GetEffect()->GetTypeId(), XEffect::GetEffectTypeId(EFFECT_TYPE_BASIC));
    // The static_cast relies on the type id compared just above: the shared data is of this class
    // for the Basic effect, and another kind of effect would need another class here.
    EXPECT_FALSE(static_cast<const XEffect_Basic_Shared*>(material->GetEffect()->GetShared())->lit);

    ASSERT_EQ(mesh->GetSubMeshes().GetCount(), 1);
    const XMesh* sub = XCast<XMesh>(mesh->GetSubMeshes()[0]);
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->GetName(), "crate");
    ASSERT_EQ(sub->GetMaterials().GetCount(), 1);
    // The pointers themselves are compared: the sub-mesh refers to the mesh's material object and
    // does not hold a second one.
    EXPECT_EQ(sub->GetMaterials()[0], material);
    const XMeshGeometry* geometry = sub->GetShared().geometry;
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->buffers.vertexCount, 24);
    EXPECT_EQ(geometry->buffers.indexCount, 36);
    // Eight floats of 4 bytes: three for the position, three for the normal and two for the
    // texture coordinates. The reads below depend on this layout when they step through the buffer
    // by 8 floats.
    EXPECT_EQ(geometry->stride, 32);
    EXPECT_FALSE(geometry->Uses32BitIndices());
    EXPECT_EQ(geometry->GetPrimitiveCount(), 12);
    EXPECT_FLOAT_EQ(sub->GetShared().bounds.radius, mesh->GetShared().GetBoundingSphere().radius);
    // The vertices as the source made them: position, normal, texture coordinates, each once.
    void* bits = nullptr;
    ASSERT_TRUE(GfxSucceeded(geometry->buffers.vertexBuffer->Lock(0, 0, &bits, GFX_LOCK_READONLY)));
    const float* vertex = static_cast<const float*>(bits);
    // Counts, for each source vertex, how many stored vertices equal it. The order in the buffer
    // may differ from the source, so each stored vertex is compared with all of them. A 0 at the
    // end would mean a vertex was lost and a 2 that it was stored twice. The comparison is exact
    // because the values are meant to be carried over and not recomputed.
    std::vector<int> uses(box.VertexCount(), 0);
    for (int v = 0; v < 24; ++v) {
        for (size_t s = 0; s < box.VertexCount(); ++s) {
            bool same = true;
            for (int k = 0; k < 3; ++k)
                same = same && vertex[v * 8 + k] == box.positions[s * 3 + k] &&
                       vertex[v * 8 + 3 + k] == box.normals[s * 3 + k];
            same = same && vertex[v * 8 + 6] == box.texCoords[s * 2] && vertex[v * 8 + 7] == box.texCoords[s * 2 + 1];
            uses[s] += same;
        }
    }
    EXPECT_EQ(uses, std::vector<int>(box.VertexCount(), 1));
    // Every triangle is clockwise seen from the side its normals face: the right-handed cross
    // product of its edges points against them.
    void* indexBits = nullptr;
    ASSERT_TRUE(GfxSucceeded(geometry->buffers.indexBuffer->Lock(0, 0, &indexBits, GFX_LOCK_READONLY)));
    // Reading the indices as 16-bit values is right because Uses32BitIndices was checked to be
    // false above.
    const uint16_t* index = static_cast<const uint16_t*>(indexBits);
    for (int t = 0; t < 12; ++t) {
        const float* a = vertex + index[t * 3] * 8;
        const float* b = vertex + index[t * 3 + 1] * 8;
        const float* c = vertex + index[t * 3 + 2] * 8;
        const Vec3 cross = Cross(Vec3(b[0] - a[0], b[1] - a[1], b[2] - a[2]), Vec3(c[0] - a[0], c[1] - a[1], c[2] - a[2]));
        // The normal of the first corner is enough, since the three corners of a box triangle lie
        // on one face and share its normal.
        EXPECT_LT(Dot(cross, Vec3(a[3], a[4], a[5])), 0.0f) << "triangle " << t;
    }
    geometry->buffers.indexBuffer->Unlock();
    geometry->buffers.vertexBuffer->Unlock();

    // A material the list does not describe is white and lit; a source without materials gets
    // one named "default".
    MeshSource plain;
    // This mesh is read back without a list, so "steel" gets the default look under its own name,
    // with an empty texture name.
    ASSERT_TRUE(ReadShapeSource("Name = post\nShape = Box\nMaterial = steel\n", plain, error)) << error;
    auto unlisted = ReadBack(plain);
    const XMaterial* steel = XCast<XMaterial>(unlisted->GetMaterials()[0]);
    EXPECT_STREQ(steel->GetName(), "steel");
    EXPECT_STREQ(steel->GetShared().GetTextureName(0), "");
    EXPECT_FLOAT_EQ(steel->GetParameters().diffuse.g, 1.0f);
    EXPECT_TRUE(static_cast<const XEffect_Basic_Shared*>(steel->GetEffect()->GetShared())->lit);
    MeshSource figure;
    ASSERT_TRUE(ReadShapeSource("Name = walker\nShape = Figure\n", figure, error)) << error;
    auto walker = ReadBack(figure);
    ASSERT_EQ(walker->GetMaterials().GetCount(), 1);
    EXPECT_STREQ(XCast<XMaterial>(walker->GetMaterials()[0])->GetName(), "default");
    EXPECT_EQ(walker->GetSubMeshes().GetCount(), 1);
}

TEST_F(MeshConverterTest, EachMaterialGetsASubMeshOfItsOwnTriangles)
{
    NullGraphics graphics;
    MeshSource source;
    source.name = "pair";
    // Two triangles of "a" around a shared corner, one of "b" far away.
    const float corners[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {10, 10, 0}, {11, 10, 0}, {10, 11, 0}};
    for (const auto& c : corners)
        source.AddVertex(c[0], c[1], c[2], 0, 0, 1, 0, 0);
    // The triangle of "b" is added between the two of "a", so the converter has to gather the
    // triangles by material and cannot rely on them standing together.
    source.AddTriangle(0, 1, 2);
    source.AddTriangle(4, 5, 6);
    source.AddTriangle(0, 2, 3);
    source.materials = {"a", "b"};
    source.triangleMaterials = {0, 1, 0};
    auto mesh = ReadBack(source);
    ASSERT_EQ(mesh->GetSubMeshes().GetCount(), 2);
    const XMesh* a = XCast<XMesh>(mesh->GetSubMeshes()[0]);
    const XMesh* b = XCast<XMesh>(mesh->GetSubMeshes()[1]);
    EXPECT_STREQ(a->GetName(), "pair_a");
    EXPECT_STREQ(b->GetName(), "pair_b");
    // Each sub-mesh holds just the vertices its triangles use: "a" has corners 0 to 3, with 0 and
    // 2 shared by its two triangles, and "b" has the three far ones.
    EXPECT_EQ(a->GetShared().geometry->buffers.vertexCount, 4);
    EXPECT_EQ(a->GetShared().geometry->buffers.indexCount, 6);
    EXPECT_EQ(b->GetShared().geometry->buffers.vertexCount, 3);
    EXPECT_STREQ(b->GetMaterials()[0]->GetName(), "b");
    // The bounds belong to the sub-mesh and not to the whole mesh. The right triangle from (10,
    // 10) to (11, 10) and (10, 11) has its centre in the middle of the long side, at 10.5, and
    // half that side, about 0.707, as its radius.
    EXPECT_NEAR(b->GetShared().bounds.centre.x, 10.5f, 1e-5);
    EXPECT_NEAR(b->GetShared().bounds.radius, std::sqrt(0.5f), 1e-5);
    // Indices name the sub-mesh's own vertices, each triangle turned clockwise.
    void* bits = nullptr;
    ASSERT_TRUE(GfxSucceeded(a->GetShared().geometry->buffers.indexBuffer->Lock(0, 0, &bits, GFX_LOCK_READONLY)));
    const uint16_t* indices = static_cast<const uint16_t*>(bits);
    // The triangles (0, 1, 2) and (0, 2, 3) are first turned to (0, 2, 1) and (0, 3, 2). Vertices
    // are then numbered by first use, so 0, 2, 1, 3 become 0, 1, 2, 3, which gives 0 1 2 and 0 3
    // 1.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 6), (std::vector<uint16_t>{0, 1, 2, 0, 3, 1}));
    a->GetShared().geometry->buffers.indexBuffer->Unlock();
}

// A box with a further part: the first box keeps the mesh's name and material, the part is a
// sub-mesh of its own name and material standing where it is placed (a gun's lamp); bad parts
// (a name taken twice, bad numbers) are refused.
TEST_F(MeshConverterTest, ABoxPartIsANamedSubMeshOfItsOwnMaterialWhereItIsPlaced)
{
    NullGraphics graphics;
    MeshSource source;
    std::string error;
    // A part line gives a name, a material, a position and a size. The position is the middle of
    // the part's base: the lamp starts at z = 0.1 and is 0.02 high, which puts its centre at the
    // 0.11 checked below.
    ASSERT_TRUE(ReadShapeSource("Name = gun\nShape = Box\nSize = 0.2 0.4 0.1\nMaterial = stone\n"
                                "Part = Indicator lamp 0 0.1 0.1 0.06 0.06 0.02\n",
                                source, error))
        << error;
    EXPECT_EQ(source.indices.size(), 72u);
    auto mesh = ReadBack(source);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetSubMeshes().GetCount(), 2);
    auto* body = XCast<XMesh>(mesh->FindSubMesh("gun", true));
    auto* lamp = XCast<XMesh>(mesh->FindSubMesh("Indicator", true));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(body->GetMaterials()[0]->GetName(), "stone");
    EXPECT_STREQ(lamp->GetMaterials()[0]->GetName(), "lamp");
    const Vec3& centre = lamp->GetShared().bounds.centre;
    EXPECT_NEAR(centre.x, 0.0f, 1e-5);
    EXPECT_NEAR(centre.y, 0.1f, 1e-5);
    EXPECT_NEAR(centre.z, 0.11f, 1e-5);
    EXPECT_NEAR(lamp->GetShared().bounds.radius, std::sqrt(0.03f * 0.03f * 2 + 0.01f * 0.01f), 1e-5);

    // In order: a number too few, a size of 0, a part that takes the mesh's own name, two parts of
    // one name, and a part on a grid. The third is refused because the first box is already the
    // sub-mesh called "a".
    for (const char* text : {"Name = a\nShape = Box\nPart = p m 0 0 0 1 1\n",
                             "Name = a\nShape = Box\nPart = p m 0 0 0 1 0 1\n",
                             "Name = a\nShape = Box\nPart = a m 0 0 0 1 1 1\n",
                             "Name = a\nShape = Box\nPart = p m 0 0 0 1 1 1\nPart = p n 0 0 0 1 1 1\n",
                             "Name = a\nShape = Grid\nPart = p m 0 0 0 1 1 1\n"}) {
        MeshSource bad;
        EXPECT_FALSE(ReadShapeSource(text, bad, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST_F(MeshConverterTest, GltfWithoutNormalsGetsTheNormalsOfItsTriangles)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/flag.gltf";
    std::ofstream(path) << FlagGltf(0, true);
    MeshSource source;
    std::string error;
    ASSERT_TRUE(ImportGltfFile(path, source, error)) << error;
    ASSERT_EQ(source.normals.size(), 9u);
    for (size_t v = 0; v < 3; ++v) {
        // In the engine's frame the edges from the first corner are (0, 0, 1) and (0, -1, 0).
        // Their cross product is (1, 0, 0), so the three corners get +X as their normal.
        EXPECT_NEAR(source.normals[v * 3], 1.0f, 1e-6) << v;
        EXPECT_NEAR(source.normals[v * 3 + 1], 0.0f, 1e-6) << v;
        EXPECT_NEAR(source.normals[v * 3 + 2], 0.0f, 1e-6) << v;
    }
    EXPECT_EQ(source.triangleMaterials, std::vector<uint32_t>{0});
}

TEST_F(MeshConverterTest, BadMaterialListsAreRefusedWithTheirLine)
{
    // In order: no opening brace, a name used twice, three colour values instead of four, a colour
    // value above 255, a flag that is neither true nor false, an unknown key, and a block that is
    // not closed. The last is reported at the final line of the text, and the repeated name at its
    // second use.
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"Material wood\n", "line 1"},
        {"Material a {\n}\nMaterial a {\n}\n", "line 3"},
        {"Material a {\n  Color = 1 2 3\n}\n", "line 2"},
        {"Material a {\n  Color = 1 2 3 300\n}\n", "line 2"},
        {"Material a {\n  Lit = maybe\n}\n", "line 2"},
        {"Material a {\n  Shine = 3\n}\n", "line 2"},
        {"Material a {\n  Texture = t\n", "line 2"},
    };
    for (const auto& c : cases) {
        MaterialList list;
        std::string error;
        EXPECT_FALSE(ReadMaterialList(c.text, list, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << ": " << error;
    }
}

}  // namespace

namespace {

// A HUD gauge of two named parts, each with its own material whose texture coordinates the HUD
// scrolls: the parts keep their names, their texture rectangles and their materials' scroll
// type through the mesh file; bad parts are refused.
TEST_F(MeshConverterTest, PanelsBecomeNamedHudPartsWithTheirOwnMaterials)
{
    NullGraphics graphics;
    MaterialList list;
    std::string error;
    ASSERT_TRUE(ReadMaterialList("Material full {\n  Lit = false\n  Effect.AnimationUV.Type = OffsetV\n}\n"
                                 "Material atlas {\n  Effect.AnimationUV.Type = Tiled\n"
                                 "  Effect.AnimationUV.NumTilesU = 4\n  Effect.AnimationUV.NumTilesV = 2\n}\n",
                                 list, error))
        << error;
    MeshSource source;
    // A panel line gives a name, a material, the lower left corner, the size and, if wanted, a
    // texture rectangle. The bar runs from x = -12 to 12 and from y = 0 to 160, hence the centre
    // at 80 below. The icon leaves its rectangle out, which is accepted.
    ASSERT_TRUE(ReadShapeSource("Name = gauge\nShape = Panels\nMesh Type = HUD\nCollidable = false\n"
                                "Panel = bar full -12 0 24 160 0 0 1 0.5\n"
                                "Panel = icon atlas 20 0 48 48\n",
                                source, error))
        << error;
    EXPECT_EQ(source.indices.size(), 12u);
    std::string file;
    ASSERT_TRUE(BuildMeshFile(source, file, error, &list)) << error;
    XMeshObject* read = nullptr;
    ReadFrom(file, [&](XFile& stream) { read = table.LoadMeshObject(stream); });
    table.RemoveMeshObject(read);
    std::unique_ptr<XMeshObject> mesh(read);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetShared().GetMeshType(), MESH_TYPE_HUD);
    EXPECT_FALSE(mesh->GetShared().IsCollidable());
    auto* bar = XCast<XMesh>(mesh->FindSubMesh("bar", true));
    auto* icon = XCast<XMesh>(mesh->FindSubMesh("icon", true));
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(bar->GetMaterials()[0]->GetName(), "full");
    XAnimationUV* scroll = bar->GetMaterials()[0]->GetEffect()->GetUVAnimation();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->type, ANIMUV_OFFSETV);
    XAnimationUV* cells = icon->GetMaterials()[0]->GetEffect()->GetUVAnimation();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->type, ANIMUV_TILED);
    EXPECT_EQ(cells->tilesU, 4u);
    EXPECT_EQ(cells->tilesV, 2u);
    EXPECT_NEAR(bar->GetShared().bounds.centre.y, 80.0f, 1e-4);
    // The bar's corners: its top at v 0, its bottom at v 0.5 (the texture's upper half).
    const float* uv = &source.texCoords[0];
    EXPECT_FLOAT_EQ(uv[1], 0.5f);   // bottom-left
    EXPECT_FLOAT_EQ(uv[5], 0.0f);   // top-right
    EXPECT_FLOAT_EQ(uv[4], 1.0f);

    // In order: no panel at all, a width of 0, a texture rectangle cut off after two numbers, two
    // panels of one name, and a word in place of a number.
    for (const char* text : {"Name = a\nShape = Panels\n", "Name = a\nShape = Panels\nPanel = p m 0 0 0 10\n",
                             "Name = a\nShape = Panels\nPanel = p m 0 0 10 10 0 0\n",
                             "Name = a\nShape = Panels\nPanel = p m 0 0 1 1\nPanel = p n 0 0 1 1\n",
                             "Name = a\nShape = Panels\nPanel = p m x 0 1 1\n"}) {
        MeshSource bad;
        EXPECT_FALSE(ReadShapeSource(text, bad, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    MeshSource typed;
    EXPECT_FALSE(ReadShapeSource("Name = a\nShape = Panels\nMesh Type = Round\nPanel = p m 0 0 1 1\n", typed, error));
    EXPECT_EQ(error, "Mesh Type: expected Normal, HUD or Terrain, not \"Round\"");
}

// The levels of a skill are parts of one mesh that all name the material "Num": each part still
// holds a copy of its own, in the file and in a copy of the mesh a HUD object draws, so that one
// level's texture offset (its owned, open or locked cell) leaves the others' alone. A box's
// part may name the box's material too. A material that a given list lacks is an error that
// names it; two parts of one name are refused.
TEST_F(MeshConverterTest, PartsThatNameOneMaterialEachHoldACopyOfTheirOwn)
{
    NullGraphics graphics;
    MaterialList list;
    std::string error;
    ASSERT_TRUE(ReadMaterialList("Material Num {\n  Texture = skill_cells\n  Lit = false\n"
                                 "  Effect.AnimationUV.Type = OffsetU\n}\nMaterial stone {\n}\n",
                                 list, error))
        << error;
    MeshSource source;
    ASSERT_TRUE(ReadShapeSource("Name = skill\nShape = Panels\nMesh Type = HUD\nCollidable = false\n"
                                "Panel = BulletShape1_0001 Num -30 -50 60 40 0 0 0.25 1\n"
                                "Panel = BulletShape2_0001 Num -30 0 60 40 0 0 0.25 1\n"
                                "Panel = BulletShape3_0001 Num -30 50 60 40 0 0 0.25 1\n",
                                source, error))
        << error;
    std::unique_ptr<XMeshObject> mesh = ReadBack(source, &list);
    ASSERT_NE(mesh, nullptr);
    // The list holds one "Num", but the mesh gets a material object for each of the three parts
    // that name it.
    ASSERT_EQ(mesh->GetMaterials().GetCount(), 3);
    std::unique_ptr<XMeshObject> copy(mesh->Clone());
    // The order of the two passes matters. The first renames the textures of the original, and the
    // second begins by expecting "skill_cells" on the copy, so it would fail if the copy shared
    // its texture names with the mesh it was cloned from.
    for (XMeshObject* object : {mesh.get(), copy.get()}) {
        SCOPED_TRACE(object == copy.get() ? "the copy" : "the mesh read");
        XAnimationUV* levels[3] = {};
        for (int k = 0; k < 3; ++k) {
            const std::string name = "BulletShape" + std::to_string(k + 1) + "_0001";
            auto* part = XCast<XMesh>(object->FindSubMesh(name.c_str(), true));
            ASSERT_NE(part, nullptr) << name;
            ASSERT_EQ(part->GetMaterials().GetCount(), 1);
            EXPECT_STREQ(part->GetMaterials()[0]->GetName(), "Num");
            EXPECT_STREQ(part->GetMaterials()[0]->GetShared().GetTextureName(0), "skill_cells");
            levels[k] = part->GetMaterials()[0]->GetEffect()->GetUVAnimation();
            ASSERT_NE(levels[k], nullptr);
            EXPECT_EQ(levels[k]->type, ANIMUV_OFFSETU);
        }
        // The two outer levels are changed and the middle one is left alone, so an offset that
        // leaked from either neighbour would show there.
        levels[0]->offsetU = 0.25f;
        levels[2]->offsetU = 0.5f;
        EXPECT_EQ(levels[1]->offsetU, 0.0f) << "the second level took another's offset";
        EXPECT_EQ(levels[0]->offsetU, 0.25f);
        // A texture set by the material's name reaches every part that names it.
        EXPECT_TRUE(object->SetMaterialTextureName("Num", "skill_cells_2", 0, 0));
        for (XFileObjectTyped* material : object->GetMaterials())
            EXPECT_STREQ(XCast<XMaterial>(material)->GetShared().GetTextureName(0), "skill_cells_2");
    }
    // The copy's parts hold the copy's materials, not the original's.
    auto* original = XCast<XMesh>(mesh->FindSubMesh("BulletShape2_0001", true));
    auto* copied = XCast<XMesh>(copy->FindSubMesh("BulletShape2_0001", true));
    EXPECT_NE(original->GetMaterials()[0], copied->GetMaterials()[0]);

    MeshSource box;
    ASSERT_TRUE(ReadShapeSource("Name = post\nShape = Box\nMaterial = stone\nPart = cap stone 0 0 1 0.5 0.5 0.1\n",
                                box, error))
        << error;
    std::string file;
    ASSERT_TRUE(BuildMeshFile(box, file, error, &list)) << error;

    MeshSource misspelt;
    // Reading the shape does not involve the material list, so the misspelt name passes here and
    // is found when the file is built against the list.
    ASSERT_TRUE(ReadShapeSource("Name = skill\nShape = Panels\nPanel = a Num 0 0 1 1\nPanel = b Nmu 0 1 1 1\n",
                                misspelt, error))
        << error;
    EXPECT_FALSE(BuildMeshFile(misspelt, file, error, &list));
    EXPECT_NE(error.find("\"Nmu\" is not in the material list"), std::string::npos) << error;
    // Without a list every material is the plain one, and a figure's unnamed one never missing.
    EXPECT_TRUE(BuildMeshFile(misspelt, file, error)) << error;
    MeshSource figure;
    ASSERT_TRUE(ReadShapeSource("Name = walker\nShape = Figure\n", figure, error)) << error;
    EXPECT_TRUE(BuildMeshFile(figure, file, error, &list)) << error;

    MeshSource twice;
    EXPECT_FALSE(ReadShapeSource("Name = a\nShape = Panels\nPanel = p Num 0 0 1 1\nPanel = p Num 0 1 1 1\n", twice,
                                 error));
    EXPECT_NE(error.find("a name of its own"), std::string::npos) << error;
    // Two unnamed sub-meshes of one material would share a name: refused, not one lost.
    MeshSource unnamed;
    // This source is put together by hand. The two material entries are distinct but both called
    // "Num", and without part names a sub-mesh is named after mesh and material, so both would
    // become "pair_Num".
    unnamed.name = "pair";
    // Six vertices make two separate triangles: (0, 0), (1, 0), (0, 1) and the same shifted by 5
    // along x.
    for (int v = 0; v < 6; ++v)
        unnamed.AddVertex(float(v % 3 == 1) + float(v / 3) * 5, float(v % 3 == 2), 0, 0, 0, 1, 0, 0);
    unnamed.AddTriangle(0, 1, 2);
    unnamed.AddTriangle(3, 4, 5);
    unnamed.materials = {"Num", "Num"};
    unnamed.triangleMaterials = {0, 1};
    EXPECT_FALSE(BuildMeshFile(unnamed, file, error, &list));
    EXPECT_NE(error.find("two parts of that name"), std::string::npos) << error;
}

}  // namespace
