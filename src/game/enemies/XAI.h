#pragma once
// XAI, the AI manager: the fight in progress. It holds the current combat zone (the one the
// local player entered last, not owned; area changes and level ends clear it), prepares an
// area's combat zones when the area starts, sorts target candidates by distance for the
// monsters, tests whether a point can be walked to under an incline limit and gives the path
// search its link distance. The engine creates it with the game managers and deletes it at the
// level unload; while it lives it is g_pAI and, as the zones and waypoint graphs see it,
// g_pCombatAI. Game thread only.

#include "camera/XCombatAI.h"
#include "core/TArray.h"
#include "core/XVector.h"
#include "objects/XSceneObject.h"

#include <type_traits>

class XActorObject;
class XCombatZone;
class XWaypoints;

class XAI : public XCombatAI {
public:
    static constexpr float kDegreesToRadians = 0.017453292f;
    static constexpr int kDefaultMaxIncline = 30;

    XAI();
    virtual ~XAI();
    XAI(const XAI&) = delete;
    XAI& operator=(const XAI&) = delete;

    // the current zone
    XCombatZone* GetCurrentCombatZone() const override { return m_currentZone; }
    // The zone (may be null) becomes current and the party's AI turns start again from the first.
    void SetCurrentCombatZone(XCombatZone* zone) override;
    void ClearCurrentCombatZone() { m_currentZone = nullptr; }
    float GetDistanceLimitSq() const override { return m_distanceLimitSq; }
    // The current zone's navigation group; null without a current zone.
    XWaypoints* GetCurrentNavGroup() const;

    // An area starts: the scene's current area gathers its cameras and combat zones, every zone
    // resolves its statics and clears its flags, and the first zone becomes current when none
    // is. Nothing without a current area.
    void SetupArea();
    // A level starts; nothing to do.
    void Reset() {}

    // object tests
    // The topmost parent is a humanoid (of any kind); false for null.
    static bool IsHumanoidObject(XSceneObject* object);
    // The topmost parent is an actor whose animation moves it.
    static bool IsMoveableActor(XSceneObject* object);

    // Orders 'objects' by horizontal distance to 'point', nearest first. Equal distances keep
    // the order they had, so every run sorts alike.
    template <class T>
    static void SortByDistance(TArray<T*>& objects, const Vec3& point);
    // Squared distance in X and Y only.
    static float HorizontalDistanceSq(const Vec3& a, const Vec3& b)
    {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return dx * dx + dy * dy;
    }
    // An angle in radians brought into [0, 2 pi).
    static float WrapTwoPi(float angle);
    // Whether 'a' lies strictly nearer to 'point' than 'b' (squared, horizontal).
    static bool IsNearer(const XSceneObject* a, const XSceneObject* b, const Vec3& point);

    // Whether the climb from 'from' to 'point' is no steeper than 'maxDegrees'; any descent
    // passes, and so does a point on 'from' (there is no climb to measure).
    static bool IsWithinIncline(const Vec3& point, const Vec3& from, float maxDegrees);
    // A point above the ground passes; otherwise it is put onto the ground and the climb to it
    // is tested against the actor's incline limit, else the scene's.
    static bool IsReachableBySlope(Vec3& point, const Vec3& from, const XActorObject* actor);

private:
    XCombatZone* m_currentZone = nullptr;   // not owned
    float m_distanceLimitSq = kDistanceLimitSq;
};

template <class T>
void XAI::SortByDistance(TArray<T*>& objects, const Vec3& point)
{
    static_assert(std::is_base_of_v<XSceneObject, T>, "sorts scene objects");
    // An insertion sort: stable, in place, and the candidate lists are a team's few members.
    for (int i = 1; i < objects.GetCount(); ++i) {
        T* moving = objects[i];
        int j = i;
        for (; j > 0 && IsNearer(moving, objects[j - 1], point); --j)
            objects[j] = objects[j - 1];
        objects[j] = moving;
    }
}
