/*
 * Keeps the current combat zone, prepares an area's zones and supplies the angle, distance and
 * incline tests for the monsters. A change through SetCurrentCombatZone also restarts the party's
 * AI turns, while SetupArea sets the zone directly and only when there is none. The object tests
 * go to the topmost parent first, so an attached part is judged by what it hangs on.
 */
#include "game/enemies/XAI.h"

#include "camera/XCombatZone.h"
#include "camera/XWaypoints.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XParty.h"
#include "physics/XSceneGraph.h"
#include "scene/XArea.h"
#include "scene/XSceneWin32.h"

#include <algorithm>
#include <cmath>

XAI::XAI()
{
    // The first instance keeps the pointer; another one made while it lives neither takes it here
    // nor clears it in the destructor.
    if (!g_pCombatAI)
        g_pCombatAI = this;
}

XAI::~XAI()
{
    if (g_pCombatAI == this)
        g_pCombatAI = nullptr;
    if (g_pAI == this)
        g_pAI = nullptr;
}

void XAI::SetCurrentCombatZone(XCombatZone* zone)
{
    m_currentZone = zone;
    if (g_pParty)
        g_pParty->RestartAiTurns();
}

XWaypoints* XAI::GetCurrentNavGroup() const
{
    return m_currentZone ? m_currentZone->GetNavGroup() : nullptr;
}

void XAI::SetupArea()
{
    XArea* area = g_pScene ? g_pScene->GetCurrentArea() : nullptr;
    if (!area)
        return;
    area->GatherBonusCams();
    area->GatherCombatZones();
    for (int i = 0; i < area->GetCombatZoneCount(); ++i)
        if (auto* zone = XCast<XCombatZone>(area->GetCombatZone(i)))
            zone->ResolveStatics();
    if (!m_currentZone)
        m_currentZone = XCast<XCombatZone>(area->GetCombatZone(0));
}

namespace {

XPlacedObject* RootOf(XSceneObject* object)
{
    auto* placed = XCast<XPlacedObject>(object);
    return placed ? placed->GetRootParent() : nullptr;
}

} // namespace

float XAI::WrapTwoPi(float angle)
{
    constexpr float kTwoPi = 6.2831855f;
    angle = std::fmod(angle, kTwoPi);
    // fmod keeps the sign of its argument: -1 stays -1, and one turn more makes it 5.283. A tiny
    // negative angle can round to a full turn in this addition, so the return tests the upper end
    // again.
    if (angle < 0.0f)
        angle += kTwoPi;
    return angle >= kTwoPi ? angle - kTwoPi : angle;
}

bool XAI::IsHumanoidObject(XSceneObject* object)
{
    return XCast<XHumanoid>(RootOf(object)) != nullptr;
}

bool XAI::IsMoveableActor(XSceneObject* object)
{
    const auto* actor = XCast<XActorObject>(RootOf(object));
    return actor && actor->IsMoveable();
}

bool XAI::IsNearer(const XSceneObject* a, const XSceneObject* b, const Vec3& point)
{
    if (a == b)
        return false;
    return HorizontalDistanceSq(a->GetPosition(), point) < HorizontalDistanceSq(b->GetPosition(), point);
}

bool XAI::IsWithinIncline(const Vec3& point, const Vec3& from, float maxDegrees)
{
    const float length = (point - from).Length();
    if (length <= 0.0f)
        return true;
    // The rise over the straight distance is the sine of the climb: 1 up over a length of 2 gives
    // 0.5, thus 30 degrees, which passes a limit of 35 and fails one of 25.
    const float sine = (point.z - from.z) / length;
    return maxDegrees * kDegreesToRadians >= std::asin(std::clamp(sine, -1.0f, 1.0f));
}

bool XAI::IsReachableBySlope(Vec3& point, const Vec3& from, const XActorObject* actor)
{
    XSceneGraph* graph = g_pScene ? g_pScene->GetSceneGraph() : nullptr;
    if (graph && graph->IsAboveGround(point))
        return true;
    // This moves the caller's point, and it stays moved even when the slope test then fails.
    if (graph)
        graph->GetGroundPoint(point);
    int limit = actor ? actor->GetMaxInclineOverride() : -1;
    // Without an actor, or with a negative override, the scene's limit applies.
    if (limit < 0)
        limit = g_pScene ? g_pScene->GetMaxInclineAngle() : kDefaultMaxIncline;
    return IsWithinIncline(point, from, float(limit));
}
