#pragma once
// XCombatZone, a box trigger that marks one fighting area of a level. It names its path-search
// grid and its navigation group (waypoint graphs of its area) and a camera. When the local
// player enters it, it becomes the AI manager's current zone (g_pCombatAI), its team's
// monsters are placed on the navigation group and MESSAGE_COMBAT_ZONE_ENTERED is broadcast;
// leaving clears the current zone, whichever zone it is, and broadcasts
// MESSAGE_COMBAT_ZONE_EXITED. The messages go out only when the zone has a team. An event
// MESSAGE_FLIP_COMBAT_ZONE whose text is the zone's name (exactly) turns the zone half a turn
// about Z, so that its monsters advance towards the other end.
//
// The box: rows 0 to 2 of the world matrix are its half-extent vectors, row 3 its centre. The
// team, grid, navigation group and camera are links to objects the zone does not own; the
// party sets the team. Game thread only.

#include "camera/XTrigger.h"

class XCombatTeam;
class XWaypoints;

class XCombatZone : public XTriggerCube {
    QDV_DECLARE_TYPE(XCombatZone, TypeId::XCombatZone)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr uint32_t kNavGroupColor = 0x8000FFFFu;

    XCombatZone();
    ~XCombatZone() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The placed object's links, then the grid (its clearance tests then use the central line
    // alone), the navigation group (shown in the zone colour) and the camera, by name in the
    // zone's area; a name that finds nothing leaves its link null.
    void ResolveLinks() override;
    // As the AI manager sets the area up: every statics name of the navigation group is
    // resolved to a collidable of the area, and the active and team-death flags are cleared.
    void ResolveStatics();

    void OnEnter(XSceneObject& object) override;
    void OnLeave(XSceneObject& object) override;

    // The point with its local X and Y kept within the box (a coordinate beyond +-1 becomes
    // +-0.99); local Z is kept.
    void ClampPoint(Vec3& point) const;

    XCombatTeam* GetTeam() const { return m_team; }
    void SetTeam(XCombatTeam* team) { m_team = team; }
    XWaypoints* GetGrid() const { return m_grid; }
    XWaypoints* GetNavGroup() const { return m_navGroup; }
    XSceneObject* GetCamera() const { return m_camera; }
    bool IsActive() const { return m_active; }
    bool IsTeamDeathReported() const { return m_teamDeathReported; }
    void SetTeamDeathReported(bool reported) { m_teamDeathReported = reported; }

private:
    bool OnFlip(XSceneEvent& event);
    void Broadcast(int32_t message);

    XTraitString m_gridName;
    XTraitString m_navGroupName;
    XTraitString m_cameraName;

    XCombatTeam* m_team = nullptr;
    XWaypoints* m_grid = nullptr;
    XWaypoints* m_navGroup = nullptr;
    XSceneObject* m_camera = nullptr;
    bool m_active = false;
    bool m_teamDeathReported = false;
};
