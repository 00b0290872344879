/*
 * Runs the mine through its states: search idles and looks for a player on each update, attack
 * marks the mine as triggered and plays the activation, and the end of that sequence leads to
 * death. The end of combat sends a mine that is not dead back to search. The event table ties
 * states and messages to the handlers, with the sequence end listed for any state.
 */
#include "game/enemies/XLandmine.h"

#include "anim/XAnimSequence.h"
#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XTeam.h"
#include "objects/TTraitTable.h"

QDV_EVENT_TABLE(XLandmine, XCombatant,
    QDV_ON_STATE_MESSAGES(STATE_ANY_STATE,
        QDV_ON_MESSAGE(MESSAGE_SEQUENCE_END, &XLandmine::OnSequenceEnd)),
    QDV_ON_STATE(STATE_SEARCH, &XLandmine::OnSearch),
    QDV_ON_STATE(STATE_ATTACK, &XLandmine::OnAttack),
    QDV_ON_STATE(STATE_COMBAT_OVER, &XLandmine::OnCombatOverState),
    QDV_ON_STATE(STATE_DEATH, &XLandmine::OnDeathState))

XLandmine::XLandmine()
{
    SetTraitDefaults();
}

XLandmine::~XLandmine() = default;

const XTraitAttributeLink& XLandmine::ClassTraits()
{
    using C = XLandmine;
    // Built once, on the first call, and chained to the combatant's traits, so the radius adds to
    // the inherited ones.
    static const TTraitTable traits{XCombatant::ClassTraits(),
        TDefaultTraitAttributes{"Landmine.Detonation Radius", &C::m_detonationRadius, 5.0f},
    };
    return traits.Link();
}

void XLandmine::Activate()
{
    XCombatant::Activate();
    SetState(STATE_SEARCH, false);
}

void XLandmine::Reset(bool keepVisibility)
{
    XCombatant::Reset(keepVisibility);
    // Armed again as placed: a mine set off before the reset is not set off now.
    m_triggered = false;
    SetVisible(true);
    SetState(STATE_SEARCH, false);
}

bool XLandmine::IsInView() const
{
    // The activation plays off screen too.
    return GetCurrentState() == STATE_ATTACK || XCombatant::IsInView();
}

void XLandmine::AddFrameState(XFrameHasher& hasher) const
{
    XCombatant::AddFrameState(hasher);
    hasher.AddBool(m_triggered);
}

bool XLandmine::IsPlayerNear() const
{
    // Without a party or a players' team nobody can set the mine off.
    const XTeam* players = g_pParty ? g_pParty->FindTeam(0) : nullptr;
    if (!players)
        return false;
    const float radius = m_detonationRadius;
    // Compares squares, so no root is needed: with the default radius of 5, a player at distance 3
    // gives 9 against 25 and counts, while one at exactly 5 does not.
    for (const XCombatant* member : players->GetMembers())
        if (member && (member->GetPosition() - GetPosition()).LengthSquared() < radius * radius)
            return true;
    return false;
}

bool XLandmine::OnSearch(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        StopAllAnimations();
        PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_IDLE));
    } else if (event.message == MESSAGE_STATE_UPDATE && IsPlayerNear()) {
        // Tested on updates and not on entry, so a player already standing near sets the mine off
        // with the first update after it.
        SetState(STATE_ATTACK, false);
    }
    return false;
}

bool XLandmine::OnAttack(XSceneEvent& event)
{
    if (event.message == MESSAGE_STATE_ENTER) {
        // Set when the activation starts and not when it ends, so that a mine shot during the
        // sequence counts as defused.
        m_triggered = true;
        StopAllAnimations();
        PlayAnimationArgs(XAnimArgs(ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE));
    }
    return false;
}

bool XLandmine::OnSequenceEnd(XSceneEvent& event)
{
    const auto* sequence = static_cast<const XAnimSequence*>(event.argument);
    // The ends of other sequences, such as the idle one, must not kill the mine.
    if (sequence && sequence->GetSequence() == ANIM_SEQ_ACTIVATE)
        SetState(STATE_DEATH, false);
    return true;
}

// A mine that dies with health left, as after its own activation, keeps its destructible timers as
// they are.
bool XLandmine::OnDeathState(XSceneEvent& event)
{
    // Destroyed by damage: the rules may fire at once. The actor's death handling follows.
    if ((event.message == MESSAGE_STATE_ENTER || event.message == MESSAGE_STATE_POPPED_TO) && GetHealth() <= 0.0f)
        ResetDestructibleTimers();
    return false;
}

bool XLandmine::OnCombatOverState(XSceneEvent& event)
{
    if (event.message != MESSAGE_STATE_ENTER && event.message != MESSAGE_STATE_POPPED_TO)
        return false;
    // A dead mine must not start to wait for players again.
    if (!IsDead())
        SetState(STATE_SEARCH, false);
    return true;
}
