#pragma once
// XParty, the scene's register of everything that fights: the players (its own children; the
// first is the local player), every combatant and humanoid of the current area, the passive
// actors, and the teams that group them. It is owned by the engine and published as g_pParty
// once the scene is initialised, until the scene is deleted. It rebuilds its lists and teams
// when an area starts, updates the players, gives the engaged AI humanoids their behaviour turns
// in slices of about one every 0.1 s, and answers the counting and lookup questions of the game
// rules and the HUD. Removal during an update is not allowed. Game thread only.

#include "core/TArray.h"
#include "objects/XObjectMgr.h"

#include <cstddef>

class XActorObject;
class XCombatant;
class XCombatZone;
class XHumanoid;
class XTeam;

class XParty : public XObjectMgr {
    QDV_DECLARE_TYPE(XParty, TypeId::XParty)

public:
    static constexpr float kAiTurnInterval = 0.1f;
    static constexpr int kReservedPlayers = 4;
    static constexpr int kReservedHumanoids = 32;
    static constexpr int kRankColumns = 4;
    static constexpr int kIncomingFireEvent = 50;

    XParty();
    ~XParty() override;

    // the object model: the party runs its own lists, not the children's protocol
    void Update() override;
    void PostUpdate() override;
    void SetupPrimitives() override;
    bool ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId) override;
    // The party's record: the players among its objects join the lists as they load, and the
    // party's children through the record's own list.
    void Load(XFile& stream) override;

    // membership
    // Joins the members; a humanoid also the humanoids, a player also the players (once each).
    void AddMember(XCombatant* combatant);
    // Deactivated, out of its team and the players, and deleted.
    void RemovePlayer(XHumanoid* player);
    // Out of the members, its team, the humanoids and the AI humanoids; with 'destroy' also
    // deactivated and deleted. The round-robin starts again.
    void RemoveCombatant(XCombatant* combatant, bool destroy);
    void RemovePassive(XActorObject* actor, bool destroy);
    // An object being freed leaves every list and team that names it, whoever frees it (a
    // spawn container cleared with the area, an area unloaded). Each class's destructor calls
    // the form of its own type, so no list is searched through a half-destroyed object.
    void Forget(XHumanoid* humanoid);
    void Forget(XCombatant* combatant);
    void Forget(XActorObject* passive);
    // A player joins the party as its child (the party owns it) and as a member.
    void AddPlayer(XHumanoid* player);
    XTeam* FindTeam(int id) const;
    XTeam* CreateTeam();
    // Deletes the teams; members still naming them must be cleared first (ClearTeams).
    void DeleteTeams();

    // Area start: the lists and teams of the objects under 'area' (the players stay). Nothing
    // without an area.
    void Populate(XSceneObject* area);
    // Empties the area's lists and deletes the teams (players stay). With 'membersAlive' the
    // members still there forget their teams first.
    void ResetLists(bool membersAlive);

    // counting and lookup
    int CountLivingCriticalCombatants() const;
    int CountCriticalCombatants() const;
    bool IsAiTurn(const XHumanoid* monster, int* sliceIndex = nullptr) const;
    // The alive-icon text into 'buffer' of 'size' bytes, always terminated when size > 0 and
    // never written past; the characters it holds.
    int BuildAliveIconString(char* buffer, size_t size, bool spaced);
    // The players ranked by score column 'column', highest first, ties sharing a rank; the
    // ranks go to the players' rank slots.
    void BuildRanking(int column);
    // Ranks of 'count' scores, highest first; equal scores share the previous rank.
    static void RankScores(const int* scores, int count, int* ranks);
    int GetRank(int padIndex, int column) const;
    void ResetAll();
    // Every player but the local one leaves.
    void RemoveNonLocalPlayers();
    // The outcome flags the game rules set: the level is over; outside the campaign, it is won.
    bool IsLevelOver() const { return m_levelOver; }
    void SetLevelOver(bool over) { m_levelOver = over; }
    bool IsLevelWon() const { return m_levelWon; }
    void SetLevelWon(bool won) { m_levelWon = won; }
    void ResetScores();
    void SendAllStates();
    // A shot in flight warns the current zone's humanoids near it.
    void WarnIncomingFire(XSceneObject* shot, const Vec3& position, float radius, XSceneObject* shooter);
    // The AI humanoids taken this frame: floor(n x dt / 0.1), within 1 and n; 0 for no candidate.
    static int SliceCount(int candidates, float frameStep);
    void BuildAiSlice(float frameStep);
    // The AI turns start again from the first engaged humanoid (a new current zone).
    void RestartAiTurns() { m_cursor = 0; }

    // The humanoid of that name (case counts), players first; null when none.
    XHumanoid* FindHumanoid(const char* name) const;

    const TArray<XHumanoid*>& GetPlayers() const { return m_players; }
    XHumanoid* GetLocalPlayer() const { return m_players.GetCount() > 0 ? m_players[0] : nullptr; }
    const TArray<XCombatant*>& GetMembers() const { return m_members; }
    // The living critical enemies, nearest first, as the last alive-icon string found them.
    const TArray<XCombatant*>& GetSortedEnemies() const { return m_sortedEnemies; }
    const TArray<XHumanoid*>& GetHumanoids() const { return m_humanoids; }
    const TArray<XHumanoid*>& GetAiHumanoids() const { return m_aiHumanoids; }
    const TArray<XHumanoid*>& GetAiSlice() const { return m_aiSlice; }
    const TArray<XActorObject*>& GetPassives() const { return m_passives; }
    int GetTeamCount() const { return m_teams.GetCount(); }
    XTeam* GetTeam(int index) const { return m_teams[index]; }

private:
    void RebuildSortedEnemies();

    TArray<XTeam*> m_teams;   // owned
    TArray<XCombatant*> m_sortedEnemies;
    TArray<XHumanoid*> m_players;
    TArray<XActorObject*> m_passives;
    TArray<XCombatant*> m_members;
    TArray<XHumanoid*> m_humanoids;
    TArray<XHumanoid*> m_aiHumanoids;
    TArray<XHumanoid*> m_aiSlice;
    int m_cursor = 0;
    bool m_levelOver = false;
    bool m_loading = false;
    bool m_levelWon = false;
};
