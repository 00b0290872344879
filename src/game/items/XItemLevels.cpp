/*
 * Connects skills and power-ups with their level items in two steps. Load reads the ordinary item
 * data and then a list of level names; ResolveLevels later turns those names into item pointers
 * and sets each found level's owner. From then on a level works out its number by asking its owner
 * to search the list for it. When a level is collected, its grant combines the pickup values with
 * the owner's type and that number.
 */
#include "game/items/XItemLevels.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "objects/TArrayTraitAttributes.h"
#include "objects/TDefaultTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XEnumTraitAttribute.h"

// ---- the level list ---------------------------------------------------------------------------

void XItemLevelList::LoadNames(XFile& stream)
{
    int32_t count = 0;
    // With 10 bytes left in the stream, a count of 5 passes the check below and 6 is refused.
    stream.ReadPod(count);
    // Every name takes at least its 2-byte length: a count the rest cannot hold is refused
    // before anything is allocated for it.
    if (count < 0 || count > stream.Remaining() / 2)
        ThrowFileError(stream.GetFileName());
    // Cleared only after the count has passed, so a refused count leaves the old list as it was.
    // The pointers go too, since they belong to the old names; until Resolve runs again the list
    // has no levels and Find returns 0.
    m_names.RemoveAll();
    m_levels.RemoveAll();
    m_names.Reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        XString name;
        stream.ReadString(name);
        m_names.Add(name);
    }
}

int XItemLevelList::Find(const XItem* level) const
{
    // Empty places are stored as null, so without this check a null level would match the first of
    // them and get a number.
    if (!level)
        return 0;
    // Empty places still count: in a list of A, empty, B, level B is number 3. A level listed
    // twice gets the number of its first place.
    for (int i = 0; i < m_levels.GetCount(); ++i)
        if (m_levels[i] == level)
            return i + 1;
    return 0;
}

// ---- skill levels -----------------------------------------------------------------------------

XItemSkillLevel::XItemSkillLevel()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemSkillLevel::ClassTraits()
{
    using C = XItemSkillLevel;
    static const TTraitTable traits{XItemUpgrade::ClassTraits(),
        TArrayTraitAttributes{"Upgrade.Prerequisites", &C::m_prerequisiteNames, nullptr},
        TDefaultTraitAttributes{"Upgrade.Cost", &C::m_cost, 1u},
    };
    return traits.Link();
}

const char* XItemSkillLevel::GetRtgName() const
{
    // The model comes from the owner, so a level that has not been resolved yet shows none.
    return m_skill ? m_skill->GetRtgName() : nullptr;
}

int XItemSkillLevel::GetLevelNumber() const
{
    return m_skill ? m_skill->FindLevel(this) : 0;
}

bool XItemSkillLevel::GetPickupGrant(XPickupGrant& out) const
{
    // Has to come first: the base call resets the whole grant and would wipe the kind and level
    // set below.
    XItemPickupGame::GetPickupGrant(out);
    // Without its skill the level names no kind: nothing to apply.
    out.kind = m_skill ? static_cast<int>(m_skill->GetSkillType()) : -1;
    // This is 0 without a skill, and also when the skill's current list does not hold this level.
    out.level = GetLevelNumber();
    // True even without a skill, so the receiver has to look at the kind to see that nothing
    // applies.
    return true;
}

// ---- power-up levels --------------------------------------------------------------------------

XItemPowerupLevel::XItemPowerupLevel()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemPowerupLevel::ClassTraits()
{
    using C = XItemPowerupLevel;
    static const TTraitTable traits{XItemUpgrade::ClassTraits(),
        TDefaultTraitAttributes{"Powerup.Duration", &C::m_duration, 10.0f},
        TDefaultTraitAttributes{"Powerup.HUD Image Filename", &C::m_hudImage, nullptr},
    };
    return traits.Link();
}

int XItemPowerupLevel::GetLevelNumber() const
{
    // The owner pointer and the list can disagree: reloading the power-up's names empties its list
    // while this pointer stays set, and the number is then 0.
    return m_powerup ? m_powerup->FindLevel(this) : 0;
}

bool XItemPowerupLevel::GetPickupGrant(XPickupGrant& out) const
{
    XItemPickupGame::GetPickupGrant(out);
    // As with skill levels, -1 marks a level whose owner has not been set.
    out.kind = m_powerup ? static_cast<int>(m_powerup->GetPowerupType()) : -1;
    out.level = GetLevelNumber();
    out.duration = m_duration;
    return true;
}

// ---- skills -----------------------------------------------------------------------------------

XItemSkill::XItemSkill()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemSkill::ClassTraits()
{
    using C = XItemSkill;
    static const TTraitTable traits{XItemRTG::ClassTraits(),
        XEnumTraitAttribute{"Skill.Type", &C::m_type, SKILL_TYPE(0)},
        TDefaultTraitAttributes{"Skill.Text.Title", &C::m_title, nullptr},
        TDefaultTraitAttributes{"Skill.Text.Description", &C::m_description, nullptr},
        TDefaultTraitAttributes{"Skill.Icon", &C::m_icon, nullptr},
    };
    return traits.Link();
}

void XItemSkill::Load(XFile& stream)
{
    XItemRTG::Load(stream);
    // The names follow the common part in the stream, so the order of these two reads is fixed.
    // They are only text at this point; ResolveLevels has to run before any level can be reached.
    m_levels.LoadNames(stream);
}

// ---- power-ups --------------------------------------------------------------------------------

XItemPowerup::XItemPowerup()
{
    SetTraitDefaults();
}

const XTraitAttributeLink& XItemPowerup::ClassTraits()
{
    using C = XItemPowerup;
    static const TTraitTable traits{XItem::ClassTraits(),
        XEnumTraitAttribute{"Powerup.Type", &C::m_type, POWERUP_TYPE(0)},
        TDefaultTraitAttributes{"Powerup.Text.Title", &C::m_title, nullptr},
        TDefaultTraitAttributes{"Powerup.Text.Description", &C::m_description, nullptr},
    };
    return traits.Link();
}

void XItemPowerup::Load(XFile& stream)
{
    XItem::Load(stream);
    // Uses the same name list format as a skill, after the plain XItem part.
    m_levels.LoadNames(stream);
}
