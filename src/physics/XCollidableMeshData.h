#pragma once
// XCollidableMeshData: the cooked collision meshes of a mesh object's shared data as mesh
// collidables read them: an unscaled set and scaled sets, each a list of cooked meshes whose
// render sub-meshes are resolved by name. The mesh data implements it. Game thread only.

#include "core/TArray.h"
#include "core/XVector.h"

class XMesh;
class XPhysicsMesh;

class XCollidableMeshData {
public:
    virtual ~XCollidableMeshData() = default;

    // The scaled set strictly nearer to 'scale' than the unscaled set and every earlier set;
    // -1 for the unscaled set.
    virtual int FindCookedScale(const Vec3& scale) const = 0;
    // That set's cooked meshes (-1: the unscaled set); null when there is no such set.
    virtual const TArray<XPhysicsMesh*>* GetCookedMeshes(int index) const = 0;
    // Sets each cooked mesh's render sub-mesh by the cooked mesh's name.
    virtual void ResolveCookedSubMeshes(int index) = 0;

    // The sub-mesh's name; null when it has none.
    virtual const char* GetSubMeshName(const XMesh* subMesh) const = 0;
    // Whether the mesh has a skeleton with animations (ray hits then name a bone).
    virtual bool IsSkinned() const { return false; }
    // The sub-mesh's mass setting (convex shapes take it); 0 lets density decide.
    virtual float GetSubMeshMass(const XMesh* /*subMesh*/) const { return 0.0f; }
};
