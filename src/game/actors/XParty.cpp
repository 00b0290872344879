/*
 * Builds the lists and teams of an area, runs the frame for the humanoids in them and answers
 * questions from the same lists. Populate empties the lists, gathers the area's objects in one
 * walk and sorts them into teams; Update then fills the AI slice before the humanoids run, so that
 * IsAiTurn can answer for the frame. The lists hold plain pointers and overlap, so an object has
 * to leave them before it is freed. BuildAiSlice keeps its round-robin position in m_cursor, which
 * RemoveCombatant and Forget set back to 0.
 */
#include "game/actors/XParty.h"

#include "anim/XSkeleton.h"
#include "camera/XCombatZone.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "core/XTrace.h"
#include "game/actors/XActorHost.h"
#include "game/actors/XHumanoid.h"
#include "game/actors/XNonCombatant.h"
#include "game/actors/XTeam.h"
#include "render/XMeshObject.h"

#include <cmath>
#include <cstring>

namespace {

// Every entry equal to 'value' leaves; whether there was one.
template <class T>
bool RemoveValue(TArray<T>& array, const T& value)
{
    bool found = false;
    int index;
    // The search runs again after each removal, so an index is not used once the array has
    // changed.
    while (array.Find(value, &index)) {
        array.RemoveAt(index);
        found = true;
    }
    return found;
}

// Holds what one walk of the area finds. Populate builds the teams only afterwards, when all zones
// are known and a member can be tested against each of them.
struct Collected {
    TArray<XCombatant*> combatants;
    TArray<XActorObject*> passives;
    TArray<XCombatZone*> zones;
};

bool CollectObject(XSceneObject* object, void* userData)
{
    auto& out = *static_cast<Collected*>(userData);
    if (auto* combatant = XCast<XCombatant>(object))
        out.combatants.Add(combatant);
    else if (auto* passive = XCast<XNonCombatant>(object))
        out.passives.Add(passive);
    else if (auto* zone = XCast<XCombatZone>(object))
        out.zones.Add(zone);
    // True would end the walk at this object; false lets it go on to the rest.
    return false;
}

// Left squared to spare the square root: the sort only compares distances, and WarnIncomingFire
// squares its reach to match.
float SquaredDistance(const Vec3& a, const Vec3& b)
{
    return (a - b).LengthSquared();
}

}  // namespace

XParty::XParty()
{
    SetName("Party");
    m_players.Reserve(kReservedPlayers);
    m_humanoids.Reserve(kReservedHumanoids);
    m_aiHumanoids.Reserve(kReservedHumanoids);
}

XParty::~XParty()
{
    // The players are deleted with the party's children, after its lists are gone: they must
    // not come back to those lists.
    if (g_pParty == this)
        g_pParty = nullptr;
    // The area's members may be gone already; the players are the party's own and still here.
    for (int i = 0; i < m_players.GetCount(); ++i)
        m_players[i]->ClearTeams();
    DeleteTeams();
}

void XParty::Load(XFile& stream)
{
    // AddPlayer reads this flag to leave the child list to the record. It is cleared on failure
    // too, or a later AddPlayer would skip AddChild and the player would have no parent.
    m_loading = true;
    try {
        XObjectMgr::Load(stream);
    } catch (...) {
        m_loading = false;
        throw;
    }
    m_loading = false;
}

// ---- membership ----------------------------------------------------------------------------

void XParty::AddMember(XCombatant* combatant)
{
    if (!combatant)
        return;
    // AddUnique makes a repeated call harmless, which AddPlayer and ResetLists rely on for players
    // already listed. The AI humanoids are not filled here; Populate chooses them.
    m_members.AddUnique(combatant);
    if (auto* humanoid = XCast<XHumanoid>(combatant)) {
        m_humanoids.AddUnique(humanoid);
        if (humanoid->IsPlayerUser()) {
            m_players.AddUnique(humanoid);
            NoteTreeChanged();  // the party's walk visits its players
        }
    }
}

void XParty::AddPlayer(XHumanoid* player)
{
    if (!player)
        return;
    // A player read from the party's own record joins its children through that record's list.
    if (player->GetParentMgr() != this && !m_loading)
        AddChild(player);
    // Listed here whatever IsPlayerUser says, while AddMember adds a humanoid to the players only
    // if that holds.
    m_players.AddUnique(player);
    NoteTreeChanged();  // the party's walk visits its players
    AddMember(player);
}

void XParty::RemovePlayer(XHumanoid* player)
{
    if (!player)
        return;
    player->Deactivate();
    if (XTeam* team = player->GetTeam())
        team->RemoveMember(player);
    RemoveValue(m_players, player);
    NoteTreeChanged();  // the party's walk visits its players
    RemoveValue(m_members, static_cast<XCombatant*>(player));
    RemoveValue(m_humanoids, player);
    // A child is destroyed through its manager, and only a player that is not the party's child is
    // deleted directly. The lists above are stripped first, while the pointer is still valid.
    if (player->GetParentMgr() == this)
        DestroyChild(player);
    else
        delete player;
}

void XParty::RemoveCombatant(XCombatant* combatant, bool destroy)
{
    if (!combatant)
        return;
    // The players list is not touched here; RemovePlayer is the way out for a player. Without
    // 'destroy' the object stays alive and active and is merely no longer listed.
    RemoveValue(m_members, combatant);
    RemoveValue(m_sortedEnemies, combatant);
    if (XTeam* team = combatant->GetTeam())
        team->RemoveMember(combatant);
    if (auto* humanoid = XCast<XHumanoid>(combatant)) {
        RemoveValue(m_humanoids, humanoid);
        RemoveValue(m_aiHumanoids, humanoid);
        RemoveValue(m_aiSlice, humanoid);
    }
    // The cursor is an index into the engaged humanoids, whose positions may shift when one
    // leaves.
    m_cursor = 0;
    if (!destroy)
        return;
    combatant->Deactivate();
    if (XObjectMgr* parent = combatant->GetParentMgr())
        parent->DestroyChild(combatant);
    else
        delete combatant;
}

void XParty::RemovePassive(XActorObject* actor, bool destroy)
{
    if (!actor)
        return;
    RemoveValue(m_passives, actor);
    if (!destroy)
        return;
    actor->Deactivate();
    if (XObjectMgr* parent = actor->GetParentMgr())
        parent->DestroyChild(actor);
    else
        delete actor;
}

void XParty::Forget(XHumanoid* humanoid)
{
    if (RemoveValue(m_players, humanoid))
        NoteTreeChanged();  // the party's walk visits its players
    RemoveValue(m_humanoids, humanoid);
    // Kept in a variable so that both removals run whatever the first one finds. The cursor
    // restarts only if the humanoid was in one of the AI lists; freeing a player leaves the turns
    // as they are.
    const bool engaged = RemoveValue(m_aiHumanoids, humanoid);
    if (RemoveValue(m_aiSlice, humanoid) || engaged)
        m_cursor = 0;
}

void XParty::Forget(XCombatant* combatant)
{
    if (RemoveValue(m_members, combatant))
        TraceMessage("party member %s freed", combatant->GetName());
    RemoveValue(m_sortedEnemies, combatant);
    // Its own team link may name a team an earlier area start deleted: every team of the
    // party is asked instead.
    for (int i = 0; i < m_teams.GetCount(); ++i)
        m_teams[i]->RemoveMember(combatant);
}

void XParty::Forget(XActorObject* passive)
{
    RemoveValue(m_passives, passive);
}

XTeam* XParty::FindTeam(int id) const
{
    for (int i = 0; i < m_teams.GetCount(); ++i)
        if (m_teams[i]->GetId() == id)
            return m_teams[i];
    return nullptr;
}

XTeam* XParty::CreateTeam()
{
    // The id is the count before the team is added, so ids run 0, 1, 2 from an empty list. Teams
    // are only deleted all together, which keeps the ids unique and lets Populate work out a
    // zone's team id.
    auto* team = new XTeam(m_teams.GetCount());
    m_teams.Add(team);
    return team;
}

void XParty::DeleteTeams()
{
    for (int i = 0; i < m_teams.GetCount(); ++i)
        delete m_teams[i];
    m_teams.Clear();
}

void XParty::ResetLists(bool membersAlive)
{
    // Pass false when the area's objects may already be freed, since this loop calls into each
    // member. The players belong to the party and are cleared in either case, before their teams
    // are deleted.
    if (membersAlive)
        for (int i = 0; i < m_members.GetCount(); ++i)
            m_members[i]->ClearTeams();
    for (int i = 0; i < m_players.GetCount(); ++i)
        m_players[i]->ClearTeams();
    DeleteTeams();
    m_cursor = 0;
    m_humanoids.Clear();
    m_members.Clear();
    m_passives.Clear();
    m_aiHumanoids.Clear();
    m_aiSlice.Clear();
    m_sortedEnemies.Clear();
    // Putting the players back at once places them ahead of the area's combatants, so the first
    // member is the local player. XNonCombatant::TakeDamage compares shooters with that entry.
    for (int i = 0; i < m_players.GetCount(); ++i)
        AddMember(m_players[i]);
}

void XParty::Populate(XSceneObject* area)
{
    if (!area)
        return;
    // The previous area's objects may be gone: its lists are only emptied.
    ResetLists(false);
    Collected found;
    area->ForEachObject(CollectObject, &found, WALK_SUB_MANAGERS, TypeId::XSceneObject);
    for (int i = 0; i < found.combatants.GetCount(); ++i)
        AddMember(found.combatants[i]);
    for (int i = 0; i < found.passives.GetCount(); ++i)
        m_passives.AddUnique(found.passives[i]);
    // The teams just deleted may still be named by the members: forget them.
    for (int i = 0; i < m_members.GetCount(); ++i)
        m_members[i]->ClearTeams();

    // Outside single player there is one team, holding just the local player. No AI humanoid is
    // listed and the method returns before the zones are used, so Update builds no slice.
    if (XActorObject::GetGameMode() != XActorHost::kSinglePlayer) {
        XTeam* players = CreateTeam();
        if (XHumanoid* local = GetLocalPlayer()) {
            players->AddMember(local);
            local->ResetForSpawn();
        }
        // Without a host the spawners are hidden, as they are when option 7 is 0.
        const bool showSpawners = g_pActorHost && g_pActorHost->GetMatchOption(7) != 0;
        for (int i = 0; i < found.combatants.GetCount(); ++i)
            if (found.combatants[i]->GetTypeId() == TypeId::XSpawnerObject)
                found.combatants[i]->SetVisible(showSpawners);
        return;
    }

    // Must be created first: it takes id 0, and zone z then gets id z + 1. With three zones the
    // ids are 1 to 3, and a member standing in the second zone (z = 1) joins team 2.
    XTeam* players = CreateTeam();
    for (int i = 0; i < found.zones.GetCount(); ++i)
        CreateTeam()->LinkZone(found.zones[i]);
    for (int i = 0; i < m_members.GetCount(); ++i) {
        XCombatant* member = m_members[i];
        auto* humanoid = XCast<XHumanoid>(member);
        if (humanoid && m_players.Find(humanoid)) {
            players->AddMember(member);
        } else {
            // The first zone that contains the member wins where zones overlap. A member outside
            // all zones gets no team, but if it is a humanoid it still becomes an AI humanoid
            // below.
            for (int z = 0; z < found.zones.GetCount(); ++z) {
                if (found.zones[z]->ContainsPoint(member->GetPosition())) {
                    FindTeam(z + 1)->AddMember(member);
                    break;
                }
            }
            if (humanoid)
                m_aiHumanoids.AddUnique(humanoid);
        }
        // Comes after the team is chosen, so the reset runs with the member already in its new
        // team.
        member->ResetForSpawn();
    }
    for (int i = 0; i < m_passives.GetCount(); ++i)
        m_passives[i]->ResetForSpawn();
}

// ---- the frame -----------------------------------------------------------------------------

int XParty::SliceCount(int candidates, float frameStep)
{
    if (candidates <= 0)
        return 0;
    // With 20 candidates and a step of 0.016 s this is floor(3.2) = 3, so a full round takes 7
    // frames, about 0.11 s. With 4 candidates, 0.64 gives 0 and is raised to 1, so the turns still
    // advance. A step of 0.25 s would give 10 for those 4 and is cut to 4.
    int k = int(std::floor(float(candidates) * frameStep / kAiTurnInterval));
    if (k < 1)
        k = 1;
    return k > candidates ? candidates : k;
}

void XParty::BuildAiSlice(float frameStep)
{
    m_aiSlice.Clear();
    TArray<XHumanoid*> candidates;
    // The candidates are gathered anew on each call, in list order, because humanoids engage and
    // disengage between frames. The cursor counts in this list, not in m_aiHumanoids.
    for (int i = 0; i < m_aiHumanoids.GetCount(); ++i)
        if (m_aiHumanoids[i]->IsEngaged())
            candidates.Add(m_aiHumanoids[i]);
    const int n = candidates.GetCount();
    if (n == 0)
        return;
    // Fewer humanoids may be engaged than last time, which would leave the cursor past the end.
    if (m_cursor >= n)
        m_cursor = 0;
    const int k = SliceCount(n, frameStep);
    // Wraps round the end: with n = 5, k = 2 and the cursor at 4, it takes candidates 4 and 0 and
    // leaves the cursor at 1. As k never exceeds n, nobody is taken twice.
    for (int i = 0; i < k; ++i) {
        m_aiSlice.Add(candidates[m_cursor]);
        m_cursor = (m_cursor + 1) % n;
    }
}

void XParty::Update()
{
    const float dt = XActorObject::FrameStep();
    // With a single team or a step of practically zero, the slice and the cursor stay as they
    // were.
    if (m_teams.GetCount() != 1 && std::fabs(dt) > 1e-6f)
        BuildAiSlice(dt);
    for (int i = 0; i < m_players.GetCount(); ++i)
        if (m_players[i]->HasMeshObject())
            m_players[i]->DoUpdate();
    // Monsters get no DoUpdate here but do take part in the behaviour loop below. That loop covers
    // all AI humanoids, not just the slice, and starts only when the updates are done. These loops
    // index the live lists, so nothing may be removed while they run.
    for (int i = 0; i < m_aiHumanoids.GetCount(); ++i)
        if (!m_aiHumanoids[i]->IsMonster())
            m_aiHumanoids[i]->DoUpdate();
    for (int i = 0; i < m_aiHumanoids.GetCount(); ++i)
        m_aiHumanoids[i]->UpdateBehavior();
}

void XParty::PostUpdate()
{
    // Without a host the state counts as 1, so the players still get their post-update. The AI
    // humanoids' Fire call below does not depend on the state.
    const int state = g_pActorHost ? g_pActorHost->GetGameState() : 1;
    if (state == 1 || state == 2)
        for (int i = 0; i < m_players.GetCount(); ++i)
            m_players[i]->DoPostUpdate();
    for (int i = 0; i < m_aiHumanoids.GetCount(); ++i)
        m_aiHumanoids[i]->Fire(1);
}

void XParty::SetupPrimitives()
{
    // Covers the players as well, since they are humanoids too; hidden ones and monsters are left
    // out.
    for (int i = 0; i < m_humanoids.GetCount(); ++i)
        if (m_humanoids[i]->IsVisible() && !m_humanoids[i]->IsMonster())
            m_humanoids[i]->SetupPrimitives();
    // The players' attached meshes (their guns) live in the sub-manager.
    if (XObjectMgr* sub = PeekSubMgr())
        sub->SetupPrimitives();
}

bool XParty::ForEachObject(XObjectCallback callback, void* userData, uint32_t flags, int typeId)
{
    // Visits the players only, not the area's combatants, which the party lists but does not own.
    // A callback that returns true stops the whole walk.
    for (int i = 0; i < m_players.GetCount(); ++i)
        if (m_players[i]->ForEachObject(callback, userData, flags, typeId))
            return true;
    return false;
}

// ---- counting and lookup -------------------------------------------------------------------

int XParty::CountLivingCriticalCombatants() const
{
    int count = 0;
    const XHumanoid* local = GetLocalPlayer();
    for (int i = 0; i < m_members.GetCount(); ++i) {
        const XCombatant* member = m_members[i];
        if (member != local && !member->IsDead() && member->IsVisible() && member->IsLevelCritical())
            ++count;
    }
    return count;
}

// Unlike CountLivingCriticalCombatants, this includes dead and hidden members, so it gives the
// total that the living count is a part of.
int XParty::CountCriticalCombatants() const
{
    int count = 0;
    const XHumanoid* local = GetLocalPlayer();
    for (int i = 0; i < m_members.GetCount(); ++i)
        if (m_members[i] != local && m_members[i]->IsLevelCritical())
            ++count;
    return count;
}

bool XParty::IsAiTurn(const XHumanoid* monster, int* sliceIndex) const
{
    int index = -1;
    // The cast only lets Find compare the pointer; the humanoid is not changed. The index is its
    // place within this frame's slice, or -1 when it is not in it.
    const bool found = m_aiSlice.Find(const_cast<XHumanoid*>(monster), &index);
    if (sliceIndex)
        *sliceIndex = found ? index : -1;
    return found;
}

void XParty::RebuildSortedEnemies()
{
    m_sortedEnemies.Clear();
    const XHumanoid* local = GetLocalPlayer();
    for (int i = 0; i < m_members.GetCount(); ++i) {
        XCombatant* member = m_members[i];
        // The same test as in CountLivingCriticalCombatants; keep the two alike so that the icons
        // match the count.
        if (member != local && !member->IsDead() && member->IsVisible() && member->IsLevelCritical())
            m_sortedEnemies.Add(member);
    }
    // Without a local player there is no origin to measure from, and the list stays in member
    // order.
    if (!local)
        return;
    // Few entries: an insertion sort on the squared distance keeps equal ones in list order.
    const Vec3 origin = local->GetPosition();
    for (int i = 1; i < m_sortedEnemies.GetCount(); ++i) {
        XCombatant* entry = m_sortedEnemies[i];
        const float d = SquaredDistance(entry->GetPosition(), origin);
        int j = i - 1;
        while (j >= 0 && SquaredDistance(m_sortedEnemies[j]->GetPosition(), origin) > d) {
            m_sortedEnemies[j + 1] = m_sortedEnemies[j];
            --j;
        }
        m_sortedEnemies[j + 1] = entry;
    }
}

int XParty::BuildAliveIconString(char* buffer, size_t size, bool spaced)
{
    if (!buffer || size == 0)
        return 0;
    // Also refreshes what GetSortedEnemies returns, even when the buffer is too short for all the
    // letters. A null or empty buffer returns earlier and leaves the old list.
    RebuildSortedEnemies();
    size_t at = 0;
    const size_t step = spaced ? 2 : 1;
    auto put = [&](char letter) {
        // Keeps one byte for the terminator and never writes half a pair. With size 5, spaced text
        // fits two letters with their spaces and ends at index 4; unspaced text fits four letters.
        if (at + step >= size)
            return false;
        buffer[at++] = letter;
        if (spaced)
            buffer[at++] = ' ';
        return true;
    };
    // Enemies come first, then open destructibles, then one 'R' for each counted item. Once a
    // letter does not fit, the later groups are skipped too, so a short buffer loses the end of
    // the text.
    bool room = true;
    for (int i = 0; room && i < m_sortedEnemies.GetCount(); ++i)
        room = put(m_sortedEnemies[i]->GetAliveIconLetter());
    if (g_pActorHost) {
        const int destructibles = g_pActorHost->GetOpenTrackedDestructibleCount();
        for (int i = 0; room && i < destructibles; ++i)
            room = put(g_pActorHost->GetOpenTrackedDestructibleLetter(i));
        const int items = g_pActorHost->GetCountedItemCount();
        for (int i = 0; room && i < items; ++i)
            room = put('R');
    }
    buffer[at] = '\0';
    return int(at);
}

void XParty::RankScores(const int* scores, int count, int* ranks)
{
    // Positions by score, highest first, stable for equal scores.
    TArray<int> order;
    for (int i = 0; i < count; ++i)
        order.Add(i);
    for (int i = 1; i < count; ++i) {
        const int entry = order[i];
        int j = i - 1;
        while (j >= 0 && scores[order[j]] < scores[entry]) {
            order[j + 1] = order[j];
            --j;
        }
        order[j + 1] = entry;
    }
    // Ranks start at 0, and a tie uses up the places after it. Scores 30, 50, 50, 10 give the
    // order 1, 2, 0, 3: players 1 and 2 both get rank 0, player 0 gets rank 2 and player 3 gets
    // rank 3.
    for (int position = 0; position < count; ++position) {
        const int player = order[position];
        if (position > 0 && scores[player] == scores[order[position - 1]])
            ranks[player] = ranks[order[position - 1]];
        else
            ranks[player] = position;
    }
}

void XParty::BuildRanking(int column)
{
    if (column < 0 || column >= kRankColumns)
        return;
    const int count = m_players.GetCount();
    TArray<int> scores;
    TArray<int> ranks;
    for (int i = 0; i < count; ++i) {
        scores.Add(m_players[i]->GetScoreColumn(column));
        ranks.Add(0);
    }
    // Taking the address of the first element needs a list that is not empty.
    if (count > 0)
        RankScores(&scores[0], count, &ranks[0]);
    for (int i = 0; i < count; ++i)
        m_players[i]->SetRank(column, ranks[i]);
}

int XParty::GetRank(int padIndex, int column) const
{
    // Every player reports pad index 0.
    for (int i = 0; i < m_players.GetCount(); ++i)
        if (padIndex == 0)
            return m_players[i]->GetRank(column);
    // Another pad index, or a party without players, gives 0, the same value as first place.
    return 0;
}

void XParty::ResetAll()
{
    for (int i = 0; i < m_members.GetCount(); ++i)
        m_members[i]->Reset(false);
    for (int i = 0; i < m_passives.GetCount(); ++i)
        m_passives[i]->Reset(false);
}

void XParty::RemoveNonLocalPlayers()
{
    // Removes from the end so that the local player at index 0 stays. Each RemovePlayer call
    // shortens the list, which is what ends the loop.
    while (m_players.GetCount() > 1)
        RemovePlayer(m_players[m_players.GetCount() - 1]);
}

void XParty::ResetScores()
{
    for (int i = 0; i < m_humanoids.GetCount(); ++i) {
        m_humanoids[i]->SetScore(XCombatant::SCORE_KILLS, 0);
        m_humanoids[i]->SetScore(XCombatant::SCORE_DEATHS, 0);
    }
    // The scores are cleared on any machine, but only the network host sends them out.
    if (XActorObject::IsNetworkHost())
        g_pActorHost->SendScores();
}

void XParty::SendAllStates()
{
    for (int i = 0; i < m_humanoids.GetCount(); ++i)
        m_humanoids[i]->SendState();
}

void XParty::WarnIncomingFire(XSceneObject* shot, const Vec3& position, float radius, XSceneObject* shooter)
{
    // Only the team linked to the current zone is warned. Without a host, a current zone or a team
    // on it, the shot warns nobody.
    XCombatZone* zone = g_pActorHost ? g_pActorHost->GetCurrentCombatZone() : nullptr;
    auto* team = zone ? dynamic_cast<XTeam*>(zone->GetTeam()) : nullptr;
    if (!team)
        return;
    // The margin of 2 is added to the shot's radius: a radius of 0.5 gives a reach of 2.5,
    // compared below as 6.25.
    const float reach = 2.0f + radius;
    TArray<XHumanoid*> humanoids;
    team->GetHumanoids(humanoids);
    for (int i = 0; i < humanoids.GetCount(); ++i) {
        XHumanoid* humanoid = humanoids[i];
        const XMeshObject* mesh = humanoid->GetMeshObject();
        const XSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
        // The distance is measured to the head, so a humanoid without a mesh, a skeleton or that
        // head bone cannot be tested. The shooter is not warned of its own shot.
        if (humanoid == shooter || !skeleton || skeleton->GetNamedBone(XNamedBones::kHead3P) < 0)
            continue;
        if (SquaredDistance(skeleton->GetHeadPosition(), position) <= reach * reach)
            humanoid->PostDelayedEvent(kIncomingFireEvent, shooter, nullptr, false, shot, 0.0f);
    }
}

XHumanoid* XParty::FindHumanoid(const char* name) const
{
    if (!name)
        return nullptr;
    for (int i = 0; i < m_players.GetCount(); ++i)
        if (std::strcmp(m_players[i]->GetName(), name) == 0)
            return m_players[i];
    // The players are in this list as well; the pass above is what puts them first when an area
    // humanoid has the same name.
    for (int i = 0; i < m_humanoids.GetCount(); ++i)
        if (std::strcmp(m_humanoids[i]->GetName(), name) == 0)
            return m_humanoids[i];
    return nullptr;
}
