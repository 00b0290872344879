#pragma once
// Cooked collision meshes of a mesh object: XPhysicsMesh holds one cooked mesh's name, kind and
// render sub-mesh; its two kinds hold the physics system's mesh made from the cooked stream.
// The mesh data keeps the streams and re-creates the system meshes from them (rewound to 0)
// whenever the physics system's meshes must be made again. Creation fails, leaving no handle,
// when the stream is bad or truncated or physics is not running.

#include "core/XString.h"

#include <cstdint>

class XMesh;
class XPhysXMemoryStream;
class PhysTriangleMesh;
class PhysConvexMesh;

class XPhysicsMesh {
public:
    enum Kind : uint32_t { KIND_NONE = 0, KIND_TRIANGLE_MESH = 1, KIND_CONVEX_MESH = 2 };

    XPhysicsMesh() = default;
    virtual ~XPhysicsMesh() = default;
    XPhysicsMesh(const XPhysicsMesh&) = delete;
    XPhysicsMesh& operator=(const XPhysicsMesh&) = delete;

    // Makes the system's mesh from the stream; answers whether a mesh is held afterwards.
    virtual bool Create(XPhysXMemoryStream& stream);
    // Lets go of the system's mesh; without one, does nothing.
    virtual void Release();

    const XString& GetName() const { return m_name; }
    uint32_t GetKind() const { return m_kind; }
    // The render sub-mesh this mesh belongs to (bound by name after loading), none until bound.
    XMesh* GetSubMesh() const { return m_renderSubMesh; }
    XMesh* SetSubMesh(XMesh* subMesh) { return m_renderSubMesh = subMesh; }
    // The sub-mesh's first bone index; -1 without a sub-mesh or when it has no bone bindings.
    int GetBoneIndex() const;

protected:
    XMesh* m_renderSubMesh = nullptr;  // resolved by name after loading
    XString m_name;
    uint32_t m_kind = KIND_NONE;
};

class XPhysicsTriangleMeshPhysX : public XPhysicsMesh {
public:
    XPhysicsTriangleMeshPhysX(XPhysXMemoryStream& stream, const char* name);
    ~XPhysicsTriangleMeshPhysX() override;

    // Replaces the mesh held, if any.
    bool Create(XPhysXMemoryStream& stream) override;
    void Release() override;
    PhysTriangleMesh* GetMesh() const { return m_mesh; }

private:
    PhysTriangleMesh* m_mesh = nullptr;
};

class XPhysicsConvexMeshPhysX : public XPhysicsMesh {
public:
    XPhysicsConvexMeshPhysX(XPhysXMemoryStream& stream, const char* name);
    ~XPhysicsConvexMeshPhysX() override;

    // Keeps the mesh held, if any; makes one only when none is held.
    bool Create(XPhysXMemoryStream& stream) override;
    void Release() override;
    PhysConvexMesh* GetMesh() const { return m_mesh; }

private:
    PhysConvexMesh* m_mesh = nullptr;
};
