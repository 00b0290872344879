/*
 * Describes two item types, a gun barrel and a deployable hologram, to the trait system through
 * one static table per class. Each table pairs a trait name with a member and its default and is
 * chained to the XItem table. The constructors apply those defaults, and the getters then read the
 * members directly. The code of its own is the bounds check around the ammunition names.
 */
#include "game/items/XItemBarrel.h"

#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

XItemBarrel::XItemBarrel()
{
    // Each class repeats this call in its own constructor, because while the XItem part is being
    // constructed a virtual GetTraitAttributes still resolves to the base and not to this table.
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemBarrel::ClassTraits()
{
    using C = XItemBarrel;
    // Built on the first call and then shared by all barrels; naming the XItem table here makes
    // sure that one exists first.
    static const TTraitTable traits{XItem::ClassTraits(),
        XEnumTraitAttribute{"Barrel.Skill Type", &C::m_skillType, SKILL_TYPE(0)},
        TArrayTraitAttributes{"Barrel.Ammunition Levels", &C::m_ammoLevels, nullptr},
        XboolTraitAttribute{"Barrel.Primary", &C::m_primary, true},
        XboolTraitAttribute{"Barrel.Allow Gun Recoil", &C::m_allowRecoil, true},
        XboolTraitAttribute{"Barrel.Uses Aim Assist", &C::m_aimAssist, true},
        XboolTraitAttribute{"Barrel.Requires Open Mouth", &C::m_openMouth, false},
        TDefaultTraitAttributes{"Barrel.Num Weapon Tips", &C::m_weaponTips, 1u},
        TDefaultTraitAttributes{"Barrel.Fidget Chance", &C::m_fidgetChance, 0.0f},
        TDefaultTraitAttributes{"Barrel.Fidget Min Wait", &C::m_fidgetMinWait, 0.0f},
    };
    return traits.Link();
}

const char* XItemBarrel::GetAmmoName(int level) const
{
    if (level < 0 || level >= kAmmoLevelCount)
        return nullptr;
    return m_ammoLevels[level].GetText();
}

void XItemBarrel::SetAmmoName(int level, const char* name)
{
    // A level out of range is dropped without a sign to the caller, and GetAmmoName then answers
    // null for that same level.
    if (level >= 0 && level < kAmmoLevelCount)
        m_ammoLevels[level].Assign(name);
}

XItemHardHologram::XItemHardHologram()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemHardHologram::ClassTraits()
{
    using C = XItemHardHologram;
    static const TTraitTable traits{XItem::ClassTraits(),
        TDefaultTraitAttributes{"Hologram.Template", &C::m_template, nullptr},
        TDefaultTraitAttributes{"Hologram.Damage Points", &C::m_damagePoints, 45u},
        TDefaultTraitAttributes{"Hologram.Max Count", &C::m_maxCount, 1u},
        TDefaultTraitAttributes{"Hologram.Stage", &C::m_stage, 0u},
        TDefaultTraitAttributes{"Hologram.Lifespan", &C::m_lifespan, 30.0f},
        TDefaultTraitAttributes{"Hologram.Maximum Height", &C::m_maximumHeight, 20.0f},
        XEnumTraitAttribute{"Hologram.Visibility", &C::m_visibility, HOLOGRAM_VISIBILITY(0)},
    };
    return traits.Link();
}
