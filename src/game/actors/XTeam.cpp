/*
 * Keeps the list of a team's combatants and the handle to its combat zone, and answers questions
 * about the fight from both. LinkZone writes both ends of the link, so the destructor has to undo
 * the zone's end. The passes over monsters collect the humanoids first, which leaves out members
 * of another kind.
 */
#include "game/actors/XTeam.h"

#include "camera/XCombatZone.h"
#include "core/XGlobalManagers.h"
#include "objects/XObjectRegistry.h"
#include "game/actors/XHumanoid.h"

namespace {

template <class T>
void RemoveValue(TArray<T>& array, const T& value)
{
    // Find writes the index of a match, so the loop removes one entry per round and ends when no
    // match is left.
    int index;
    while (array.Find(value, &index))
        array.RemoveAt(index);
}

}  // namespace

XTeam::XTeam(int id) : m_id(id)
{
    m_members.Reserve(kReservedMembers);
}

XTeam::~XTeam()
{
    XCombatZone* zone = GetZone();
    // The zone may have been linked to another team since; that link must survive the end of this
    // team.
    if (zone && zone->GetTeam() == this)
        zone->SetTeam(nullptr);
}

XCombatZone* XTeam::GetZone() const
{
    // Resolved afresh on each call and not cached, so callers have to test for null each time.
    return g_pObjectRegistry ? XCast<XCombatZone>(g_pObjectRegistry->Resolve(m_zone)) : nullptr;
}

Vec3 XTeam::GetZoneSidePoint() const
{
    const XCombatZone* zone = GetZone();
    return zone ? zone->GetPointAheadOrBehind(m_id == 0) : Vec3{0.0f, 0.0f, 0.0f};
}

void XTeam::LinkZone(XCombatZone* zone)
{
    m_zone = zone ? zone->GetHandle() : XObjectHandle();
    if (!zone)
        return;
    zone->SetTeam(this);
    // A null zone returns before this, so a team that was never linked to a zone reports no timer
    // record.
    m_hasTimer = true;
}

void XTeam::AddMember(XCombatant* combatant)
{
    if (!combatant)
        return;
    // Runs even for a combatant already in the list; only the list entry is kept unique.
    combatant->SetTeam(this);
    m_members.AddUnique(combatant);
}

void XTeam::RemoveMember(XCombatant* combatant)
{
    RemoveValue(m_members, combatant);
}

bool XTeam::HasMember(const XCombatant* combatant) const
{
    return m_members.Find(const_cast<XCombatant*>(combatant));
}

void XTeam::GetHumanoids(TArray<XHumanoid*>& out) const
{
    for (int i = 0; i < m_members.GetCount(); ++i)
        if (auto* humanoid = XCast<XHumanoid>(m_members[i]))
            out.Add(humanoid);
}

int XTeam::CountLiving() const
{
    int count = 0;
    // The entries need no null test here, because AddMember turns null away.
    for (int i = 0; i < m_members.GetCount(); ++i)
        count += m_members[i]->IsDead() ? 0 : 1;
    return count;
}

int XTeam::CountLivingCritical() const
{
    int count = 0;
    for (int i = 0; i < m_members.GetCount(); ++i)
        count += (!m_members[i]->IsDead() && m_members[i]->IsLevelCritical()) ? 1 : 0;
    return count;
}

XSceneObject* XTeam::GetMember(int index) const
{
    return (index >= 0 && index < m_members.GetCount()) ? m_members[index] : nullptr;
}

void XTeam::PlaceMonstersOnNavGroup()
{
    TArray<XHumanoid*> humanoids;
    GetHumanoids(humanoids);
    for (int i = 0; i < humanoids.GetCount(); ++i)
        if (humanoids[i]->IsMonster())
            humanoids[i]->PlaceOnNavGroup(GetZone());
}

void XTeam::RenewFallbackAimPoints()
{
    TArray<XHumanoid*> humanoids;
    GetHumanoids(humanoids);
    for (int i = 0; i < humanoids.GetCount(); ++i)
        if (humanoids[i]->IsMonster())
            humanoids[i]->RenewFallbackAimPoint(*this);
}
