#pragma once
// XSceneGraphPhysX: the scene graph over one scene of the physics system (g_pPhysics). The
// scene has the engine's gravity, fixed steps of 1/120 s (at most 6 per call), contact reports
// between actor group 1 and actor groups 1 to 4 (reaching each collidable's OnContact), group 3
// passing through groups 6, 7 and 12, and a default material of restitution 0 and friction 0.5.
// When the scene cannot be made (no physics), the graph still exists and answers no hit.
//
// Actors are put in and taken out by their collidables. Destroying the graph first detaches
// every collidable from its actor, so a collidable that outlives the graph holds nothing.

#include "physics/XSceneGraph.h"
#include "platform/physics/PhysReports.h"

class PhysScene;
class PhysShape;
class XSceneGraphPhysX;

// Passes each contact reported by the scene to the collidables of both actors.
class XPhysXContactReport : public PhysUserContactReport {
public:
    void OnContactNotify(const PhysContactPair& pair, uint32_t events) override;
};

// One ray query's report: empties the graph's hit list and appends one hit per shape crossed.
class PhysXRaycastCallback : public PhysUserRaycastReport {
public:
    PhysXRaycastCallback(XSceneGraphPhysX& graph, float length);
    bool OnHit(const PhysRaycastHit& hit) override;

private:
    XSceneGraphPhysX& m_graph;
    float m_length;
};

class XSceneGraphPhysX : public XSceneGraph {
public:
    static constexpr int kKind = 2;
    static constexpr float kStep = 1.0f / 120.0f;
    static constexpr uint32_t kMaxSteps = 6;
    static constexpr float kMinElapsed = 0.0001f;

    XSceneGraphPhysX();
    ~XSceneGraphPhysX() override;
    XSceneGraphPhysX(const XSceneGraphPhysX&) = delete;
    XSceneGraphPhysX& operator=(const XSceneGraphPhysX&) = delete;

    int GetKind() const override { return kKind; }
    PhysScene* GetScene() const { return m_scene; }

    using XSceneGraph::ProbeObject;
    bool ProbeObject(XCollidableOwner* object, XRayHit* hit) override;
    bool FindGround(const Vec3& position, XRayHit* hit) override;

    void Simulate() override;
    // One step of 'elapsed' seconds (raised to at least kMinElapsed); Simulate passes the
    // frame's world time step.
    void SimulateFor(float elapsed);

    bool RaycastAll(const XRay& ray, const XRayFilter& filter, TArray<XRayHit>& hits) override;
    bool RaycastClosest(const XRay& ray, const XRayFilter& filter, XRayHit* hit) override;
    bool LineOfSightExcluding(const XRay& ray, const XExclusionFilter& filter, XCollidable** out) override;
    bool LineOfSight(const XRay& ray, const XLineOfSightFilter& filter, XCollidable** out) override;

    bool SweepSphere(float radius, const Vec3& origin, const Vec3& motion, const XRayFilter& filter,
                     XRayHit* hit) override;
    bool CheckOverlapSphere(const Vec3& centre, uint32_t groups, float radius) override;
    bool OverlapSphereExcluding(const Vec3& centre, const XOverlapFilter& filter) override;

    bool GetGroundPoint(Vec3& position) override;
    bool IsAboveGround(const Vec3& position) override;
    float GetHeightAboveGround(const Vec3& position) override;

    void ForEachActor(ActorFunction function, void* userData) override;

    // The collidable whose actor holds the shape, or null.
    static XCollidable* CollidableOf(const PhysShape* shape);

private:
    friend class PhysXRaycastCallback;

    // A hit of the current ray query with the collidable it came from.
    struct HitRecord {
        XRayHit hit;
        XCollidable* collidable = nullptr;
    };

    // Casts the ray and fills the hit list; false for a zero-length ray or without a scene.
    bool CastRay(const XRay& ray, uint32_t groupMask);
    // The nearest hit of the list passing 'accept', or null.
    template <class Accept>
    const HitRecord* Nearest(Accept accept) const;
    bool ReachesEnd(const XRay& ray, const XRayHit& hit) const;

    PhysScene* m_scene = nullptr;
    XPhysXContactReport m_contactReport;
    TArray<HitRecord> m_hits;
};
