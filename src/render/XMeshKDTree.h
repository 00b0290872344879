#pragma once
// KD-tree meshes: a sub-mesh whose geometry is split into a tree of axis-aligned boxes
// (XKDTreeNode) so that only the visible part of a large mesh is drawn. The tree's shared data
// (XMeshKDTreeShared) adds its own vertex declaration, stride and index size, the root node,
// the visible root of the last draw and cached totals.
//
// Streams: XMeshKDTreeShared: the XMeshShared stream, the trait list again, int32 stride,
// int32 flags, int32 E and E vertex elements, bool + a geometry record replacing the shared
// one, bool + the root node (typed record). XKDTreeNode: int32 index count, int32 vertex
// count, the vertex bytes (the tree's stride), the index bytes (the tree's index size), int32
// group count and the groups, the box minimum and maximum (3 floats each), bool + left child,
// bool + right child (typed records). XMeshKDTree: the tree's shared data, the materials as for
// XMesh, then bool + the chained mesh. Bad records throw QDV_EXCEPTION_TYPE 1. Game thread only.

#include "core/XShapes.h"
#include "render/XMesh.h"

class XKDTreeNode : public XFileObjectTyped {
    QDV_DECLARE_TYPE(XKDTreeNode, TypeId::XKDTreeNode)

public:
    XKDTreeNode() = default;
    XKDTreeNode(const XKDTreeNode&) = delete;
    XKDTreeNode& operator=(const XKDTreeNode&) = delete;
    ~XKDTreeNode() override;

    // Reads with the stride and index size of the tree being read (a node read outside a tree
    // fails).
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    bool HasGeometry() const { return buffers.indexCount > 0 && buffers.vertexBuffer && buffers.indexBuffer; }

    XMeshBuffers buffers;
    XAABB box;
    XKDTreeNode* left = nullptr;
    XKDTreeNode* right = nullptr;
};

class XMeshKDTreeShared : public XMeshShared {
public:
    XMeshKDTreeShared() = default;
    ~XMeshKDTreeShared() override;

    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    bool Uses32BitIndices() const { return (flags & kMeshIndices32) != 0; }

    XVertexDecl treeDeclaration;
    TArray<GfxVertexElement> treeElements;
    int32_t stride = 0;
    int32_t flags = 0;
    XKDTreeNode* root = nullptr;
    const XKDTreeNode* visibleRoot = nullptr;
    int32_t totalVertices = -1;
    int32_t totalPrimitives = -1;
};

class XMeshKDTree : public XMesh {
    QDV_DECLARE_TYPE(XMeshKDTree, TypeId::XMeshKDTree)

public:
    XMeshKDTree();
    XMeshKDTree(const XMeshKDTree& other) = default;

    XMesh* Clone() const override { return new XMeshKDTree(*this); }
    void Load(XFile& stream) override;
    void Save(XFileBuffer& buffer) const override;

    // Culls by the sphere and the root box, finds the visible subtree and queues an item only
    // when there is one.
    void Draw(XSceneObject* owner, XMeshObject* meshObject, const Mat4& world) override;
    // The primitives of every node (cached).
    virtual int GetTotalPrimitiveCount();
    // Sets the tree's declaration and draws the visible nodes under the visible root.
    virtual void DrawVisibleNodes();

    XMeshKDTreeShared& GetTree() const { return static_cast<XMeshKDTreeShared&>(*m_shared); }
    int GetLastDrawnPrimitives() const { return m_drawnPrimitives; }

    // The smallest subtree holding every node that is in the frustum and not fully occluded:
    // a node with geometry is its own; a node whose children both have one is the root of both.
    static const XKDTreeNode* FindVisibleRoot(const XKDTreeNode* node, bool partlyOccluded);

private:
    int DrawNode(const XKDTreeNode* node, bool partlyOccluded);

    int m_drawnPrimitives = 0;
};
