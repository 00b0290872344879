#pragma once
// XSceneCollidable, the collidable of one scene object in the scene's physics scene graph,
// with the collision data of the mesh it was made from: made in the scene's graph, and
// released (the collidable first, then the data it reads) when the object lets it go or goes
// itself. Without a scene, or with a scene graph that is not the physics one, nothing is made.
// Game thread only.

#include "core/TAutoPtr.h"
#include "physics/XAnimatedCollidable.h"
#include "physics/XCollidablePhysX.h"
#include "scene/XMeshCollisionData.h"

class XMeshObject;
class XSceneGraphPhysX;

class XSceneCollidable {
public:
    XSceneCollidable() = default;
    ~XSceneCollidable() { Release(); }
    XSceneCollidable(const XSceneCollidable&) = delete;
    XSceneCollidable& operator=(const XSceneCollidable&) = delete;

    // Releases the one held, then makes one from 'params'; the mesh shapes read the cooked
    // meshes of 'mesh'. Null when nothing could be made.
    XCollidable* Create(const XCollidablePhysX::CreateParams& params, XMeshObject* mesh);
    // Releases the one held, then makes a kinematic one over the cooked meshes of 'mesh' whose
    // shapes follow the bones of its skeleton. Null without a skeleton or a scene.
    XCollidable* CreateAnimated(XCollidableOwner* owner, XMeshObject& mesh, const Mat4& pose, const Mat4& localPose,
                                uint32_t group);
    // An animated collidable's shapes go where the bones are now.
    void UpdateBonePoses();
    void Release();

    XCollidable* Get() const { return m_collidable.Get(); }
    XCollidablePhysX* GetPhysX() const { return static_cast<XCollidablePhysX*>(m_collidable.Get()); }
    explicit operator bool() const { return m_collidable.Get() != nullptr; }
    XCollidable* operator->() const { return m_collidable.Get(); }

    // The scene's physics scene graph, or null.
    static XSceneGraphPhysX* GetSceneGraph();

private:
    TAutoPtr<XCollidable> m_collidable;
    TAutoPtr<XMeshCollisionData> m_data;      // read by the collidable: released after it
    TAutoPtr<XBonePoseSource> m_bonePoses;    // the same
};

// A pose with each of its three axis rows divided by its length (plus the smallest float, so
// that a zero row stays zero).
Mat4 NormalizeAxisRows(const Mat4& matrix);
// The lengths of the three axis rows.
Vec3 AxisRowLengths(const Mat4& matrix);
