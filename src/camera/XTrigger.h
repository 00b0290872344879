#pragma once
// XTrigger, a placed object without a mesh whose volume reports the moving objects that cross
// into or out of it: a rectangle (XTriggerPlane, crossed by the segment from an object's
// previous to its current position), a box (XTriggerCube), a vertical cylinder
// (XTriggerCylinder), a sphere (XTriggerSphere) and the area switch (XTriggerArea, a plane that
// moves the local player into another area). The volume comes from the placement: rows 0 to 2
// of its matrix are the local axes scaled, row 3 the position, and its scale gives the sizes.
//
// The scene's trigger pass hands each visible trigger its moving target objects (RunTest).
// By default only local players (XPlayerUser and below) are tested, and an object is not
// tested again by the trigger that last reported it until it has moved the scene's hysteresis
// distance (XPlacedObjectMesh keeps that state, by handle). On a crossing the trigger calls
// its script's "handleTriggerEnter" or "handleTriggerLeave" with the object and broadcasts its
// in- or out-message with its user-data text to every object with behaviour; the text travels
// as a kept copy, so a queued message never points into a trigger destroyed meanwhile.
// Game thread only.

#include "objects/TTrait.h"
#include "objects/XTraitEnums.h"
#include "scene/XPlacedObject.h"

#include <cstdint>

class XPlacedObjectMesh;

class XTrigger : public XPlacedObject {
    QDV_DECLARE_TYPE(XTrigger, TypeId::XTrigger)

public:
    XTrigger();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // Turns on "AI.Has Behavior" (broadcasts reach it), starts its script when it has one,
    // then the placed object's activation.
    void Activate() override;
    // The placed object's change; when it changed something the scene rebuilds its trigger list.
    bool SetVisible(bool visible) override;

    // The trigger pass's test of one object: skipped for an object that is not a local player
    // while "Trigger.Player Only" is set, an invisible object, an object this trigger reported
    // last, and anything that keeps no trigger state; otherwise TestObject.
    void RunTest(XSceneObject& object);
    // The kind's shape test on the object's previous and current positions, then the
    // transition: 1 entered (OnEnter), -1 left (OnLeave), 0 nothing.
    virtual void TestObject(XPlacedObjectMesh& object);
    // The kind's volume test alone; for the solid kinds, inside before versus inside now.
    virtual int32_t TestMove(const Vec3& from, const Vec3& to) const;
    // The solid kinds' inside test of one point.
    virtual bool ContainsPoint(const Vec3& /*point*/) const { return false; }
    virtual void OnEnter(XSceneObject& object);
    virtual void OnLeave(XSceneObject& object);
    int32_t GetLastResult() const { return m_lastResult; }

    // The copy of 'text' that broadcasts carry: kept for the life of the process, one per
    // distinct text, so a message queued on an object outlives the trigger that sent it.
    static const XString* KeepUserData(const XString& text);

    // The point in the trigger's frame, local X and Y in world lengths; Z stays the world Z.
    Vec3 WorldToLocal(const Vec3& point) const;

    bool IsPlayerOnly() const { return m_playerOnly.Get(); }
    MESSAGE_ENUM GetInMessage() const { return m_inMessage.Get(); }
    MESSAGE_ENUM GetOutMessage() const { return m_outMessage.Get(); }

protected:
    // The world scene that trigger messages are broadcast in; null broadcasts nothing.
    static XSceneObject* GetBroadcastWorld();
    // Stores the result and runs the transition on the object.
    void Transition(XPlacedObjectMesh& object, int32_t result);

    XTraitEnum<MESSAGE_ENUM> m_inMessage;
    XTraitString m_inUserData;
    XTraitEnum<MESSAGE_ENUM> m_outMessage;
    XTraitString m_outUserData;
    XTraitbool m_playerOnly;
    int32_t m_lastResult = 0;

private:
    void Report(XSceneObject& object, const char* handler, MESSAGE_ENUM message, const XTraitString& userData);
};

// A rectangle through the position, spanned by the local X and Y axes with half-extents sx and
// sy, its normal the local Z axis. Crossing against the normal enters; along it leaves.
class XTriggerPlane : public XTrigger {
    QDV_DECLARE_TYPE(XTriggerPlane, TypeId::XTriggerPlane)

public:
    // The base reset to the placement, then FaceCamera: set up this way a plane trigger always
    // faces the current camera as a 30 by 30 square.
    void ResetToPlacement(const XPlacement& placement) override;
    int32_t TestMove(const Vec3& from, const Vec3& to) const override;
    // Turns the placement to the current camera's heading and scales it to 15.
    void FaceCamera();
};

// A plane that moves the local player into the area "Trigger.AreaName" in either direction.
class XTriggerArea : public XTriggerPlane {
    QDV_DECLARE_TYPE(XTriggerArea, TypeId::XTriggerArea)

public:
    XTriggerArea();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    // Nothing without an area name; else the plane test and transition, then the switch when
    // the local player crossed.
    void TestObject(XPlacedObjectMesh& object) override;
    const char* GetAreaName() const { return m_areaName.Get().GetText(); }

private:
    XTraitString m_areaName;
};

// A parallelepiped around the position with half-edge vectors rows 0, 1 and 2; faces count as
// inside.
class XTriggerCube : public XTrigger {
    QDV_DECLARE_TYPE(XTriggerCube, TypeId::XTriggerCube)

public:
    bool ContainsPoint(const Vec3& point) const override;
};

// A vertical (world Z) cylinder around the position, radius max(sx, sy), half-height sz,
// whatever the rotation; bounds count as inside.
class XTriggerCylinder : public XTrigger {
    QDV_DECLARE_TYPE(XTriggerCylinder, TypeId::XTriggerCylinder)

public:
    bool ContainsPoint(const Vec3& point) const override;
};

// A sphere around the position, radius max(sx, sy, sz); the surface counts as inside.
class XTriggerSphere : public XTrigger {
    QDV_DECLARE_TYPE(XTriggerSphere, TypeId::XTriggerSphere)

public:
    bool ContainsPoint(const Vec3& point) const override;
};
