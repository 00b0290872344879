#pragma once
// XCharacterControllerPhysX: moves an actor through the scene graph's world as an upright capsule
// that slides along walls, climbs steps and stands on slopes. The capsule's centre sits at the
// owner's position plus the centre offset; every position this class takes or answers is the
// owner's. Each move clears the move report, then records the first shape touched, or the last
// other controller touched, which wins over a shape. Dynamic bodies touched are pushed.
//
// The controller lives in the physics system's controller manager; destroying this object, or
// detaching it, releases it there. Without a controller (no physics, or a refused description)
// a move answers its target and touches nothing. Game thread only.

#include "core/XVector.h"

#include <cstdint>

class PhysController;
class XCollidableOwner;
class XMesh;
class XPlacedObject;
class XSceneGraphPhysX;

struct XCharacterMoveReport {
    enum HitKind : uint32_t { HIT_NOTHING = 0, HIT_SHAPE = 1, HIT_CONTROLLER = 2 };
    enum Flags : uint32_t { COLLISION_SIDES = 1u << 0, COLLISION_BELOW = 1u << 1, COLLISION_ABOVE = 1u << 2 };

    uint32_t hitKind = HIT_NOTHING;
    uint32_t collisionFlags = 0;
    XPlacedObject* object = nullptr;  // the owner of what was touched
    const XCollidableOwner* owner = nullptr;
    XMesh* subMesh = nullptr;         // a shape hit's render sub-mesh
    Vec3 point;                       // a shape hit's world contact point and normal
    Vec3 normal;
};

struct XCharacterControllerParams {
    XCollidableOwner* owner = nullptr;
    Vec3 position;                   // the owner's
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float height = 1.0f;             // between the hemisphere centres
    float radius = 0.5f;
    float offsetZ = 0.0f;
    float slopeLimit = 0.785398f;    // radians
    float skinWidth = 0.05f;
};

class XCharacterControllerPhysX {
public:
    static constexpr float kStepOffset = 0.5f;
    static constexpr float kMinDistance = 1e-6f;

    XCharacterControllerPhysX(XSceneGraphPhysX& graph, const XCharacterControllerParams& params);
    virtual ~XCharacterControllerPhysX();
    XCharacterControllerPhysX(const XCharacterControllerPhysX&) = delete;
    XCharacterControllerPhysX& operator=(const XCharacterControllerPhysX&) = delete;

    // Releases the controller now and forgets it; later moves touch nothing.
    virtual void Detach();

    // Moves towards 'target' against shapes of the active collision groups; answers the owner's
    // new position. 'report' receives a copy of the move report when given.
    Vec3 Move(const Vec3& target, uint32_t activeGroups, XCharacterMoveReport* report = nullptr);
    // Places the owner at 'position' without collision (the capsule centre at it plus the offset).
    void SetPosition(const Vec3& position);
    Vec3 GetPosition() const;
    // The collision geometry around the controller changed.
    void NotifySceneChanged();

    const XCharacterMoveReport& GetMoveReport() const { return m_report; }
    uint32_t GetCollisionFlags() const { return m_report.collisionFlags; }
    XPlacedObject* GetHitObject() const { return m_report.object; }
    XMesh* GetHitSubMesh() const { return m_report.subMesh; }
    const Vec3& GetHitPoint() const { return m_report.point; }
    const Vec3& GetHitNormal() const { return m_report.normal; }

    XCollidableOwner* GetOwner() const { return m_owner; }
    PhysController* GetController() const { return m_controller; }
    Vec3 GetCentreOffset() const { return {m_offsetX, m_offsetY, m_offsetZ}; }

private:
    friend class CharacterCollisionCallback;

    XCollidableOwner* m_owner;
    PhysController* m_controller = nullptr;
    float m_offsetZ, m_offsetX, m_offsetY;
    XCharacterMoveReport m_report;
};
