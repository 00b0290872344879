#pragma once
// XCombatTeam, what a combat zone asks of the team of combatants standing in it, which the
// party makes for each zone when an area starts (the team implements it and links back to its
// zone). The operations on the team's monsters run only once the party has given the team its
// timer record. Game thread only.

class XSceneObject;

class XCombatTeam {
public:
    // MESSAGE_ALL_OPPONENTS_DEAD reaches a monster this long after the alert, per unit of
    // horizontal distance from the object, plus the base.
    static constexpr float kAlertDelayPerUnit = 0.033f;
    static constexpr float kAlertDelayBase = 0.5f;

    virtual bool HasTimerRecord() const = 0;
    virtual int GetMemberCount() const = 0;
    virtual XSceneObject* GetMember(int index) const = 0;
    // Every monster of the team takes as its current waypoint an unclaimed waypoint of the
    // zone's navigation group near it.
    virtual void PlaceMonstersOnNavGroup() = 0;
    // Every monster of the team takes a new fallback aim point from the team, after the zone
    // was turned round.
    virtual void RenewFallbackAimPoints() = 0;

    // With the timer record: every monster of the team is sent MESSAGE_ALL_OPPONENTS_DEAD,
    // later the farther it stands from 'object' (AlertDelay).
    void AlertMonsters(const XSceneObject& object) const;
    static float AlertDelay(float horizontalDistance) { return kAlertDelayPerUnit * horizontalDistance + kAlertDelayBase; }

protected:
    ~XCombatTeam() = default;
};
