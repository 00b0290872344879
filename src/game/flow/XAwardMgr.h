#pragma once
// XAwardMgr, the 46 awards of one player's profile, in the game's order (their ids are their
// places, 0 to 45). Stored in the "Achievements" user-data slot as the count, then each award's
// earned and newly-earned bytes and, for the counted and part kinds, their count or part
// mask; an older record carries the first 25 awards the same way. Game thread only.

#include "core/TArray.h"
#include "core/XFileBuffer.h"
#include "game/flow/XAward.h"

enum XAwardId {
    AWARD_ACHV_HOLOGRAM_RIDER, AWARD_ACHV_SHARP_SHOOTER, AWARD_ACHV_JUMP_KILL, AWARD_ACHV_SCAB_DESTROYER,
    AWARD_ACHV_DOUBLE_KILL, AWARD_ACHV_QUICK_KILL, AWARD_ACHV_EPIC_CHAMPION, AWARD_ACHV_GREEN_THUMB,
    AWARD_ACHV_INVINCIBLE, AWARD_ACHV_AERIAL_ARTISTRY, AWARD_ACHV_CIRQUE_DU_VODU, AWARD_ACHV_ESSENCE_HUNTER,
    AWARD_ACHV_SCAB_COLLECTOR, AWARD_ACHV_BOMB_BLASTER, AWARD_ACHV_HOLOGRAM_MODDER, AWARD_ACHV_TURRET_FOE,
    AWARD_ACHV_DEFUSER, AWARD_ACHV_LUCK_OF_THE_VODU, AWARD_ACHV_TERRAFORM1, AWARD_ACHV_TERRAFORM2,
    AWARD_ACHV_TERRAFORM3, AWARD_ACHV_TERRAFORM_MASTER, AWARD_ACHV_VODU_IN_CHAINS, AWARD_ACHV_BRAINIAC,
    AWARD_ACHV_LIBERATOR, AWARD_ACHV_CONTAGION, AWARD_ACHV_DEATH_BY_FIRE, AWARD_ACHV_SCABS_BEHIND,
    AWARD_ACHV_GOAL_ORIENTED, AWARD_ACHV_MORE_PERFECT, AWARD_ACHV_GRAVITY_DEFYING, AWARD_ACHV_COMPLETIONIST,
    AWARD_ACHV_BRAIN_SURGERY, AWARD_ACHV_AIRBORNE_KILLER, AWARD_ACHV_AERIAL_DOMINATOR, AWARD_ACHV_WASTE_NOT,
    AWARD_ACHV_HEAD_HUNTER, AWARD_ACHV_DEEP_PURPLE, AWARD_ACHV_SWEET_CHILD_BRAIN, AWARD_ACHV_SKY_IS_THE_LIMIT,
    AWARD_ACHV_MEGA_SPEED_KILL, AWARD_ACHV_GOAL_OBSESSED, AWARD_ACHV_NO_TIME_TO_HEAL, AWARD_ACHV_TIME_ESSENCE,
    AWARD_ACHV_INSANE_BRAIN, AWARD_ACHV_BRAIN_FREEZE,
    AWARD_COUNT
};

class XAwardMgr {
public:
    static constexpr int kOlderAwardCount = 25;

    XAwardMgr() = default;
    ~XAwardMgr();
    XAwardMgr(const XAwardMgr&) = delete;
    XAwardMgr& operator=(const XAwardMgr&) = delete;

    // Makes every award of the game, in order, for 'owner'.
    void CreateAwards(XPlayerUser* owner);
    XAward* FindAward(int id) const;
    int GetAwardCount() const { return m_Awards.GetCount(); }
    XAward* GetAward(int index) const { return index >= 0 && index < m_Awards.GetCount() ? m_Awards[index] : nullptr; }

    void Save(XFileBuffer& buffer) const;
    // Reads a record of 46 awards, or the older one of 25; a record of another count, or too
    // short for its count, leaves every award as it was (false).
    bool Load(XFileBuffer& buffer);

private:
    TArray<XAward*> m_Awards;
    XPlayerUser* m_pOwner = nullptr;
};
