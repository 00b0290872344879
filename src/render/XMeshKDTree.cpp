/*
 * Loads, saves, culls and draws meshes split into a tree of boxes. Nodes do not store their stride
 * or index size: the tree puts itself in s_readingTree through a ReadingTree guard while its nodes
 * are read or written, and they look both up there. Drawing takes two steps: Draw finds the
 * visible root and stores it in the tree's shared data, and DrawVisibleNodes walks down from it,
 * testing the boxes again and drawing the nodes that hold geometry.
 */
#include "render/XMeshKDTree.h"

#include "core/XFile.h"
#include "core/XFileBuffer.h"
#include "core/XMemory.h"
#include "render/XGraphics.h"
#include "render/XRenderScene.h"

namespace {

// The tree whose nodes are being read.
const XMeshKDTreeShared* s_readingTree = nullptr;

// Sets the current tree for a scope, for saving as well as loading. The destructor puts the
// previous one back, also when a read throws, so guards can nest.
class ReadingTree {
public:
    explicit ReadingTree(const XMeshKDTreeShared* tree) : m_previous(s_readingTree) { s_readingTree = tree; }
    ~ReadingTree() { s_readingTree = m_previous; }
    ReadingTree(const ReadingTree&) = delete;
    ReadingTree& operator=(const ReadingTree&) = delete;

private:
    const XMeshKDTreeShared* m_previous;
};

// A bool in the stream says whether a child follows; loading the child reads its own children in
// turn, so the tree arrives depth first, left before right.
XKDTreeNode* ReadChild(XFile& stream)
{
    return ReadMeshFlag(stream) ? XKDTreeNode::CreateFromStream(stream) : nullptr;
}

void WriteChild(XFileBuffer& buffer, const XKDTreeNode* node)
{
    buffer.WriteBool(node != nullptr);
    if (node)
        node->Save(buffer);
}

int CountPrimitives(const XKDTreeNode* node)
{
    if (!node)
        return 0;
    return node->buffers.GetPrimitiveCount() + CountPrimitives(node->left) + CountPrimitives(node->right);
}

} // namespace

// A node owns its children, so deleting the root frees the whole tree.
XKDTreeNode::~XKDTreeNode()
{
    delete left;
    delete right;
}

void XKDTreeNode::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    // Without a current tree the length of the vertex and index bytes is unknown, so the record
    // cannot be read.
    if (!s_readingTree)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    stream.ReadPod(buffers.indexCount);
    stream.ReadPod(buffers.vertexCount);
    if (buffers.indexCount < 0 || buffers.vertexCount < 0)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    buffers.ReadVertices(stream, s_readingTree->stride);
    buffers.ReadIndices(stream, s_readingTree->Uses32BitIndices());
    buffers.ReadGroups(stream);
    stream.Read(&box.min, sizeof box.min);
    stream.Read(&box.max, sizeof box.max);
    // The children come last in the record. If one fails to load, those already stored here are
    // freed by the destructor.
    left = ReadChild(stream);
    right = ReadChild(stream);
}

// Must run inside the guard set by XMeshKDTreeShared::Save, which supplies the stride and index
// size. The field order mirrors Load.
void XKDTreeNode::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    buffer.Write32(static_cast<uint32_t>(buffers.indexCount));
    buffer.Write32(static_cast<uint32_t>(buffers.vertexCount));
    buffers.WriteVertices(buffer, s_readingTree ? s_readingTree->stride : 0);
    buffers.WriteIndices(buffer, s_readingTree && s_readingTree->Uses32BitIndices());
    buffers.WriteGroups(buffer);
    buffer.Write(&box.min, sizeof box.min);
    buffer.Write(&box.max, sizeof box.max);
    WriteChild(buffer, left);
    WriteChild(buffer, right);
}

XMeshKDTreeShared::~XMeshKDTreeShared() { delete root; }

// The stride, flags and elements have to be in place before the root is read, because the nodes
// take their sizes from this object.
void XMeshKDTreeShared::Load(XFile& stream)
{
    XMeshShared::Load(stream);
    LoadTraits(stream);
    stream.ReadPod(stride);
    stream.ReadPod(flags);
    if (stride < 0)
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    ReadVertexElements(stream, treeElements, treeDeclaration, stride);
    if (ReadMeshFlag(stream)) {
        // Deleted and set to null before the new record is read, so that a throw leaves no
        // geometry instead of a dangling pointer. When the flag is false, the geometry stays as
        // the shared load left it.
        delete geometry;
        geometry = nullptr;
        auto* replacement = new XMeshGeometry;
        try {
            replacement->Read(stream);
        } catch (...) {
            delete replacement;
            throw;
        }
        geometry = replacement;
    }
    // visibleRoot points into the tree being deleted, so it is cleared along with it. The total of
    // -1 makes GetTotalPrimitiveCount count again.
    delete root;
    root = nullptr;
    visibleRoot = nullptr;
    totalVertices = totalPrimitives = -1;
    ReadingTree reading(this);
    root = ReadChild(stream);
}

void XMeshKDTreeShared::Save(XFileBuffer& buffer) const
{
    // The shared stream without its geometry record; the tree's own follows.
    XMeshGeometry* own = geometry;
    const_cast<XMeshKDTreeShared*>(this)->geometry = nullptr;
    XMeshShared::Save(buffer);
    // Put back before the test below, which decides from this pointer whether a geometry record is
    // written.
    const_cast<XMeshKDTreeShared*>(this)->geometry = own;
    SaveTraits(buffer);
    buffer.Write32(static_cast<uint32_t>(stride));
    buffer.Write32(static_cast<uint32_t>(flags));
    WriteVertexElements(buffer, treeElements);
    buffer.WriteBool(geometry != nullptr);
    if (geometry)
        geometry->Write(buffer);
    ReadingTree writing(this);
    WriteChild(buffer, root);
}

XMeshKDTree::XMeshKDTree()
    : XMesh(new XMeshKDTreeShared)
{
    // XMesh(shared) took the reference.
}

void XMeshKDTree::Load(XFile& stream)
{
    XFileObjectTyped::Load(stream);
    GetTree().Load(stream);
    LoadMaterials(stream);
    // Set after the tree has loaded, so it overrides whatever the load left there.
    m_shared->skinned = false;
    LoadChained(stream);
}

void XMeshKDTree::Save(XFileBuffer& buffer) const
{
    XFileObjectTyped::Save(buffer);
    GetTree().Save(buffer);
    SaveMaterials(buffer);
    SaveChained(buffer);
}

// Goes down the tree and returns the lowest node that covers what is visible, or null when the box
// is outside the frustum or fully occluded, or nothing below has geometry.
const XKDTreeNode* XMeshKDTree::FindVisibleRoot(const XKDTreeNode* node, bool partlyOccluded)
{
    const XRenderScene* scene = g_pRenderScene;
    if (!node || !scene || !scene->IsBoxInFrustum(node->box))
        return nullptr;
    // Once a box is partly occluded, the nodes below it are no longer tested against the
    // occluders, just against the frustum.
    if (scene->IsMainWorldPass() && !partlyOccluded) {
        const XOcclusion answer = scene->TestOccluders(node->box);
        if (answer == XOCCLUSION_FULL)
            return nullptr;
        partlyOccluded = answer == XOCCLUSION_PARTIAL;
    }
    // Stops at the first node with geometry without looking at its children; DrawNode tests those
    // when it draws.
    if (node->HasGeometry())
        return node;
    const XKDTreeNode* left = FindVisibleRoot(node->left, partlyOccluded);
    const XKDTreeNode* right = FindVisibleRoot(node->right, partlyOccluded);
    // If just one side has something visible, its result is passed up and this node is skipped, so
    // drawing can start deep in the tree.
    if (left && right)
        return node;
    return left ? left : right;
}

void XMeshKDTree::Draw(XSceneObject* owner, XMeshObject* meshObject, const Mat4& world)
{
    XMeshKDTreeShared& tree = GetTree();
    XSphere sphere;
    if (tree.root && Cull(owner, meshObject, world, &tree.root->box, sphere)) {
        tree.visibleRoot = FindVisibleRoot(tree.root, false);
        if (tree.visibleRoot)
            Append(owner, meshObject, world, sphere);
    }
    // The chained mesh does its own culling, so it is drawn even when this tree is not visible.
    if (m_next)
        m_next->Draw(owner, meshObject, world);
}

// Walks the tree once and keeps the sum; a negative total means it has not been counted since the
// last load.
int XMeshKDTree::GetTotalPrimitiveCount()
{
    XMeshKDTreeShared& tree = GetTree();
    if (tree.totalPrimitives < 0)
        tree.totalPrimitives = CountPrimitives(tree.root);
    return tree.totalPrimitives;
}

// Uses the same frustum and occluder tests as FindVisibleRoot, but visits both children and draws
// as it goes. Returns the primitives drawn in the subtree.
int XMeshKDTree::DrawNode(const XKDTreeNode* node, bool partlyOccluded)
{
    const XRenderScene* scene = g_pRenderScene;
    if (!node || !scene || !scene->IsBoxInFrustum(node->box))
        return 0;
    if (scene->IsMainWorldPass() && !partlyOccluded) {
        const XOcclusion answer = scene->TestOccluders(node->box);
        if (answer == XOCCLUSION_FULL)
            return 0;
        partlyOccluded = answer == XOCCLUSION_PARTIAL;
    }
    int drawn = 0;
    // The nodes share the tree's stride, and the declaration was set by DrawVisibleNodes, so just
    // the buffers change from node to node.
    if (node->HasGeometry() && node->buffers.Bind(GetTree().stride))
        drawn += node->buffers.Draw();
    return drawn + DrawNode(node->left, partlyOccluded) + DrawNode(node->right, partlyOccluded);
}

void XMeshKDTree::DrawVisibleNodes()
{
    XMeshKDTreeShared& tree = GetTree();
    // Cleared first, so GetLastDrawnPrimitives gives 0 when there is no visible root.
    m_drawnPrimitives = 0;
    if (!tree.visibleRoot)
        return;
    if (g_pGraphics)
        g_pGraphics->SetVertexDeclaration(tree.treeDeclaration.GetDeclaration());
    m_drawnPrimitives = DrawNode(tree.visibleRoot, false);
}
