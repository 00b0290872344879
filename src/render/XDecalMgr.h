#pragma once
// XDecalMgr, the decal manager: the small textured squares that hits leave on surfaces. Two
// fixed rings of 500 records, one drawn with modulated blending and one additively; when a
// ring is full the oldest record is overwritten (reset first). A decal may stick to a placed
// object, or to a bone of its skeleton, and follows it; it is not drawn while its object is
// hidden or its sub-mesh is not drawn, and goes when its object is destroyed.
//
// Every decal is one quad of the shared vertex buffer: 8 variants of 4 vertices (position,
// white colour, u, v; 24 bytes), a 0.5 x 0.5 square in the plane y = 0 of the decal's frame
// drawn as a two-triangle strip. The texture is a 2 x 2 atlas: variants 0-3 map the quad onto
// the top-left, top-right, bottom-left and bottom-right quarter, variants 4-7 the same
// quarters mirrored in U.
//
// The engine creates it in its second creation step. Game thread only; reached through
// g_pDecalMgr.

#include "core/XMatrix.h"
#include "core/XVector.h"
#include "objects/XObjectHandle.h"

#include <cstdint>

class XMesh;
class XSceneObject;
class XTextureBase;
class XVertexBuffer;

// What the decal manager asks of the objects decals stick to (they lie above this layer): the
// scene implements it and hands it to the manager.
class XDecalObjects {
public:
    virtual ~XDecalObjects() = default;
    // False for an object that takes no decals (a collision object whose "Collision.Allow
    // Decals" is off).
    virtual bool AllowsDecals(const XSceneObject* object) const = 0;
    // The object's world matrix; false when it has none.
    virtual bool GetWorldMatrix(const XSceneObject* object, Mat4& out) const = 0;
};

struct XDecal {
    // rows: right x size, normal x size, (right x normal) x size, position
    Mat4 matrix;
    XTextureBase* texture = nullptr;   // null: an empty record
    XObjectHandle object;              // null: stuck to the world
    XMesh* subMesh = nullptr;
    int bone = -1;
    bool active = true;
    bool twoSided = false;             // drawn without culling
    int32_t firstVertex = 0;           // 4 x variant

    // Empty, active, one-sided, with a random variant 0-7.
    void Reset();
};

class XDecalMgr {
public:
    static constexpr int kRingSize = 500;
    static constexpr int kVariants = 8;
    static constexpr int kVertexStride = 24;
    // How far a decal floats off its surface, along the normal.
    static constexpr float kLift = 0.1f;

    XDecalMgr();
    virtual ~XDecalMgr();
    XDecalMgr(const XDecalMgr&) = delete;
    XDecalMgr& operator=(const XDecalMgr&) = delete;

    // Places a decal of 'size' (the square is 0.5 x size wide) at 'position' facing along
    // 'normal', turned by a random whole-degree angle about it. Nothing without a texture, or
    // on an object that takes no decals (its mesh's or its own "Collision.Allow Decals") or
    // that has no handle to follow it by.
    void AddDecal(const Vec3& position, const Vec3& normal, XTextureBase* texture, bool additive, float size,
                  bool twoSided, XSceneObject* object, XMesh* subMesh, int bone);
    // Draws the live records of one ring through the basic effect's immediate technique.
    void RenderDecals(bool additive);
    // Every live record of both rings that sticks to 'object' goes inactive.
    void RemoveObjectDecals(const XSceneObject* object);
    // Both rings empty.
    void Clear();

    void SetObjects(const XDecalObjects* objects) { m_objects = objects; }

    // what the rings hold
    // Live records: all 500 once the ring has wrapped, else the first write-index ones.
    int GetLiveCount(bool additive) const;
    int GetWriteIndex(bool additive) const { return m_writeIndex[additive ? 1 : 0]; }
    bool HasWrapped(bool additive) const { return m_wrapped[additive ? 1 : 0]; }
    // Record 'index' of a ring; an empty record for an index outside 0 .. 499.
    const XDecal& GetDecal(bool additive, int index) const;
    XVertexBuffer* GetVertexBuffer() const { return m_vertexBuffer; }
    // The world matrix a record draws with; false when it is not drawn this frame (also when
    // its object is gone).
    bool GetDrawMatrix(const XDecal& decal, Mat4& out) const;

private:
    XDecal* Ring(bool additive) { return additive ? m_additive : m_modulated; }
    const XDecal* Ring(bool additive) const { return additive ? m_additive : m_modulated; }
    void FillVertexBuffer();

    XDecal m_modulated[kRingSize];
    XDecal m_additive[kRingSize];
    int32_t m_writeIndex[2] = {};      // modulated, additive
    bool m_wrapped[2] = {};
    XTextureBase* m_lastTexture = nullptr;
    XVertexBuffer* m_vertexBuffer = nullptr;
    const XDecalObjects* m_objects = nullptr;
};
