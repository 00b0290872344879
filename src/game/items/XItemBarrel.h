#pragma once
// XItemBarrel, one barrel of the player's gun: the skill it serves, the ammunition of each of
// its five levels by name and how it fires. XItemHardHologram, one hologram the player can
// deploy: its template, damage, count, lifetime and visibility. Game thread only.

#include "game/items/XItem.h"
#include "objects/XTraitEnums.h"
#include "objects/XTraitStruct.h"

class XItemBarrel : public XItem {
    QDV_DECLARE_TYPE(XItemBarrel, TypeId::XItemBarrel)

public:
    static constexpr int kAmmoLevelCount = 5;

    XItemBarrel();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetKind() const override { return KIND_BARREL; }

    SKILL_TYPE GetSkillType() const { return m_skillType; }
    // The ammunition name of level 0 to 4; null for any other level.
    const char* GetAmmoName(int level) const;
    // Nothing for a level outside 0 to 4.
    void SetAmmoName(int level, const char* name);
    bool IsPrimary() const { return m_primary; }
    bool AllowsGunRecoil() const { return m_allowRecoil; }
    bool UsesAimAssist() const { return m_aimAssist; }
    bool RequiresOpenMouth() const { return m_openMouth; }
    uint32_t GetWeaponTipCount() const { return m_weaponTips; }
    float GetFidgetChance() const { return m_fidgetChance; }
    float GetFidgetMinWait() const { return m_fidgetMinWait; }

private:
    XTraitEnum<SKILL_TYPE> m_skillType;
    XTraitStringArrayFixed<kAmmoLevelCount> m_ammoLevels;
    XTraitbool m_primary;
    XTraitbool m_allowRecoil;
    XTraitbool m_aimAssist;
    XTraitbool m_openMouth;
    XTraitUInt m_weaponTips;
    XTraitFloat m_fidgetChance;
    XTraitFloat m_fidgetMinWait;
};

class XItemHardHologram : public XItem {
    QDV_DECLARE_TYPE(XItemHardHologram, TypeId::XItemHardHologram)

public:
    XItemHardHologram();

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    int GetKind() const override { return KIND_HARD_HOLOGRAM; }

    const char* GetTemplateName() const { return m_template.Get().GetText(); }
    uint32_t GetDamagePoints() const { return m_damagePoints; }
    uint32_t GetMaxCount() const { return m_maxCount; }
    uint32_t GetStage() const { return m_stage; }
    float GetLifespan() const { return m_lifespan; }
    float GetMaximumHeight() const { return m_maximumHeight; }
    HOLOGRAM_VISIBILITY GetVisibility() const { return m_visibility; }

private:
    XTraitString m_template;
    XTraitUInt m_damagePoints;
    XTraitUInt m_maxCount;
    XTraitUInt m_stage;
    XTraitFloat m_lifespan;
    XTraitFloat m_maximumHeight;
    XTraitEnum<HOLOGRAM_VISIBILITY> m_visibility;
};
