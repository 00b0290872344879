/*
 * Carries out how awards take progress, become earned and are stored. AddProgress in the four
 * kinds updates a count or a mask where there is one and calls Earn when the condition is met;
 * Earn sets both flags, after which TakesProgress turns further progress away. Reset, Save and
 * Load call the base class first and then handle their own field, so a record starts with the two
 * flag bytes and Load must read in the order Save wrote.
 */
#include "game/flow/XAward.h"

#include "core/XGlobalManagers.h"
#include "game/flow/XSteamWorksMgr.h"

#include <algorithm>
#include <bit>
#include <climits>

bool XAward::TakeNewlyEarned()
{
    // Reads and clears in one step, so a second call answers false until the award is earned anew.
    const bool newly = m_bNewlyEarned;
    m_bNewlyEarned = false;
    return newly;
}

void XAward::Reset(bool clear)
{
    if (clear)
        m_bNewlyEarned = false;
}

void XAward::Save(XFileBuffer& buffer) const
{
    buffer.WritePod<uint8_t>(m_bNewlyEarned ? 1 : 0);
}

void XAward::Load(XFileBuffer& buffer)
{
    uint8_t newly = 0;
    buffer.ReadPod(newly);
    // A nonzero byte counts as true; going through a uint8_t keeps odd stored values out of the
    // bool.
    m_bNewlyEarned = newly != 0;
}

void XAchievement::Reset(bool clear)
{
    XAward::Reset(clear);
    if (clear)
        m_bEarned = false;
}

// earned, then newly earned, a byte each
void XAchievement::Save(XFileBuffer& buffer) const
{
    buffer.WritePod<uint8_t>(m_bEarned ? 1 : 0);
    XAward::Save(buffer);
}

void XAchievement::Load(XFileBuffer& buffer)
{
    uint8_t earned = 0;
    buffer.ReadPod(earned);
    XAward::Load(buffer);
    m_bEarned = earned != 0;
}

void XAchievement::Earn()
{
    m_bNewlyEarned = true;
    // Without the Steam manager or its achievements the award is still earned in the game's own
    // record.
    if (g_pSteamWorksMgr && g_pSteamWorksMgr->GetAchievements())
        g_pSteamWorksMgr->GetAchievements()->Unlock(m_pchSteamName);
    m_bEarned = true;
}

void XAwardConditionalAchievement::AddProgress(int value, bool /*flag*/)
{
    if (TakesProgress() && value != 0)
        Earn();
}

void XAwardCountedAchievement::AddProgress(int value, bool /*flag*/)
{
    if (!TakesProgress())
        return;
    // Saturating: a stored count must never wrap into a negative one.
    m_nCount = static_cast<int32_t>(std::clamp<int64_t>(int64_t{m_nCount} + value, INT32_MIN, INT32_MAX));
    // The count may pass the target: 9 plus 3 against a target of 10 gives 12 and earns.
    if (m_nCount >= m_nTarget)
        Earn();
}

void XAwardCountedAchievement::Reset(bool clear)
{
    XAchievement::Reset(clear);
    if (clear)
        m_nCount = 0;
}

void XAwardCountedAchievement::Save(XFileBuffer& buffer) const
{
    XAchievement::Save(buffer);
    buffer.Write32(static_cast<uint32_t>(m_nCount));
}

void XAwardCountedAchievement::Load(XFileBuffer& buffer)
{
    // The count is not compared with the target here, so loading does not earn the award.
    XAchievement::Load(buffer);
    // Read back the way Save wrote it, swapped under the buffer's flag.
    m_nCount = static_cast<int32_t>(buffer.Read32());
}

void XAwardPartsAchievement::Reset(bool clear)
{
    XAchievement::Reset(clear);
    if (clear)
        m_nMask = 0;
}

bool XAwardPartsAchievement::IsPartEarned(int part) const
{
    // The test against 32 keeps the shift within the mask even if m_nParts is larger.
    return part >= 0 && part < m_nParts && part < 32 && (m_nMask & (1u << part)) != 0;
}

void XAwardPartsAchievement::Save(XFileBuffer& buffer) const
{
    XAchievement::Save(buffer);
    buffer.Write32(m_nMask);
}

void XAwardPartsAchievement::Load(XFileBuffer& buffer)
{
    XAchievement::Load(buffer);
    m_nMask = buffer.Read32();
}

bool XAwardPartsAchievement::MarkPart(int part)
{
    // Checked against the mask's width, not m_nParts: with 5 parts, part 7 is stored but
    // CountEarnedParts leaves it out. A part already marked still answers true.
    if (part < 0 || part > 31)
        return false;
    m_nMask |= 1u << part;
    return true;
}

int XAwardPartsAchievement::CountEarnedParts() const
{
    // With 5 parts the mask is (1 << 5) - 1 = 31, the bits 0 to 4. 32 parts need their own case,
    // as shifting a 32-bit value by 32 is undefined.
    const uint32_t parts = m_nParts >= 32 ? 0xffffffffu : (1u << m_nParts) - 1;
    return std::popcount(m_nMask & parts);
}

void XAwardMultiConditionalAchievement::AddProgress(int value, bool /*flag*/)
{
    // TakesProgress comes first, so an earned award's mask is left alone. With parts 0 and 2 of 3
    // marked, reporting part 1 brings the count to 3 and earns.
    if (TakesProgress() && MarkPart(value) && CountEarnedParts() == GetTarget())
        Earn();
}

void XAwardPartialConditionalAchievement::AddProgress(int value, bool /*flag*/)
{
    // One call adds at most one part, so a count climbing from below meets the needed number
    // exactly: with 2 needed of 5, the second different part earns, whichever it is.
    if (TakesProgress() && MarkPart(value) && CountEarnedParts() == GetPartsNeeded())
        Earn();
}
