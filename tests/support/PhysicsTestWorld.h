#pragma once
// A small hand-built physics world for tests: the physics system, a scene graph, owners that
// stand in for placed objects, and mesh data with cooked meshes made on the spot.

#include "core/TArray.h"
#include "core/XGlobalManagers.h"
#include "core/XMatrix.h"
#include "physics/XCollidableMeshData.h"
#include "physics/XCollidableOwner.h"
#include "physics/XCollidablePhysX.h"
#include "physics/XPhysXMemoryStream.h"
#include "physics/XPhysXSystem.h"
#include "physics/XPhysicsMesh.h"
#include "physics/XSceneGraphPhysX.h"
#include "platform/physics/PhysCooking.h"
#include "render/XMesh.h"

#include <memory>
#include <string>
#include <vector>

// Stands in for a placed object: its placed-object pointer is only ever compared, never used.
class TestOwner : public XCollidableOwner {
public:
    XPlacedObject* GetPlacedObject() override { return reinterpret_cast<XPlacedObject*>(&m_tag); }
    XCollidable* GetCollidable() const override { return m_collidable; }
    bool IsPlacedMesh() const override { return m_placedMesh; }
    Vec3 GetOwnerPosition() const override { return m_position; }
    void SetOwnerPosition(const Vec3& position) override
    {
        m_position = position;
        if (m_collidable) {
            Mat4 pose = m_collidable->GetGlobalPose();
            pose.SetTranslation(position);
            m_collidable->SetGlobalPose(pose, false);
        }
    }
    void PlayCollisionSound(XPlacedObject* other, float force) override
    {
        m_contacts.push_back(other);
        m_forces.push_back(force);
    }
    XObjectHandle GetOwnerHandle() const override { return m_handle; }

    XCollidable* m_collidable = nullptr;
    XObjectHandle m_handle;   // null unless a test names it
    bool m_placedMesh = false;
    Vec3 m_position;
    std::vector<XPlacedObject*> m_contacts;
    std::vector<float> m_forces;   // with each contact

private:
    alignas(16) char m_tag = 0;
};

// A render sub-mesh as the mesh data binds one to a cooked mesh: its name, and the skeleton
// bone of its one bone binding unless 'bone' is -1.
inline std::unique_ptr<XMesh> MakeTestSubMesh(const char* name, int bone)
{
    auto subMesh = std::make_unique<XMesh>();
    subMesh->SetName(name);
    if (bone >= 0)
        subMesh->GetShared().boneBindings.Add(bone);
    return subMesh;
}

class TestMeshData : public XCollidableMeshData {
public:
    struct Set {
        Vec3 scale;
        TArray<XPhysicsMesh*> meshes;
    };

    ~TestMeshData() override
    {
        for (XPhysicsMesh* mesh : m_owned)
            delete mesh;
    }

    // A cooked box of half extents 'half' about 'centre' (convex or triangle mesh), in the
    // set of 'scale' (null: the unscaled set).
    XPhysicsMesh* AddBox(const char* name, bool convex, const Vec3& half, const Vec3& centre = Vec3(),
                         const Vec3* scale = nullptr, int bone = -1)
    {
        PhysVec3 corners[8];
        for (int i = 0; i < 8; ++i)
            corners[i] = {centre.x + ((i & 1) ? half.x : -half.x), centre.y + ((i & 2) ? half.y : -half.y),
                          centre.z + ((i & 4) ? half.z : -half.z)};
        XPhysXMemoryStream stream;
        XPhysicsMesh* mesh = nullptr;
        if (convex) {
            PhysConvexMeshDesc desc;
            desc.numVertices = 8;
            desc.points = corners;
            g_pPhysics->GetCooking()->CookConvexMesh(desc, stream);
            mesh = new XPhysicsConvexMeshPhysX(stream, name);
        } else {
            static const uint32_t faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                             2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
            PhysTriangleMeshDesc desc;
            desc.numVertices = 8;
            desc.numTriangles = 12;
            desc.points = corners;
            desc.triangles = faces;
            g_pPhysics->GetCooking()->CookTriangleMesh(desc, stream);
            mesh = new XPhysicsTriangleMeshPhysX(stream, name);
        }
        m_owned.Add(mesh);
        m_subMeshes.push_back(MakeTestSubMesh(name, bone));
        if (scale) {
            m_sets.emplace_back();
            m_sets.back().scale = *scale;
            m_sets.back().meshes.Add(mesh);
        } else {
            m_unscaled.Add(mesh);
        }
        return mesh;
    }

    int FindCookedScale(const Vec3& scale) const override
    {
        int best = -1;
        float bestDistance = (scale - Vec3(1, 1, 1)).LengthSquared();
        for (int i = 0; i < int(m_sets.size()); ++i) {
            const float distance = (scale - m_sets[i].scale).LengthSquared();
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    }
    const TArray<XPhysicsMesh*>* GetCookedMeshes(int index) const override
    {
        if (index < 0)
            return &m_unscaled;
        return index < int(m_sets.size()) ? &m_sets[index].meshes : nullptr;
    }
    void ResolveCookedSubMeshes(int index) override
    {
        const TArray<XPhysicsMesh*>* meshes = GetCookedMeshes(index);
        for (XPhysicsMesh* mesh : *meshes)
            for (auto& sub : m_subMeshes)
                if (mesh->GetName() == sub->GetName())
                    mesh->SetSubMesh(sub.get());
        m_lastResolved = index;
    }
    const char* GetSubMeshName(const XMesh* subMesh) const override { return subMesh ? subMesh->GetName() : nullptr; }
    bool IsSkinned() const override { return m_skinned; }

    bool m_skinned = false;
    int m_lastResolved = -2;
    TArray<XPhysicsMesh*> m_unscaled;
    std::vector<Set> m_sets;

private:
    TArray<XPhysicsMesh*> m_owned;
    std::vector<std::unique_ptr<XMesh>> m_subMeshes;
};

// Actors in the physics scene of a scene graph.
inline int CountActors(XSceneGraph& graph)
{
    int count = 0;
    graph.ForEachActor(
        [](XCollidable*, void* data) {
            ++*static_cast<int*>(data);
            return false;
        },
        &count);
    return count;
}

inline Mat4 TranslationMatrix(const Vec3& position)
{
    Mat4 m;
    m.SetTranslation(position);
    return m;
}

// The physics system as the global one, from construction to destruction. A scene made while
// it runs gets a physics scene graph; objects with collidables go before both.
class PhysicsRunning {
public:
    PhysicsRunning() : m_system(new XPhysXSystem()) { g_pPhysics = m_system.get(); }
    ~PhysicsRunning() { g_pPhysics = nullptr; }
    PhysicsRunning(const PhysicsRunning&) = delete;
    PhysicsRunning& operator=(const PhysicsRunning&) = delete;

private:
    std::unique_ptr<XPhysXSystem> m_system;
};

// The physics system and one scene graph; objects made through it go before the graph.
class PhysicsTestWorld {
public:
    PhysicsTestWorld() : m_graph(new XSceneGraphPhysX()) {}
    ~PhysicsTestWorld()
    {
        m_collidables.clear();
        m_graph.reset();
    }

    XSceneGraphPhysX& Graph() { return *m_graph; }

    // A primitive collidable owned by the world, with an owner.
    XCollidablePhysX* Add(int shapeType, const Vec3& position, const Vec3& size, int bodyKind = XCollidable::BODY_STATIC,
                          uint32_t group = 2, TestOwner** ownerOut = nullptr)
    {
        m_owners.push_back(std::make_unique<TestOwner>());
        TestOwner* owner = m_owners.back().get();
        owner->m_position = position;
        XCollidablePhysX::CreateParams params;
        params.owner = owner;
        params.shapeType = shapeType;
        params.pose = TranslationMatrix(position);
        params.size = size;
        params.bodyKind = bodyKind;
        params.group = group;
        XCollidablePhysX* collidable = XCollidablePhysX::Create(*m_graph, params);
        owner->m_collidable = collidable;
        m_collidables.emplace_back(collidable);
        if (ownerOut)
            *ownerOut = owner;
        return collidable;
    }

    TestOwner* OwnerOf(XCollidable* collidable) { return static_cast<TestOwner*>(collidable->GetOwner()); }

    // Runs 'frames' frames of 1/30 s.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
            m_graph->SimulateFor(1.0f / 30.0f);
    }

private:
    PhysicsRunning m_physics;
    std::unique_ptr<XSceneGraphPhysX> m_graph;
    std::vector<std::unique_ptr<TestOwner>> m_owners;
    std::vector<std::unique_ptr<XCollidablePhysX>> m_collidables;
};
