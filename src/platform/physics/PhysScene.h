#pragma once
// PhysScene: one simulated world with gravity, materials and actors (kept in creation order).
//
// Time: Simulate(elapsed) adds the elapsed time to the time carried from earlier calls and runs
// as many fixed steps of the timing's step as that covers, at most the timing's count; the rest
// below one step is carried to the next call, time beyond the count is dropped. The variable
// method runs one step of exactly the elapsed time. FetchResults then reports contacts: each
// actor pair that touched in any step of the call and whose actor groups have report flags
// (SetActorGroupPairFlags), with the events that apply to it. The force-threshold event comes
// when the pair's normal force rises above the lower of its actors' contact-report thresholds.
// An actor released by a report's receiver gets no further report of that fetch.
//
// Filtering: two shapes collide unless the 32 x 32 collision-group table switches their groups'
// pair off (SetGroupCollisionFlag), unless either actor has collision switched off, and never
// when neither actor is dynamic. Queries take a mask of collision groups (bit n for group n) and
// an optional groups-mask word that must share a bit with a shape's.
//
// One thread at a time; contact reports run inside FetchResults.

#include "platform/physics/PhysActor.h"
#include "platform/physics/PhysMaterial.h"
#include "platform/physics/PhysReports.h"
#include "platform/physics/PhysTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class PhysSystem;
class PhysControllerManager;
struct PhysSceneBullet;

enum class PhysTimeStepMethod : uint32_t { Fixed = 0, Variable = 1 };

struct PhysSceneDesc {
    PhysVec3 gravity;
    float maxTimestep = 1.0f / 60.0f;
    uint32_t maxIter = 8;
    PhysTimeStepMethod timeStepMethod = PhysTimeStepMethod::Fixed;
    PhysUserContactReport* userContactReport = nullptr;
    void* userData = nullptr;
};

struct PhysSphere {
    PhysVec3 center;
    float radius = 0.0f;
};

// A capsule between two points (its segment) with a radius.
struct PhysCapsule {
    PhysVec3 p0, p1;
    float radius = 0.0f;
};

class PhysScene {
public:
    using ActorPair = std::pair<PhysActor*, PhysActor*>;  // in address order

    PhysSystem& GetSystem() const { return m_system; }

    // timing and reports
    void SetTiming(float maxTimestep, uint32_t maxIter, PhysTimeStepMethod method = PhysTimeStepMethod::Fixed);
    void GetTiming(float& maxTimestep, uint32_t& maxIter, PhysTimeStepMethod& method) const;
    void SetUserContactReport(PhysUserContactReport* report) { m_contactReport = report; }
    PhysUserContactReport* GetUserContactReport() const { return m_contactReport; }
    void SetActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags);
    uint32_t GetActorGroupPairFlags(uint16_t group1, uint16_t group2) const;
    void SetGroupCollisionFlag(uint16_t group1, uint16_t group2, bool enable);
    bool GetGroupCollisionFlag(uint16_t group1, uint16_t group2) const;
    void SetGravity(const PhysVec3& gravity);
    PhysVec3 GetGravity() const { return m_gravity; }

    // materials (index 0 is the default and always exists)
    PhysMaterial* GetMaterialFromIndex(uint16_t index) const;
    PhysMaterial* CreateMaterial(const PhysMaterialDesc& desc);
    void ReleaseMaterial(PhysMaterial& material);  // the default material stays
    uint32_t GetNbMaterials() const;

    // actors, in creation order
    PhysActor* CreateActor(const PhysActorDesc& desc);
    void ReleaseActor(PhysActor& actor);
    uint32_t GetNbActors() const { return uint32_t(m_actors.size()); }
    PhysActor* const* GetActors() const { return m_actors.data(); }

    // simulation
    void Simulate(float elapsedTime);
    void FlushStream() {}
    bool FetchResults(bool block = true);
    uint32_t GetLastStepCount() const { return m_lastStepCount; }
    uint64_t GetTotalStepCount() const { return m_totalStepCount; }
    double GetCarriedTime() const { return m_carried; }

    // queries. Rays report every shape they cross, each once with its nearest hit, in no
    // particular order; the answer is the number of shapes reported.
    uint32_t RaycastAllShapes(const PhysVec3& origin, const PhysVec3& direction, PhysUserRaycastReport& report,
                              PhysShapesType shapesType, uint32_t groups = 0xffffffffu,
                              float maxDistance = 3.402823466e+38f, uint32_t hintFlags = PHYS_RAYCAST_ALL,
                              const uint32_t* groupsMask = nullptr) const;
    bool RaycastAnyShape(const PhysVec3& origin, const PhysVec3& direction, PhysShapesType shapesType,
                         uint32_t groups = 0xffffffffu, float maxDistance = 3.402823466e+38f,
                         const uint32_t* groupsMask = nullptr) const;
    bool CheckOverlapSphere(const PhysSphere& sphere, PhysShapesType shapesType, uint32_t groups = 0xffffffffu,
                            const uint32_t* groupsMask = nullptr) const;
    // Fills at most 'capacity' shapes; answers how many touch the sphere (may exceed capacity).
    uint32_t OverlapSphereShapes(const PhysSphere& sphere, PhysShapesType shapesType, uint32_t capacity,
                                 PhysShape** shapes, uint32_t groups = 0xffffffffu,
                                 const uint32_t* groupsMask = nullptr) const;
    // Sweeps the capsule along 'motion' and answers how many hits were written (at most
    // 'capacity', nearest first). A shape the capsule already overlaps at the start is not reported.
    uint32_t LinearCapsuleSweep(const PhysCapsule& capsule, const PhysVec3& motion, uint32_t sweepFlags,
                                void* userData, uint32_t capacity, PhysSweepHit* hits, uint32_t groups = 0xffffffffu,
                                const uint32_t* groupsMask = nullptr) const;

    void* userData = nullptr;

private:
    friend class PhysSystem;
    friend class PhysActor;
    friend class PhysMaterial;
    friend class PhysControllerManager;
    friend struct PhysAccess;
    PhysScene(PhysSystem& system, const PhysSceneDesc& desc);
    ~PhysScene();

    void StepOnce(float step);
    // Adds the contacts of the step just run to those of the call.
    void GatherContacts(float step);
    void ReportContacts();
    void OnMaterialChanged(uint16_t index);

    PhysSystem& m_system;
    PhysVec3 m_gravity;
    float m_step = 1.0f / 60.0f;
    uint32_t m_maxIter = 8;
    PhysTimeStepMethod m_method = PhysTimeStepMethod::Fixed;
    double m_carried = 0.0;
    uint32_t m_lastStepCount = 0;
    uint64_t m_totalStepCount = 0;
    PhysUserContactReport* m_contactReport = nullptr;
    uint32_t m_collisionTable[kPhysGroupCount];  // bit b of row a: groups a and b collide
    std::unordered_map<uint32_t, uint32_t> m_pairFlags;  // key: low group << 16 | high group
    std::vector<std::unique_ptr<PhysMaterial>> m_materials;  // null where released
    std::vector<PhysActor*> m_actors;
    struct TouchingPair {
        ActorPair key;
        uint32_t flags;
        bool aboveThreshold;
    };
    std::vector<TouchingPair> m_touching;  // reported pairs touching at the last fetch, by key
    struct GatheredPair {
        PhysActor* actors[2] = {nullptr, nullptr};
        uint32_t flags = 0;
        uint64_t step = 0;          // the step whose shapes and points the lists hold
        float stepForce = 0.0f;     // that step's
        float force = 0.0f;         // the largest of the call's steps
        std::vector<PhysContactShapePair> shapePairs;
        std::vector<PhysContactPoint> points;
    };
    std::map<ActorPair, GatheredPair> m_gathered;  // since the last fetch
    std::vector<PhysActor*> m_releasedInReport;    // while reports are delivered
    bool m_reporting = false;
    PhysSceneBullet* m_bullet = nullptr;
};
