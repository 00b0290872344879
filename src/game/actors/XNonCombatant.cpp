/*
 * Decides which hits reach a passive actor and finds the nearest actor before its events run.
 * TakeDamage drops a hit while the attackable flag is off or until the first Update has cleared
 * the immunity, and passes the rest to the base class. Both damage flags are traits that the
 * constructor sets to their defaults.
 */
#include "game/actors/XNonCombatant.h"

#include "core/XGlobalManagers.h"
#include "game/actors/XCombatant.h"
#include "game/actors/XParty.h"
#include "objects/TTraitTable.h"
#include "objects/XObjectRegistry.h"
#include "objects/XTraitObjectAttributes.h"
#include "scene/XAmmunitionBase.h"

XNonCombatant::XNonCombatant()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XNonCombatant::ClassTraits()
{
    using C = XNonCombatant;
    static const TTraitTable traits{XActorObject::ClassTraits(),
        XboolTraitAttribute{"Damage.Attackable", &C::m_attackable, false},
        XboolTraitAttribute{"Damage.Player Only", &C::m_playerOnly, true},
    };
    return traits.Link();
}

void XNonCombatant::Update()
{
    XActorObject::Update();
    m_immune = false;
}

bool XNonCombatant::TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount)
{
    if (!m_attackable || m_immune)
        return false;
    // A hit without a source skips this test and goes on to the base class. With a source, the
    // shooter must resolve and be the first party member, so an empty party lets no shot through.
    if (m_playerOnly && source) {
        const XSceneObject* shooter = g_pObjectRegistry ? g_pObjectRegistry->Resolve(source->GetShooter()) : nullptr;
        const XSceneObject* first = (g_pParty && g_pParty->GetMembers().GetCount() > 0) ? g_pParty->GetMembers()[0] : nullptr;
        if (!shooter || shooter != first)
            return false;
    }
    return XActorObject::TakeDamage(source, hit, amount);
}

void XNonCombatant::PlayCollisionSound(XPlacedObject* other, float force)
{
    if (!XCast<XActorObject>(other))
        ++m_collisionCount;
    XActorObject::PlayCollisionSound(other, force);
}

void XNonCombatant::PreEventUpdate()
{
    m_nearest.Reset();
    XRanges& ranges = GetRanges();
    for (XPlacedObject* object : ranges.GetObjectList()) {
        if (!object || !XCast<XActorObject>(object))
            continue;
        for (int range = 0; range < XRanges::kRangeCount; ++range)
            m_nearest.Track(ranges, range, *object);
    }
}
