/*
 * Loads a small hand-written KD tree mesh and checks its structure, the choice of the visible
 * subtree, drawing and saving. TreeRecord builds the bytes from nested WriteNode calls, and the
 * fixture loads them before each test. The tests then move a frustum window along X and change the
 * occlusion answers in the scene double. Draw stores the visible root and queues the mesh, and
 * DrawVisibleNodes later draws from that stored root, so the two must be called in this order.
 */
#include "render/MeshStreams.h"
#include "render/RenderSceneDouble.h"
#include "render/XMeshKDTree.h"
#include "render/XMeshObject.h"
#include "render/XMeshObjectShared.h"
#include "render/XRenderTypes.h"
#include "support/ExceptionKind.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A node of one triangle (stride 12, 16-bit indices) spanning [x0, x1] on X, or an inner node.
void WriteNode(ByteWriter& w, float x0, float x1, bool leaf, const std::function<void(ByteWriter&)>& left,
               const std::function<void(ByteWriter&)>& right)
{
    w.I32(TypeId::XKDTreeNode);
    // A leaf has three vertices and three indices; an inner node writes zero for both and no
    // geometry bytes follow.
    w.I32(leaf ? 3 : 0).I32(leaf ? 3 : 0);
    if (leaf) {
        w.F32(x0).F32(0).F32(0).F32(x1).F32(0).F32(0).F32(x0).F32(1).F32(0);
        w.U16(0).U16(1).U16(2);
    }
    w.I32(0);  // no groups: one list
    w.F32(x0).F32(0).F32(0).F32(x1).F32(1).F32(1);
    // Each child is announced by a flag and, if present, written in full before the next flag, so
    // the tree lies in the stream depth first, left before right.
    w.Bool(static_cast<bool>(left));
    if (left)
        left(w);
    w.Bool(static_cast<bool>(right));
    if (right)
        right(w);
}

auto Leaf(float x0, float x1)
{
    // Captures by value, because the node writer calls this after Leaf has returned.
    return [=](ByteWriter& w) { WriteNode(w, x0, x1, true, nullptr, nullptr); };
}

// root [0, 30] → A leaf [0, 10], inner [10, 30] → B leaf [10, 20], C leaf [20, 30]
std::string TreeRecord()
{
    ByteWriter w;
    w.I32(TypeId::XMeshKDTree);
    // The sphere covers X from -5 to 35, wider than the root box of 0 to 30. The draw test uses
    // that gap to tell the two checks apart.
    WriteShared(w, "terrain", XSphere({15, 0, 0}, 20), false, false);
    w.DefaultTraits<XMeshShared>();
    w.I32(12).I32(0);
    w.I32(2).Element(0, 0, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION).End();
    w.Bool(false);  // no replacement geometry
    w.Bool(true);
    WriteNode(w, 0, 30, false, Leaf(0, 10), [](ByteWriter& inner) {
        WriteNode(inner, 10, 30, false, Leaf(10, 20), Leaf(20, 30));
    });
    w.I32(0);       // materials
    w.Bool(false);  // chained
    return w.bytes;
}

class KDTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRenderTypes();
        ASSERT_TRUE(graphics.Created());
        m_block = TreeRecord();
        XFileBuffer in;
        in.OpenMemory(m_block.data(), m_block.size());
        // The scope must be alive while the stream is read, as it gives the loading mesh its mesh
        // object.
        XMeshLoadScope scope(&meshObject);
        tree.reset(static_cast<XMeshKDTree*>(XFileObjectTyped::CreateFromStream(in, TypeId::XMesh)));
        ASSERT_NE(tree, nullptr);
        root = tree->GetTree().root;
        ASSERT_NE(root, nullptr);
    }
    // Only x in [from, to] is inside.
    void Window(float from, float to) { scene.frustum = {Plane(Vec3(1, 0, 0), -from), Plane(Vec3(-1, 0, 0), to)}; }

    // Members are destroyed in reverse order, so the tree goes before the mesh object, the scene
    // and the graphics device.
    NullGraphics graphics;
    RenderSceneDouble scene;
    XMeshObject meshObject;
    std::string m_block;
    std::unique_ptr<XMeshKDTree> tree;
    const XKDTreeNode* root = nullptr;
};

TEST_F(KDTreeTest, StreamBuildsTheTree)
{
    EXPECT_EQ(tree->GetTypeId(), TypeId::XMeshKDTree);
    EXPECT_FALSE(tree->IsSkinned());
    EXPECT_EQ(tree->GetTree().stride, 12);
    ASSERT_NE(root->left, nullptr);
    ASSERT_NE(root->right, nullptr);
    EXPECT_TRUE(root->left->HasGeometry());
    EXPECT_FALSE(root->right->HasGeometry());
    EXPECT_EQ(root->right->right->box.min.x, 20.0f);
    EXPECT_EQ(tree->GetTotalPrimitiveCount(), 3);
}

TEST_F(KDTreeTest, VisibleRootFollowsTheFrustum)
{
    const XKDTreeNode* a = root->left;
    const XKDTreeNode* inner = root->right;
    const XKDTreeNode* b = inner->left;
    const XKDTreeNode* c = inner->right;
    struct Case {
        float from, to;
        const XKDTreeNode* expected;
    } cases[] = {
        {-100, 100, root}, {1, 9, a}, {11, 19, b}, {21, 29, c}, {12, 28, inner}, {5, 15, root}, {40, 50, nullptr},
    };
    // The result is the lowest node that still holds all visible leaves. For 12..28 leaf A is out
    // while B and C are in, giving inner; for 5..15 A and B are in, and only the root holds both.
    for (const Case& k : cases) {
        Window(k.from, k.to);
        EXPECT_EQ(XMeshKDTree::FindVisibleRoot(root, false), k.expected) << k.from << ".." << k.to;
    }
}

TEST_F(KDTreeTest, OccludersPruneUntilOnePartlyHides)
{
    Window(-100, 100);
    // A fully hidden right half leaves the left leaf alone.
    scene.boxOcclusion = [](const XAABB& box) { return box.min.x >= 10 ? XOCCLUSION_FULL : XOCCLUSION_NONE; };
    EXPECT_EQ(XMeshKDTree::FindVisibleRoot(root, false), root->left);
    // Once the root is partly hidden, nothing below it is tested.
    scene.boxOcclusion = [](const XAABB& box) {
        // Every box except the root's reports fully hidden, so if the children were tested the
        // result could not be the root.
        return box.max.x == 30 && box.min.x == 0 ? XOCCLUSION_PARTIAL : XOCCLUSION_FULL;
    };
    EXPECT_EQ(XMeshKDTree::FindVisibleRoot(root, false), root);
    // Outside the main pass occluders are not asked.
    scene.boxOcclusion = [](const XAABB&) { return XOCCLUSION_FULL; };
    scene.mainWorldPass = false;
    // The searches above have already raised the counter, so it starts again from zero here.
    scene.occluderTests = 0;
    EXPECT_EQ(XMeshKDTree::FindVisibleRoot(root, false), root);
    EXPECT_EQ(scene.occluderTests, 0);
}

TEST_F(KDTreeTest, DrawQueuesOnlyWithAVisibleSubtreeAndDrawsIt)
{
    Window(11, 19);
    tree->Draw(nullptr, &meshObject, Mat4());
    ASSERT_EQ(scene.GetRecordQueue(XRecordQueue::Opaque).GetCount(), 1);
    EXPECT_EQ(tree->GetTree().visibleRoot, root->right->left);

    GfxDeviceNull& device = graphics.Device();
    device.BeginScene();
    tree->DrawVisibleNodes();
    EXPECT_EQ(tree->GetLastDrawnPrimitives(), 1);
    EXPECT_EQ(device.CallCount(GfxNullCall::DrawIndexedPrimitive), 1u);
    EXPECT_EQ(device.GetBoundDeclaration(), tree->GetTree().treeDeclaration.GetDeclaration());

    // The window now touches all three leaves, so three triangles are drawn, against one before.
    Window(5, 25);
    tree->Draw(nullptr, &meshObject, Mat4());
    tree->DrawVisibleNodes();
    EXPECT_EQ(tree->GetLastDrawnPrimitives(), 3);
    device.EndScene();

    // Outside the root box nothing is queued; the sphere alone would have passed.
    Window(31, 34);
    tree->Draw(nullptr, &meshObject, Mat4());
    // The queue is not emptied between draws: the two earlier calls left two entries, and this one
    // must add none.
    EXPECT_EQ(scene.GetRecordQueue(XRecordQueue::Opaque).GetCount(), 2);
}

TEST_F(KDTreeTest, WriterRoundTripsAndNodesNeedATree)
{
    XFileBuffer out;
    {
        XMeshLoadScope scope(&meshObject);
        tree->Save(out);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetPosition()), m_block);

    ByteWriter lone;
    // A node record holds counts but no vertex stride, which stands in the tree's record, so a
    // node on its own cannot be loaded.
    WriteNode(lone, 0, 1, true, nullptr, nullptr);
    XFileBuffer in;
    in.OpenMemory(lone.bytes.data(), lone.bytes.size());
    EXPECT_EQ(ExceptionKindOf([&] { delete XFileObjectTyped::CreateFromStream(in); }), QDV_EXCEPTION_FILE_ERROR);
}

} // namespace
