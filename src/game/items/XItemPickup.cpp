/*
 * Keeps the player's held count of a pickup, fills in what collecting one gives, and computes
 * upgraded values. Collecting goes through OnCollected into AddToInventory, which limits the count
 * and then tells the collector's script. The grant is built in layers: the game pickup resets it
 * and sets type and amount, and derived classes add their part afterwards. Upgrades share one
 * calculation of the added part, which the float and integer versions of ApplyTo combine with the
 * value in their own way.
 */
#include "game/items/XItemPickup.h"

#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"
#include "objects/XObjectScript.h"
#include "objects/XSceneObject.h"
#include "scene/XScene.h"

#include <climits>
#include <cmath>

XItemPickup::XItemPickup()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemPickup::ClassTraits()
{
    using C = XItemPickup;
    static const TTraitTable traits{XItemRTG::ClassTraits(),
        TDefaultTraitAttributes{"Pickup.Count.Max", &C::m_maxCount, 1},
        TDefaultTraitAttributes{"Pickup.Lifespan", &C::m_lifespan, 0.0f},
        TDefaultTraitAttributes{"Pickup.Fade Out Time", &C::m_fadeOutTime, 0.0f},
        TDefaultTraitAttributes{"Pickup.Trigger Radius", &C::m_triggerRadius, 1.0f},
        TDefaultTraitAttributes{"Pickup.Sound Cue", &C::m_soundCue, nullptr},
        TDefaultTraitAttributes{"Pickup.Idle Sound Cue", &C::m_idleSoundCue, nullptr},
        TDefaultTraitAttributes{"Pickup.Particle Effect", &C::m_particleEffect, nullptr},
        TDefaultTraitAttributes{"Pickup.Hud Event Argument", &C::m_hudEventArgument, -1},
        XboolTraitAttribute{"Pickup.Dynamic Physics", &C::m_dynamicPhysics, false},
        TDefaultTraitAttributes{"Pickup.Initial Velocity", &C::m_initialVelocity, 20.0f},
        TDefaultTraitAttributes{"Pickup.Restitution Factor", &C::m_restitution, 0.5f},
        TDefaultTraitAttributes{"Pickup.Dynamic Friction Factor", &C::m_dynamicFriction, 1.0f},
        TDefaultTraitAttributes{"Pickup.Static Friction Factor", &C::m_staticFriction, 1.5f},
    };
    return traits.Link();
}

// A negative n takes away. With a count of 3 and a maximum of 5, adding 4 ends at 5 and adding -10
// ends at 0.
void XItemPickup::AddToInventory(int n, XSceneObject* owner)
{
    if (n == 0)
        return;
    // An unlimited item skips the arithmetic but still reaches the notification below, so the
    // script hears of it although the count stays -1.
    if (m_count != -1) {
        // In 64 bits, so that a large n cannot wrap before the limits apply.
        long long count = static_cast<long long>(m_count) + n;
        if (count > m_maxCount)
            count = m_maxCount;
        // Checked after the maximum, so even a negative maximum ends at 0 and can never produce
        // -1, which would make the item unlimited.
        if (count < 0)
            count = 0;
        m_count = static_cast<int>(count);
    }
    // Without a current area the count still changes, but silently.
    const XScene* scene = XScene::Current();
    if (scene && scene->GetCurrentArea())
        NotifyOwner(owner);
}

void XItemPickup::RemoveFromInventory(int n, XSceneObject* owner)
{
    if (n == 0)
        return;
    if (m_count != -1) {
        // Widened for the same reason as in AddToInventory: subtracting INT_MIN from 0 gives
        // 2147483648, which an int cannot hold.
        long long count = static_cast<long long>(m_count) - n;
        if (count < 0)
            count = 0;
        if (count > INT_MAX)
            count = INT_MAX;
        m_count = static_cast<int>(count);
    }
    // Unlike adding, removing notifies whether or not the scene has a current area.
    NotifyOwner(owner);
}

void XItemPickup::OnCollected(XSceneObject& collector) const
{
    // The placed item sees its definition read-only; the definition itself is the inventory's
    // and never const, so its count may change here.
    const_cast<XItemPickup*>(this)->AddToInventory(1, &collector);
}

void XItemPickup::NotifyOwner(XSceneObject* owner) const
{
    XObjectScript* script = owner ? owner->GetScript() : nullptr;
    // The handler gets only the item's name. The callers store the new count before this, so a
    // script that looks the count up finds the changed one.
    if (script && script->IsOpen())
        script->CallHandlerWithString(kInventoryHandler, GetName());
}

XItemPickupGame::XItemPickupGame()
{
    SetTraitDefaults();
}

bool XItemPickupGame::GetPickupGrant(XPickupGrant& out) const
{
    // Starts from a fresh grant so that nothing from an earlier use of the same object remains;
    // fields not set here keep their defaults for derived classes to fill.
    out = XPickupGrant();
    out.type = static_cast<int>(GetPickupType());
    // A float holds whole numbers exactly only up to 16777216, so larger amounts may be rounded.
    out.amount = static_cast<float>(GetAmount());
    return true;
}

const XTraitAttributeLink& XItemPickupGame::ClassTraits()
{
    using C = XItemPickupGame;
    static const TTraitTable traits{XItemPickup::ClassTraits(),
        XEnumTraitAttribute{"Pickup.Type", &C::m_type, PICKUP_TYPE(0)},
        TDefaultTraitAttributes{"Pickup.Amount", &C::m_amount, 0},
        TDefaultTraitAttributes{"Pickup.Experience Points", &C::m_experiencePoints, 0.0f},
        TDefaultTraitAttributes{"Pickup.Score Points", &C::m_scorePoints, 0},
        XEnumTraitAttribute{"Pickup.Score Category", &C::m_scoreCategory, SCORE_CATEGORY(0)},
        XboolTraitAttribute{"Pickup.Essence Attack Mode Only", &C::m_essenceAttackOnly, false},
    };
    return traits.Link();
}

XItemUpgrade::XItemUpgrade()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemUpgrade::ClassTraits()
{
    using C = XItemUpgrade;
    static const TTraitTable traits{XItemPickupGame::ClassTraits(),
        XEnumTraitAttribute{"Upgrade.Method", &C::m_method, UPGRADE_METHOD(0)},
        TDefaultTraitAttributes{"Upgrade.Amount", &C::m_upgradeAmount, 0.0f},
        TDefaultTraitAttributes{"Upgrade.Text.Title", &C::m_title, nullptr},
        TDefaultTraitAttributes{"Upgrade.Text.Description", &C::m_description, nullptr},
    };
    return traits.Link();
}

float XItemUpgrade::AddedPart(float value) const
{
    // Any other method adds the amount as it stands. An amount of 25 adds 50 to a value of 200 as
    // a percentage, and 25 otherwise.
    if (m_method.Get() == UPGRADE_METHOD_ADD_PERCENTAGE)
        return m_upgradeAmount / 100.0f * value;
    return m_upgradeAmount;
}

float XItemUpgrade::ApplyTo(float value) const
{
    return value + AddedPart(value);
}

int XItemUpgrade::ApplyTo(int value) const
{
    // The cut applies to the added part and not to the sum: 25 percent of 10 is 2.5, which adds 2
    // and gives 12, while -25 percent gives 8.
    const float added = std::trunc(AddedPart(static_cast<float>(value)));
    // A part beyond the int range (or not a number) adds nothing rather than overflowing.
    if (!(added > static_cast<float>(INT_MIN) && added < static_cast<float>(INT_MAX)))
        return value;
    // The conversion is within range here: INT_MAX as a float rounds up to 2147483648, and the
    // strict comparison above keeps the part below that. The sum can still leave the int range,
    // hence 64 bits.
    const long long sum = static_cast<long long>(value) + static_cast<long long>(added);
    // Saturates instead of wrapping: 2147483000 plus 1000 gives 2147483647.
    if (sum > INT_MAX)
        return INT_MAX;
    if (sum < INT_MIN)
        return INT_MIN;
    return static_cast<int>(sum);
}
