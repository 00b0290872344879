#pragma once
// Capsule character controllers of our own over the scene's sweeps. A controller is an upright
// capsule (Z up) that collides and slides: a move first rises by the step offset, then slides
// sideways along what it touches, then comes down by the step offset and the move's own drop.
// Surfaces steeper than the slope limit stop it like walls and cannot be stood on after a step
// up. Boxes and meshes are judged by the face touched (on an edge, the most upward of its faces),
// other shapes by the contact normal. Whatever it meets sideways stops it like a wall, so it
// climbs only by its step offset, never up the rounded side of its capsule, in either climbing
// mode. The capsule keeps the skin width from every surface.
//
// Each controller moves a kinematic capsule actor in collision group 0, so rigid bodies and the
// other controllers meet it; a controller's own sweeps look at the active groups and at every
// other controller. Hit reports run inside Move: the first is for what each slide touched, the
// other for another controller; asking for a push moves a touched dynamic actor out of the way
// by the part of the motion it blocked. The sides flag means a touch whose contact normal is
// steeper than the slope limit.
//
// The manager owns its controllers; releasing the manager releases what is left of them.

#include "platform/physics/PhysTypes.h"

#include <cstdint>
#include <vector>

class PhysScene;
class PhysActor;
class PhysShape;
class PhysController;
class PhysUserAllocator;

struct PhysControllerShapeHit {
    PhysController* controller = nullptr;
    PhysShape* shape = nullptr;
    PhysExtVec3 worldPos;
    PhysVec3 worldNormal;
    uint32_t id = 0;         // the touched triangle of a mesh
    PhysVec3 dir;            // the motion's direction
    float length = 0.0f;     // and its length
};

struct PhysControllersHit {
    PhysController* controller = nullptr;
    PhysController* other = nullptr;
};

class PhysUserControllerHitReport {
public:
    virtual ~PhysUserControllerHitReport() = default;
    virtual PhysControllerAction OnShapeHit(const PhysControllerShapeHit& hit) = 0;
    virtual PhysControllerAction OnControllerHit(const PhysControllersHit& hit) = 0;
};

enum class PhysCapsuleClimbingMode : uint32_t { Easy = 0, Constrained = 1 };

struct PhysCapsuleControllerDesc {
    PhysExtVec3 position;   // the capsule's centre
    float slopeLimit = 0.707f;  // cosine of the steepest standable slope; 0 allows all
    float skinWidth = 0.1f;
    float stepOffset = 0.5f;
    float radius = 0.5f;
    float height = 1.0f;    // between the hemisphere centres
    PhysCapsuleClimbingMode climbingMode = PhysCapsuleClimbingMode::Easy;
    PhysUserControllerHitReport* callback = nullptr;
    void* userData = nullptr;
    uint32_t interactionFlag = 0;
};

class PhysControllerManager {
public:
    static PhysControllerManager* Create(PhysUserAllocator* allocator);
    void Release();

    // Null when the description is refused (non-positive radius, negative height or skin width).
    PhysController* CreateController(PhysScene& scene, const PhysCapsuleControllerDesc& desc);
    void ReleaseController(PhysController& controller);
    uint32_t GetNbControllers() const { return uint32_t(m_controllers.size()); }
    PhysController* GetController(uint32_t index) const { return m_controllers[index]; }
    // Releases every controller of one scene (before the scene goes).
    void PurgeControllers(PhysScene& scene);

    // Brings each controller's capsule actor to its controller's position.
    void UpdateControllers();

private:
    PhysControllerManager() = default;
    ~PhysControllerManager();
    PhysControllerManager(const PhysControllerManager&) = delete;
    PhysControllerManager& operator=(const PhysControllerManager&) = delete;

    std::vector<PhysController*> m_controllers;
};

class PhysController {
public:
    // Moves by 'displacement' against shapes of the active collision groups; 'collisionFlags'
    // receives the PHYS_CC_* flags of the move. Moves shorter than 'minDistance' do nothing.
    // Sharpness is accepted for its callers and has no effect.
    void Move(const PhysVec3& displacement, uint32_t activeGroups, float minDistance, uint32_t& collisionFlags,
              float sharpness = 1.0f, const uint32_t* groupsMask = nullptr);

    bool SetPosition(const PhysExtVec3& position);  // the capsule centre, without collision
    const PhysExtVec3& GetPosition() const { return m_position; }
    PhysExtVec3 GetFootPosition() const;
    PhysActor* GetActor() const { return m_actor; }
    // Null once the scene was released before the controller (the controller then does nothing).
    PhysScene* GetScene() const { return m_scene; }
    // The geometry around the controller changed; the next move looks at it afresh.
    void ReportSceneChanged() { m_touchedShape = nullptr; }

    void SetStepOffset(float offset) { m_desc.stepOffset = offset; }
    float GetStepOffset() const { return m_desc.stepOffset; }
    float GetRadius() const { return m_desc.radius; }
    float GetHeight() const { return m_desc.height; }
    float GetSkinWidth() const { return m_desc.skinWidth; }
    float GetSlopeLimit() const { return m_desc.slopeLimit; }
    PhysShape* GetTouchedShape() const { return m_touchedShape; }

    void* userData = nullptr;

private:
    friend class PhysControllerManager;
    friend struct PhysControllerMover;
    friend struct PhysAccess;
    PhysController(PhysControllerManager& manager, PhysScene& scene, const PhysCapsuleControllerDesc& desc)
        : userData(desc.userData), m_manager(manager), m_scene(&scene), m_desc(desc), m_position(desc.position) {}
    ~PhysController();

    PhysControllerManager& m_manager;
    PhysScene* m_scene;
    PhysCapsuleControllerDesc m_desc;
    PhysExtVec3 m_position;
    PhysActor* m_actor = nullptr;
    PhysShape* m_touchedShape = nullptr;
};
