/*
 * Keeps the best times in one flat array and moves them to and from a stored record. GetBestTime
 * and StoreBestTime both go through IndexOf, which turns an area and a play mode into an array
 * index or refuses them. Write puts out three leading values and then the array in index order,
 * and Read expects the same layout, checking it in full before it replaces the times held.
 */
#include "game/flow/XAttackModeDataMgr.h"

#include "core/XFileBuffer.h"

#include <cmath>

namespace {

// Below this a stored time counts as none.
constexpr float kNoTime = 1e-4f;

} // namespace

int XAttackModeDataMgr::IndexOf(int area, int playMode)
{
    if (area < 0 || area >= kAreaCount || playMode < 1 || playMode > kModeCount)
        return -1;
    // Areas count from 0 and modes from 1: area 2, mode 3 gives 2 * 3 + 3 - 1 = 8, and the last,
    // area 47, mode 3, gives 143.
    return area * kModeCount + playMode - 1;
}

void XAttackModeDataMgr::Clear()
{
    for (float& time : m_BestTimes)
        time = 0.0f;
}

void XAttackModeDataMgr::Write(XFileBuffer& buffer) const
{
    buffer.Write32(kVersion);
    buffer.Write32(kAreaCount);
    buffer.Write32(kModeCount);
    for (float time : m_BestTimes)
        buffer.Write4Bytes(time);
}

bool XAttackModeDataMgr::Read(XFileBuffer& buffer, const char** why)
{
    // Times are gathered here, so that a record refused halfway leaves m_BestTimes alone.
    float times[kAreaCount * kModeCount];
    const char* reason = nullptr;
    try {
        const uint32_t version = buffer.Read32();
        const uint32_t areas = buffer.Read32();
        const uint32_t modes = buffer.Read32();
        if (version != kVersion || areas != kAreaCount || modes != kModeCount) {
            reason = "wrong version or count";
        } else {
            for (float& time : times) {
                buffer.Read4Bytes(time);
                // The finite test is needed as well, since a NaN is not less than zero. The loop
                // reads on after a bad time and keeps the reason.
                if (!reason && (!std::isfinite(time) || time < 0.0f))
                    reason = "time out of range";
            }
        }
    } catch (QDV_EXCEPTION_TYPE) {
        reason = "record too short";
    }
    if (reason) {
        // 'why' is written only on failure, and may be null.
        if (why)
            *why = reason;
        return false;
    }
    for (int i = 0; i < kAreaCount * kModeCount; ++i)
        m_BestTimes[i] = times[i];
    return true;
}

float XAttackModeDataMgr::GetBestTime(int area, int playMode) const
{
    const int index = IndexOf(area, playMode);
    return index < 0 ? 0.0f : m_BestTimes[index];
}

bool XAttackModeDataMgr::StoreBestTime(int area, int playMode, float seconds)
{
    const int index = IndexOf(area, playMode);
    if (index < 0 || !std::isfinite(seconds) || seconds < 0.0f)
        return false;
    const float best = m_BestTimes[index];
    // With a best of 62.5, a time of 62.5 is refused and 61.0 is kept. A stored 0 is below
    // kNoTime, so the first time gets past this test.
    if (std::fabs(best) >= kNoTime && seconds >= best)
        return false;
    m_BestTimes[index] = seconds;
    return true;
}
