#pragma once
// XTeam, a group of combatants the party makes when an area starts: team 0 holds the players,
// team n + 1 the combatants standing in the area's combat zone n, which links back to it. A
// zone's team owns a timer record, which the zone's operations on monsters need. The team holds
// its members and its zone; it owns neither, and the party clears its members' links to it
// before it deletes it. Game thread only.

#include "camera/XCombatTeam.h"
#include "core/TArray.h"
#include "core/XTimer.h"
#include "core/XVector.h"
#include "objects/XObjectHandle.h"

class XCombatant;
class XCombatZone;
class XHumanoid;

class XTeam : public XCombatTeam {
public:
    static constexpr int kReservedMembers = 8;

    explicit XTeam(int id);
    virtual ~XTeam();
    XTeam(const XTeam&) = delete;
    XTeam& operator=(const XTeam&) = delete;

    int GetId() const { return m_id; }
    // The zone, while it lives.
    XCombatZone* GetZone() const;
    // Links the team and the zone both ways, and gives the team its timer record.
    void LinkZone(XCombatZone* zone);
    // A world point one unit from the zone: in front of it for the players' team (id 0), behind
    // it for the others; the zero vector without a zone.
    Vec3 GetZoneSidePoint() const;

    // SetTeam on the combatant, then it joins once.
    void AddMember(XCombatant* combatant);
    void RemoveMember(XCombatant* combatant);
    bool HasMember(const XCombatant* combatant) const;
    const TArray<XCombatant*>& GetMembers() const { return m_members; }
    // Appends the team's humanoids.
    void GetHumanoids(TArray<XHumanoid*>& out) const;
    int CountLiving() const;
    int CountLivingCritical() const;

    // the combat zone's view
    bool HasTimerRecord() const override { return m_hasTimer; }
    XTimer& GetTimer() { return m_timer; }
    int GetMemberCount() const override { return m_members.GetCount(); }
    XSceneObject* GetMember(int index) const override;
    // The monsters place themselves and renew their aim points; the team only passes it on.
    void PlaceMonstersOnNavGroup() override;
    void RenewFallbackAimPoints() override;

private:
    TArray<XCombatant*> m_members;   // not owned
    int m_id;
    XObjectHandle m_zone;   // by handle: the area may unload the zone before the team goes
    XTimer m_timer;
    bool m_hasTimer = false;   // zone teams only
};
