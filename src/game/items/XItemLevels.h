#pragma once
// Skills and power-ups with their levels. A skill (power-up) record ends with the names of its
// level items in level order; the inventory resolves them against its level lists as the record
// loads: a found level gets the skill (power-up) as its owner, a name not found leaves an empty
// place. A level's number is its place in its owner's list plus 1.
// - XItemSkillLevel: one learnable level: prerequisites (other skill levels by name), a cost
//   and a lock that new levels start with.
// - XItemPowerupLevel: one timed level of a power-up.
// Game thread only.

#include "core/TArray.h"
#include "core/XString.h"
#include "game/items/XItemPickup.h"
#include "objects/XTraitStruct.h"

class XItemSkill;
class XItemPowerup;

// The level list of a skill or a power-up; the level items belong to the inventory.
class XItemLevelList {
public:
    // An int32 count, then that many names; a count the stream cannot hold fails as a short
    // file does.
    void LoadNames(XFile& stream);
    // Finds each name with 'find' (null: an empty place).
    template <class Find>
    void Resolve(Find&& find)
    {
        m_levels.RemoveAll();
        for (const XString& name : m_names)
            m_levels.Add(find(name.GetText()));
    }
    int GetCount() const { return m_levels.GetCount(); }
    XItem* Get(int index) const { return index >= 0 && index < m_levels.GetCount() ? m_levels[index] : nullptr; }
    // Its place + 1, or 0.
    int Find(const XItem* level) const;
    const TArray<XString>& GetNames() const { return m_names; }

private:
    TArray<XString> m_names;
    TArray<XItem*> m_levels;
};

class XItemSkillLevel : public XItemUpgrade {
    QDV_DECLARE_TYPE(XItemSkillLevel, TypeId::XItemSkillLevel)

public:
    static constexpr int kPrerequisiteCount = 3;

    XItemSkillLevel();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetKind() const override { return KIND_SKILL_LEVEL; }
    // The skill and this level.
    bool GetPickupGrant(XPickupGrant& out) const override;
    // The skill's model; null without a skill.
    const char* GetRtgName() const override;

    XItemSkill* GetSkill() const { return m_skill; }
    void SetSkill(XItemSkill* skill) { m_skill = skill; }
    // Its number in its skill, 0 without one.
    int GetLevelNumber() const;
    uint32_t GetCost() const { return m_cost; }
    const XString& GetPrerequisiteName(int index) const { return m_prerequisiteNames[index]; }
    void SetPrerequisiteName(int index, const char* name)
    {
        if (index >= 0 && index < kPrerequisiteCount)
            m_prerequisiteNames[index].Assign(name);
    }

    // The levels named by "Upgrade.Prerequisites" that 'find' knows, never the level itself.
    template <class Find>
    void ResolvePrerequisites(Find&& find)
    {
        m_prerequisites.RemoveAll();
        for (int i = 0; i < kPrerequisiteCount; ++i) {
            if (m_prerequisiteNames[i].IsEmpty())
                continue;
            XItemSkillLevel* level = find(m_prerequisiteNames[i].GetText());
            if (level && level != this)
                m_prerequisites.Add(level);
        }
    }
    const TArray<XItemSkillLevel*>& GetPrerequisites() const { return m_prerequisites; }

    void Lock() { m_locked = true; }
    void Unlock() { m_locked = false; }
    bool IsLocked() const { return m_locked; }

private:
    XItemSkill* m_skill = nullptr;
    TArray<XItemSkillLevel*> m_prerequisites;
    bool m_locked = true;
    XTraitStringArrayFixed<kPrerequisiteCount> m_prerequisiteNames;
    XTraitUInt m_cost;
};

class XItemPowerupLevel : public XItemUpgrade {
    QDV_DECLARE_TYPE(XItemPowerupLevel, TypeId::XItemPowerupLevel)

public:
    XItemPowerupLevel();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetKind() const override { return KIND_POWERUP_LEVEL; }
    // The power-up, this level and its duration.
    bool GetPickupGrant(XPickupGrant& out) const override;

    XItemPowerup* GetPowerup() const { return m_powerup; }
    void SetPowerup(XItemPowerup* powerup) { m_powerup = powerup; }
    int GetLevelNumber() const;
    float GetDuration() const { return m_duration; }
    const char* GetHudImageFilename() const { return m_hudImage.Get().GetText(); }

private:
    XItemPowerup* m_powerup = nullptr;
    XTraitFloat m_duration;
    XTraitString m_hudImage;
};

class XItemSkill : public XItemRTG {
    QDV_DECLARE_TYPE(XItemSkill, TypeId::XItemSkill)

public:
    XItemSkill();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // The common part, then the level names (which Save does not write).
    void Load(XFile& stream) override;
    int GetKind() const override { return KIND_SKILL; }
    const char* GetTitleKey() const override { return TextOrNull(m_title); }
    const char* GetDescriptionKey() const override { return TextOrNull(m_description); }

    SKILL_TYPE GetSkillType() const { return m_type; }
    const char* GetIcon() const { return m_icon.Get().GetText(); }

    // Resolves the level names with 'find' (a skill level of that name, or null).
    template <class Find>
    void ResolveLevels(Find&& find)
    {
        m_levels.Resolve(find);
        for (int i = 0; i < m_levels.GetCount(); ++i)
            if (auto* level = static_cast<XItemSkillLevel*>(m_levels.Get(i)))
                level->SetSkill(this);
    }
    int GetLevelCount() const { return m_levels.GetCount(); }
    // By 0-based place; null for an empty or missing place.
    XItemSkillLevel* GetLevel(int index) const { return static_cast<XItemSkillLevel*>(m_levels.Get(index)); }
    // Its number (place + 1), 0 when it is not in the list.
    int FindLevel(const XItemSkillLevel* level) const { return m_levels.Find(level); }
    const XItemLevelList& GetLevelList() const { return m_levels; }

private:
    XItemLevelList m_levels;
    XTraitEnum<SKILL_TYPE> m_type;
    XTraitString m_title;
    XTraitString m_description;
    XTraitString m_icon;
};

class XItemPowerup : public XItem {
    QDV_DECLARE_TYPE(XItemPowerup, TypeId::XItemPowerup)

public:
    XItemPowerup();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    void Load(XFile& stream) override;
    int GetKind() const override { return KIND_POWERUP; }
    const char* GetTitleKey() const override { return TextOrNull(m_title); }
    const char* GetDescriptionKey() const override { return TextOrNull(m_description); }

    POWERUP_TYPE GetPowerupType() const { return m_type; }

    template <class Find>
    void ResolveLevels(Find&& find)
    {
        m_levels.Resolve(find);
        for (int i = 0; i < m_levels.GetCount(); ++i)
            if (auto* level = static_cast<XItemPowerupLevel*>(m_levels.Get(i)))
                level->SetPowerup(this);
    }
    int GetLevelCount() const { return m_levels.GetCount(); }
    XItemPowerupLevel* GetLevel(int index) const { return static_cast<XItemPowerupLevel*>(m_levels.Get(index)); }
    int FindLevel(const XItemPowerupLevel* level) const { return m_levels.Find(level); }
    const XItemLevelList& GetLevelList() const { return m_levels; }

private:
    XItemLevelList m_levels;
    XTraitEnum<POWERUP_TYPE> m_type;
    XTraitString m_title;
    XTraitString m_description;
};
