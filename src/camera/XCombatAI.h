#pragma once
// XCombatAI, what the waypoint graphs and combat zones ask of the AI manager, which implements
// it and publishes itself as g_pCombatAI while it lives: the current combat zone (at most one,
// not owned; entering a zone replaces it, leaving any zone clears it) and the squared horizontal
// distance within which the path search links its start and goal first. Without a manager the
// zones keep no current zone and the search takes the manager's usual limit.
// Game thread only.

class XCombatZone;

class XCombatAI {
public:
    static constexpr float kDistanceLimitSq = 10000.0f;   // 100 units horizontally

    virtual XCombatZone* GetCurrentCombatZone() const = 0;
    virtual void SetCurrentCombatZone(XCombatZone* zone) = 0;
    virtual float GetDistanceLimitSq() const { return kDistanceLimitSq; }

protected:
    ~XCombatAI() = default;
};
