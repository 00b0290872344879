#pragma once
// XMeshLookup, what the object managers ask of the mesh table (g_pMeshTable) when they spawn
// by name, and what mesh handles resolve through. The renderer's XMeshTable implements it.
// Game thread only.

class XFileObjectTyped;
class XObjectHandle;

class XMeshLookup {
public:
    XMeshLookup() = default;
    XMeshLookup(const XMeshLookup&) = delete;
    XMeshLookup& operator=(const XMeshLookup&) = delete;
    virtual ~XMeshLookup() = default;

    // The mesh object of the name; null for a null or unknown name.
    virtual XFileObjectTyped* FindMesh(const char* name) const = 0;
    // The mesh object of the name, whose particle definition of the same name is requested
    // too the first time the name is asked for here; otherwise the particle definition of the
    // name (null when there is none). 'managerName' goes along to the particle load.
    virtual XFileObjectTyped* FindMeshObjectOrParticle(const char* name, const char* managerName) = 0;
    // The handle of a mesh object the table holds; null for any other object.
    virtual XObjectHandle GetMeshHandle(const XFileObjectTyped* mesh) const = 0;
    // The mesh object of a mesh handle while the table holds it; null otherwise.
    virtual XFileObjectTyped* ResolveMeshHandle(const XObjectHandle& handle) const = 0;
};
