/*
 * Builds one player's awards from a fixed table and moves their progress to and from a byte
 * buffer. CreateAwards turns each table row into an award object of the class its kind calls for,
 * and the manager owns these until its destructor deletes them. An award's id is its row's place
 * in the table and, after one CreateAwards, its place in the list too, which Load depends on.
 * CreateAwards must therefore run before Load, which refuses a record that counts more awards than
 * were made.
 */
#include "game/flow/XAwardMgr.h"

namespace {

// The kind picks the class in MakeAward and so decides which numbers of the row are read:
// CONDITIONAL reads neither, PARTIAL_CONDITIONAL reads both.
enum AwardKind { CONDITIONAL, COUNTED, MULTI_CONDITIONAL, PARTIAL_CONDITIONAL };

struct AwardRow {
    AwardKind kind;
    int target;  // the count needed, or the number of parts
    int needed;  // the parts that earn a partial award
    const char* steamName;
};

// The game's awards: one row each, in id order, instead of a class each.
const AwardRow kAwards[AWARD_COUNT] = {
    {CONDITIONAL, 0, 0, "AWARD_ACHV_HOLOGRAM_RIDER"},
    {COUNTED, 10, 0, "AWARD_ACHV_SHARP_SHOOTER"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_JUMP_KILL"},
    {COUNTED, 1000, 0, "AWARD_ACHV_SCAB_DESTROYER"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_DOUBLE_KILL"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_QUICK_KILL"},
    {MULTI_CONDITIONAL, 23, 0, "AWARD_ACHV_EPIC_CHAMPION"},
    {PARTIAL_CONDITIONAL, 23, 15, "AWARD_ACHV_GREEN_THUMB"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_INVINCIBLE"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_AERIAL_ARTISTRY"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_CIRQUE_DU_VODU"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_ESSENCE_HUNTER"},
    {COUNTED, 5000, 0, "AWARD_ACHV_SCAB_COLLECTOR"},
    {COUNTED, 50, 0, "AWARD_ACHV_BOMB_BLASTER"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_HOLOGRAM_MODDER"},
    {COUNTED, 50, 0, "AWARD_ACHV_TURRET_FOE"},
    {COUNTED, 10, 0, "AWARD_ACHV_DEFUSER"},
    {COUNTED, 10, 0, "AWARD_ACHV_LUCK_OF_THE_VODU"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_TERRAFORM1"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_TERRAFORM2"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_TERRAFORM3"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_TERRAFORM_MASTER"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_VODU_IN_CHAINS"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_BRAINIAC"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_LIBERATOR"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_CONTAGION"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_DEATH_BY_FIRE"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_SCABS_BEHIND"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_GOAL_ORIENTED"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_MORE_PERFECT"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_GRAVITY_DEFYING"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_COMPLETIONIST"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_BRAIN_SURGERY"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_AIRBORNE_KILLER"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_AERIAL_DOMINATOR"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_WASTE_NOT"},
    {PARTIAL_CONDITIONAL, 23, 5, "AWARD_ACHV_HEAD_HUNTER"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_DEEP_PURPLE"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_SWEET_CHILD_BRAIN"},
    {COUNTED, 1000, 0, "AWARD_ACHV_SKY_IS_THE_LIMIT"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_MEGA_SPEED_KILL"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_GOAL_OBSESSED"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_NO_TIME_TO_HEAL"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_TIME_ESSENCE"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_INSANE_BRAIN"},
    {CONDITIONAL, 0, 0, "AWARD_ACHV_BRAIN_FREEZE"},
};

XAward* MakeAward(int id)
{
    // The id is not checked here: it must lie from 0 to AWARD_COUNT - 1, as the loop in
    // CreateAwards ensures.
    const AwardRow& row = kAwards[id];
    switch (row.kind) {
    case COUNTED:
        return new XAwardCountedAchievement(id, row.steamName, row.target);
    case MULTI_CONDITIONAL:
        return new XAwardMultiConditionalAchievement(id, row.steamName, row.target);
    case PARTIAL_CONDITIONAL:
        return new XAwardPartialConditionalAchievement(id, row.steamName, row.target, row.needed);
    // CONDITIONAL rows come here. So would a row missing from the end of the table, since it would
    // be zero-filled: kind 0 and a null name.
    default:
        return new XAwardConditionalAchievement(id, row.steamName);
    }
}

} // namespace

XAwardMgr::~XAwardMgr()
{
    for (XAward* award : m_Awards)
        delete award;
}

// Call it once per manager: it adds to the list without emptying it, so a second call would put id
// 0 at place 46 as well.
void XAwardMgr::CreateAwards(XPlayerUser* owner)
{
    m_pOwner = owner;
    for (int id = 0; id < AWARD_COUNT; ++id) {
        XAward* award = MakeAward(id);
        award->SetOwner(owner);
        m_Awards.Add(award);
    }
}

XAward* XAwardMgr::FindAward(int id) const
{
    for (XAward* award : m_Awards)
        if (award->GetId() == id)
            return award;
    return nullptr;
}

void XAwardMgr::Save(XFileBuffer& buffer) const
{
    // The count is written as it stands, never swapped: Load reads it raw to tell the record's
    // form, whatever the buffer's swap flag.
    buffer.WritePod(static_cast<uint32_t>(m_Awards.GetCount()));
    // An award left out writes no bytes but is still in the count, so Load has to skip the same
    // awards to stay in step.
    for (const XAward* award : m_Awards)
        if (!award->IsLeftOutOfRecord())
            award->Save(buffer);
}

bool XAwardMgr::Load(XFileBuffer& buffer)
{
    if (buffer.Remaining() < 4)
        return false;
    uint32_t count = 0;
    buffer.ReadPod(count);
    if ((count != AWARD_COUNT && count != kOlderAwardCount) || count > static_cast<uint32_t>(m_Awards.GetCount()))
        return false;
    // A record too short for its count changes nothing, rather than half the awards.
    size_t needed = 0;
    // The size is summed with the same skip as the reading below. A count of 25 sums awards 0 to
    // 24 only, and awards 25 to 45 then keep what they held.
    for (uint32_t i = 0; i < count; ++i)
        if (!m_Awards[static_cast<int>(i)]->IsLeftOutOfRecord())
            needed += m_Awards[static_cast<int>(i)]->GetRecordSize();
    if (buffer.Remaining() < static_cast<int64_t>(needed))
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!m_Awards[static_cast<int>(i)]->IsLeftOutOfRecord())
            m_Awards[static_cast<int>(i)]->Load(buffer);
    return true;
}
