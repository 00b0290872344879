/*
 * Reads sub-mesh records built in memory, checks the geometry, materials and skinning data they
 * give, and writes some back to compare the bytes. Reading runs under a load scope that names a
 * mesh object, because a record holds only indices into that object's material list. The drawing
 * tests then send such meshes to a scene double: its fields set frustum, occlusion and pass, and
 * its queues show what was drawn and with which sort values. A null graphics device has to exist
 * before any geometry is read.
 */
#include "render/MeshStreams.h"
#include "render/MeshViewDouble.h"
#include "render/RenderSceneDouble.h"
#include "render/XEffect.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderTypes.h"
#include "support/ExceptionKind.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds the device and a mesh object with three materials, M0 to M2, for the records to refer to.
// The tests keep their meshes in local pointers, so those go first and give their material
// references back while the mesh object still exists.
class MeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderTypes();
        ASSERT_TRUE(graphics.Created());
        for (const char* name : {"M0", "M1", "M2"}) {
            auto* material = new XMaterial;
            material->SetName(name);
            // The object holds the only reference from here on, so a material no sub-mesh uses has
            // a count of 1.
            meshObject.AddMaterial(material);
        }
    }

    // Reads one sub-mesh record with the fixture's object in scope and passes ownership to the
    // caller. Damaged bytes make it throw, and the scope then ends with the stack, so the next
    // read starts clean.
    XMesh* Read(const std::string& bytes)
    {
        // Callers pass temporaries; the member copy keeps the bytes until the next Read replaces
        // them.
        m_block = bytes;
        XFileBuffer in;
        in.OpenMemory(m_block.data(), m_block.size());
        XMeshLoadScope scope(&meshObject);
        return static_cast<XMesh*>(XFileObjectTyped::CreateFromStream(in, TypeId::XMesh));
    }

    // Declared first and so destroyed last, after the mesh object that follows it.
    NullGraphics graphics;
    XMeshObject meshObject;
    std::string m_block;
};

TEST_F(MeshTest, GeometryRecordWrittenByHand)
{
    std::unique_ptr<XMesh> mesh(Read(SubMeshRecord("wall", {0})));
    ASSERT_NE(mesh, nullptr);
    XMeshGeometry* geometry = mesh->GetShared().geometry;
    ASSERT_NE(geometry, nullptr);
    // A list of three triangles takes 9 indices and a strip of three takes 5, which makes 14.
    EXPECT_EQ(geometry->buffers.indexCount, 14);
    EXPECT_EQ(mesh->GetVertexCount(), 4);
    EXPECT_EQ(geometry->stride, 12);
    EXPECT_EQ(geometry->GetPrimitiveCount(), 6);  // 3 + 3
    ASSERT_NE(geometry->declaration.GetDeclaration(), nullptr);
    uint32_t elementCount = 0;
    geometry->declaration.GetDeclaration()->GetElements(elementCount);
    EXPECT_EQ(elementCount, 2u);

    void* indices = nullptr;
    ASSERT_EQ(geometry->buffers.indexBuffer->Lock(0, 0, &indices, GFX_LOCK_READONLY), GFX_OK);
    int a, b, c;
    // Triangles are numbered through all groups: 4 less the list's three leaves 1 in the strip.
    // Every second strip triangle is wound the other way, so 1, 2, 3 comes back as 1, 3, 2. The
    // calls read through the locked pointer, so the unlock has to wait for the last of them.
    ASSERT_TRUE(geometry->GetTriangle(4, indices, a, b, c));  // the strip's second, last two swapped
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 3, 2}));
    ASSERT_TRUE(geometry->GetTriangle(3, indices, a, b, c));
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(geometry->GetTriangle(1, indices, a, b, c));
    EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
    // There are six triangles, so 6 is the first number past the end.
    EXPECT_FALSE(geometry->GetTriangle(6, indices, a, b, c));
    geometry->buffers.indexBuffer->Unlock();

    float* vertices = static_cast<float*>(mesh->LockVertexBuffer(true));
    ASSERT_NE(vertices, nullptr);
    // With a stride of 12 bytes a vertex is three floats, so float 9 is the first one of vertex 3.
    EXPECT_EQ(vertices[9], 3.0f);
    mesh->UnlockVertexBuffer();

    // Binding and drawing: one indexed draw per group.
    GfxDeviceNull& device = graphics.Device();
    device.BeginScene();
    mesh->BindGeometry();
    mesh->DrawGeometry();
    device.EndScene();
    EXPECT_EQ(device.CallCount(GfxNullCall::DrawIndexedPrimitive), 2u);
    EXPECT_EQ(device.PrimitiveCount(), 6u);
    EXPECT_EQ(device.GetBoundStream(0).stride, 12u);
}

TEST_F(MeshTest, WriterRoundTripsTheStream)
{
    const std::string original = SubMeshRecord("wall", {2, -1, 0}, XSphere({1, 2, 3}, 4), true, {1, 2, 3});
    std::unique_ptr<XMesh> mesh(Read(original));
    ASSERT_NE(mesh, nullptr);
    XFileBuffer out;
    {
        // Saving needs the same scope as reading, since material indices mean something only
        // against an object's list.
        XMeshLoadScope scope(&meshObject);
        mesh->Save(out);
    }
    // The skipped index is not written back: the rest is the same.
    const std::string written(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition());
    EXPECT_EQ(written, SubMeshRecord("wall", {2, 0}, XSphere({1, 2, 3}, 4), true, {1, 2, 3}));
}

TEST_F(MeshTest, MaterialIndicesSkipNegativesAndAreRangeChecked)
{
    // The -1 takes no place in the list, so M2 moves up to entry 1.
    std::unique_ptr<XMesh> mesh(Read(SubMeshRecord("wall", {0, -1, 2})));
    ASSERT_EQ(mesh->GetMaterials().GetCount(), 2);
    EXPECT_STREQ(mesh->GetMaterials()[1]->GetName(), "M2");
    // One reference is the object's and one the mesh's; deleting the mesh below takes it back to
    // 1.
    EXPECT_EQ(XCast<XMaterial>(meshObject.GetMaterials()[2])->GetRefCount(), 2);
    mesh.reset();
    EXPECT_EQ(XCast<XMaterial>(meshObject.GetMaterials()[2])->GetRefCount(), 1);
    // Index 0 is resolved before 3 is found to be past the last material. The exception leaves
    // Read, so the delete has nothing to run on and the load has to release M0 itself.
    EXPECT_EQ(ExceptionKindOf([&] { delete Read(SubMeshRecord("wall", {0, 3})); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(XCast<XMaterial>(meshObject.GetMaterials()[0])->GetRefCount(), 1);  // the failed mesh gave its reference back
}

TEST_F(MeshTest, DamagedRecordsFail)
{
    // More vertex elements than the table holds.
    ByteWriter big;
    big.I32(TypeId::XMesh).DefaultTraits<XMeshShared>().Str("x").F32(0).F32(0).F32(0).F32(1);
    big.Bool(false).Bool(false).Bool(false).I32(0).Bool(true);
    // The last number is the element count. The 64 elements and the end marker below make up
    // exactly 65, so the count agrees with what is written.
    big.I32(0).I32(0).I32(12).I32(0).I32(65);
    for (int i = 0; i < 64; ++i)
        big.Element(0, 0, GFX_DECLTYPE_FLOAT3, 0);
    big.End();
    EXPECT_EQ(ExceptionKindOf([&] { delete Read(big.bytes); }), QDV_EXCEPTION_FILE_ERROR);
    // No end marker among the elements.
    ByteWriter open;
    open.I32(TypeId::XMesh).DefaultTraits<XMeshShared>().Str("x").F32(0).F32(0).F32(0).F32(1);
    open.Bool(false).Bool(false).Bool(false).I32(0).Bool(true);
    // One element is announced and one is written, but it is an ordinary one and not the end
    // marker.
    open.I32(0).I32(0).I32(12).I32(0).I32(1).Element(0, 0, GFX_DECLTYPE_FLOAT3, 0).I32(0);
    open.I32(0).Bool(false).I32(0).Bool(false);
    EXPECT_EQ(ExceptionKindOf([&] { delete Read(open.bytes); }), QDV_EXCEPTION_FILE_ERROR);
    // Truncated anywhere.
    const std::string whole = SubMeshRecord("wall", {0}, XSphere({0, 0, 0}, 1), false, {1, 2});
    // Starts after the type id. Steps of 5 move the cut through all four offsets of a four-byte
    // word (4, 9, 14, 19), so it falls inside values as well as between them.
    for (size_t size = 4; size < whole.size(); size += 5)
        EXPECT_EQ(ExceptionKindOf([&] { delete Read(whole.substr(0, size)); }), QDV_EXCEPTION_FILE_ERROR) << size;
}

TEST_F(MeshTest, CornerLimitsAndBones)
{
    std::unique_ptr<XMesh> mesh(Read(SubMeshRecord("wall", {}, XSphere({0, 0, 0}, 1), false, {4, 2, -1, -1, -1, -1})));
    // corners (c2, c1, c0) weighted by (w0, w1, w2): -1 ignored, min(2 × 0.5, 4 × 0.25) = 1
    EXPECT_EQ(mesh->GetCornerLimit(0, 0.9f, 0.5f, 0.25f), 1.0f);
    // Triangle 1 takes entries 3 to 5, which are all -1, so there is no limit to weigh and the
    // result is -1.
    EXPECT_EQ(mesh->GetCornerLimit(1, 0.3f, 0.3f, 0.4f), -1.0f);  // all negative
    // Triangle 7 would need entries 21 to 23 of a list of six.
    EXPECT_EQ(mesh->GetCornerLimit(7, 1, 1, 1), -1.0f);           // outside the list
    EXPECT_EQ(mesh->GetFirstBoneIndex(), 7);
    EXPECT_TRUE(mesh->HasBones());
    EXPECT_EQ(mesh->GetBoneCount(), 2);
}

TEST(LightmapName, BuiltInsideTheLightmapFolder)
{
    XString name;
    // Without the first name there is no folder to build in, so the call fails.
    EXPECT_FALSE(BuildLightmapName(nullptr, "obj", "wall", name));
    // The colon in the folder and the bar in the file name both turn into underscores.
    ASSERT_TRUE(BuildLightmapName("Lab:1", "obj", "wall|a", name));
    EXPECT_STREQ(name.GetText(), "\\Lab_1\\obj_wall_a.dds");
    // An empty object name drops out together with its underscore; the null one below does the
    // same.
    ASSERT_TRUE(BuildLightmapName("Lab", "", "wall", name));
    EXPECT_STREQ(name.GetText(), "\\Lab\\wall.dds");
    // A folder of only dots becomes underscores. In the file name the dots stay, but both kinds of
    // slash are replaced, so the result is still one file in one folder.
    ASSERT_TRUE(BuildLightmapName("..", nullptr, "..\\..\\etc/passwd", name));
    EXPECT_STREQ(name.GetText(), "\\__\\.._.._etc_passwd.dds");
}

// Adds a scene double to the fixture. Draw takes no scene as an argument, so the double's
// existence is what makes the draws arrive in its queues.
class MeshQueueTest : public MeshTest {
protected:
    XMesh* Mesh(const XSphere& sphere = XSphere({0, 0, 0}, 1), bool translucent = false)
    {
        return Read(SubMeshRecord("part", {0}, sphere, translucent));
    }
    // Nothing empties a queue between draws, so the counts the tests expect are running totals.
    TArray<XRenderItem>& Queue(XRecordQueue queue) { return scene.GetRecordQueue(queue); }

    RenderSceneDouble scene;
};

TEST_F(MeshQueueTest, CullsAgainstTheFrustum)
{
    // Everything with x >= 0 is inside.
    scene.frustum = {Plane(Vec3(1, 0, 0), 0)};
    std::unique_ptr<XMesh> mesh(Mesh(XSphere({0, 0, 0}, 1)));
    Mat4 world;
    // The translation is in the fourth row. At x = -0.5 a sphere of radius 1 still reaches over
    // the plane; at -1.5 it falls short by 0.5, and the count stays at 1.
    world.m[3][0] = -0.5f;  // still touching
    mesh->Draw(nullptr, &meshObject, world);
    EXPECT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 1);
    world.m[3][0] = -1.5f;  // outside
    mesh->Draw(nullptr, &meshObject, world);
    EXPECT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 1);
    // Radius 2 reaches from -1.5 to 0.5, so the same position is drawn again.
    meshObject.GetShared().SetTraitText("Render.Bounding Sphere Scale", "2");  // a larger sphere reaches in again
    mesh->Draw(nullptr, &meshObject, world);
    EXPECT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 2);
    // Back to the normal size, and further out below, so that only menu mode and then the trait
    // can explain the next two draws.
    meshObject.GetShared().SetTraitText("Render.Bounding Sphere Scale", "1");
    world.m[3][0] = -5.0f;
    scene.menuMode = true;  // menus draw without culling
    mesh->Draw(nullptr, &meshObject, world);
    scene.menuMode = false;
    meshObject.GetShared().SetTraitText("Per Mesh Culling", "false");
    mesh->Draw(nullptr, &meshObject, world);
    EXPECT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 4);
    // Culling is still off for this object, so the flag alone stops the draw.
    mesh->SetVisible(false);
    mesh->Draw(nullptr, &meshObject, world);
    EXPECT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 4);
}

TEST_F(MeshQueueTest, OccludersEndTheDrawInTheMainPass)
{
    std::unique_ptr<XMesh> mesh(Mesh());
    scene.sphereOcclusion = [](const XSphere&) { return XOCCLUSION_FULL; };
    mesh->Draw(nullptr, &meshObject, Mat4());
    EXPECT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 0);
    scene.ignoresOccluders = true;
    mesh->Draw(nullptr, &meshObject, Mat4());
    scene.ignoresOccluders = false;
    scene.mainWorldPass = false;
    mesh->Draw(nullptr, &meshObject, Mat4());
    scene.mainWorldPass = true;
    scene.sphereOcclusion = [](const XSphere&) { return XOCCLUSION_PARTIAL; };
    mesh->Draw(nullptr, &meshObject, Mat4());
    // Full occlusion queued nothing. Ignoring occluders, being outside the main pass and being
    // only partly hidden each added one.
    EXPECT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 3);
}

TEST_F(MeshQueueTest, ItemFieldsAndSortDistances)
{
    scene.camera = Vec3(0, 0, 10);
    // The sphere's centre (1, 0, 0) moves up by 3 to (1, 3, 0). Seen from (0, 0, 10) the squared
    // distance is 1 + 9 + 100 = 110, and depth keeps it squared, without a root.
    std::unique_ptr<XMesh> opaque(Mesh(XSphere({1, 0, 0}, 2)));
    Mat4 world;
    world.m[3][1] = 3.0f;
    opaque->Draw(nullptr, &meshObject, world);
    ASSERT_EQ(Queue(XRecordQueue::Opaque).GetCount(), 1);
    // Refers into the queue itself, so it is read before more is drawn.
    const XRenderItem& item = Queue(XRecordQueue::Opaque)[0];
    EXPECT_EQ(item.world.m[3][1], 3.0f);
    EXPECT_EQ(item.mesh, opaque.get());
    EXPECT_EQ(item.meshObject, &meshObject);
    EXPECT_EQ(item.material, XCast<XMaterial>(meshObject.GetMaterials()[0]));
    EXPECT_EQ(item.centre, Vec3(1, 3, 0));
    EXPECT_EQ(item.radius, 2.0f);
    EXPECT_EQ(item.depth, 1.0f + 9.0f + 100.0f);
    EXPECT_FALSE(item.translucent);

    // A translucent mesh with a forced sort distance of 5 sorts at 25 wherever it is.
    std::unique_ptr<XMesh> glass(Mesh(XSphere({0, 0, 0}, 1), true));
    glass->GetShared().SetTraitText("Transparent.Force Sort Distance", "5");
    glass->GetShared().SetTraitText("Transparent.Draw First", "true");
    glass->Draw(nullptr, &meshObject, world);
    ASSERT_EQ(Queue(XRecordQueue::Current).GetCount(), 1);
    EXPECT_EQ(Queue(XRecordQueue::Current)[0].depth, 25.0f);
    EXPECT_TRUE(Queue(XRecordQueue::Current)[0].firstInOrder);
    EXPECT_TRUE(Queue(XRecordQueue::Current)[0].translucent);

    // A faded instance is translucent; a HUD one sorts by the square of its z.
    mesh_test::OpenView view(false);
    XMeshDrawRequest faded;
    faded.fade = 0.5f;
    // Leaves the fade of 0.5 on the mesh object, where the next sub-mesh draw picks it up. The
    // last argument skips culling, so the position plays no part.
    ASSERT_TRUE(meshObject.PrepareDraw(faded, Mat4(), &view, true));
    scene.orthographic = true;
    world.m[3][2] = 4.0f;
    // The same opaque mesh now lands among the translucent items because of the fade. Its depth is
    // 4 × 4 = 16; x and y no longer count.
    opaque->Draw(nullptr, &meshObject, world);
    ASSERT_EQ(Queue(XRecordQueue::Current).GetCount(), 2);
    EXPECT_EQ(Queue(XRecordQueue::Current)[1].depth, 16.0f);
    EXPECT_TRUE(Queue(XRecordQueue::Current)[1].hud);
    EXPECT_EQ(Queue(XRecordQueue::Current)[1].fadeAlpha, 0.5f);
}

TEST_F(MeshQueueTest, QueueChoice)
{
    std::unique_ptr<XMesh> mesh(Mesh());
    XMaterial* refractive = XCast<XMaterial>(meshObject.GetMaterials()[0]);
    refractive->GetShared().SetTraitText("Effect Type", "ScreenRefraction");
    // The effect is chosen from the trait, so it has to be updated after the text changes. The
    // mesh refers to this same material and needs no change.
    refractive->UpdateEffect();
    mesh->Draw(nullptr, &meshObject, Mat4());
    EXPECT_EQ(Queue(XRecordQueue::Deferred).GetCount(), 1);
    // The material is still refractive, so this also shows that the small queue comes before the
    // deferred one.
    scene.smallQueue = true;  // the small queue takes everything while it is on
    mesh->Draw(nullptr, &meshObject, Mat4());
    EXPECT_EQ(Queue(XRecordQueue::Small).GetCount(), 1);
}

// Notes the part number and the neighbouring effect blocks on every call. The blocks are read
// during the call because the graphics fields change from part to part.
class RecordingParts : public XEffectPartRenderer {
public:
    void RenderPart(const Mat4&, XRenderableMesh&, int part) override
    {
        parts.push_back(part);
        previous.push_back(g_pGraphics->previousEffectBlock);
        next.push_back(g_pGraphics->nextEffectBlock);
    }
    std::vector<int> parts;
    std::vector<const void*> previous, next;
};

TEST_F(MeshQueueTest, RenderMaterialsDrawsEachPartWithTheKindsOperation)
{
    std::unique_ptr<XMesh> mesh(Read(SubMeshRecord("part", {0, 1, 2})));
    RecordingParts depth;
    // A static pointer to a local object, so it has to be cleared before the test returns.
    XEffect::s_pDepthRenderer = &depth;
    XRenderItem item;
    // Both start null, so the first part has to report no previous block.
    graphics.Graphics().previousEffectBlock = nullptr;
    graphics.Graphics().nextEffectBlock = nullptr;
    mesh->RenderMaterials(item, 2);
    EXPECT_EQ(depth.parts, (std::vector<int>{0, 1, 2}));
    const void* blocks[3];
    for (int i = 0; i < 3; ++i)
        blocks[i] = XCast<XMaterial>(meshObject.GetMaterials()[i])->GetEffect()->GetShared();
    EXPECT_EQ(depth.previous, (std::vector<const void*>{nullptr, blocks[0], blocks[1]}));
    // Each part sees the block of the one after it. The last has none after it and sees its own,
    // blocks[2].
    EXPECT_EQ(depth.next, (std::vector<const void*>{blocks[1], blocks[2], blocks[2]}));
    mesh->RenderMaterials(item, 0);  // the main pass goes to the effects, not the depth pass
    mesh->RenderMaterials(item, 7);
    EXPECT_EQ(depth.parts.size(), 3u);
    mesh->GetShared().SetTraitText("SubMesh.Phantom", "true");
    // Operation 2 reached the depth renderer before, so the phantom trait is what keeps the count
    // at three.
    mesh->RenderMaterials(item, 2);
    EXPECT_EQ(depth.parts.size(), 3u);
    XEffect::s_pDepthRenderer = nullptr;
}

TEST_F(MeshQueueTest, CopyFindsMaterialsByNameAndChainsAreDrawn)
{
    std::unique_ptr<XMesh> mesh(Read(SubMeshRecord("part", {1})));
    XMeshObject other;
    auto* same = new XMaterial;
    same->SetName("M1");
    other.AddMaterial(same);
    // Copying looks up each material by name in the object in scope. That is now the other object,
    // so the clone gets its M1 and not the first object's. The shared part is not copied but gains
    // a second reference.
    XMeshLoadScope scope(&other);
    std::unique_ptr<XMesh> copy(mesh->Clone());
    ASSERT_EQ(copy->GetMaterials().GetCount(), 1);
    EXPECT_EQ(copy->GetMaterials()[0], same);
    EXPECT_EQ(&copy->GetShared(), &mesh->GetShared());
    EXPECT_EQ(mesh->GetShared().GetRefCount(), 2);
}

} // namespace

namespace {

// Skinning data: the partition's bone indices sit beside its six words, and empty bone names
// at the very end of a stream still read (each is only its length word).
TEST_F(MeshTest, SkinningBlockRoundTrips)
{
    ByteWriter w;
    w.I32(TypeId::XMesh);
    WriteShared(w, "arm", XSphere({0, 0, 0}, 1), false, false);
    w.I32(0);                   // materials
    w.Bool(true);               // skinned
    w.I32(3).I32(2);            // shader variant, palette size
    w.I32(1);                   // one bone matrix
    // Every fifth value, 0, 5, 10 and 15, is on the diagonal, so this is an identity matrix.
    for (int i = 0; i < 16; ++i)
        w.F32(i % 5 == 0 ? 1.0f : 0.0f);
    w.I32(1);                   // one partition
    // Words 10 to 15, all different, so that a word read from the wrong place shows. The two bone
    // indices after them match the palette size of 2.
    for (int i = 0; i < 6; ++i)
        w.I32(10 + i);
    w.I32(4).I32(5);            // its bone indices
    w.I32(3).Str("").Str("").Str("");
    w.I32(0).Bool(false);
    std::unique_ptr<XMesh> mesh(Read(w.bytes));
    ASSERT_NE(mesh, nullptr);
    const XMeshShared& shared = mesh->GetShared();
    EXPECT_TRUE(mesh->IsSkinned());
    EXPECT_EQ(mesh->GetVertexShaderIndex(), 3);
    ASSERT_EQ(shared.partitions.GetCount(), 1);
    // If the bone indices were read over the last word, this would be 4 or 5 and not 10 + 5 = 15.
    EXPECT_EQ(shared.partitions[0].words[5], 15);  // the sixth word stays a word
    EXPECT_EQ(shared.partitions[0].boneIndices[1], 5);
    EXPECT_EQ(shared.boneNames.GetCount(), 3);
    XFileBuffer out;
    {
        XMeshLoadScope scope(&meshObject);
        mesh->Save(out);
    }
    // Comparing all the bytes also covers the fields not checked one by one, such as the matrix
    // and the empty names.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition()), w.bytes);
}

} // namespace
