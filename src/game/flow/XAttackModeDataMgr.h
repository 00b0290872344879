#pragma once
// XAttackModeDataMgr, a profile's best times in the three attack modes, per area, in seconds
// (0 means none). Stored in the "Attack Modes" user-data slot as int32 1 (version), 48 (areas)
// and 3 (modes), then the 144 floats area by area, modes 1 to 3. A record that does not read
// whole, has other leading values or holds a time that is negative or not finite is refused and
// changes nothing. Game thread only.

#include "game/actors/XProgressOwner.h"

class XFileBuffer;

class XAttackModeDataMgr {
public:
    static constexpr int kVersion = 1;
    static constexpr int kAreaCount = XProgressOwner::kAreaCount;
    static constexpr int kModeCount = 3;   // play modes 1 to 3
    static constexpr size_t kStoredSize = 3 * 4 + kAreaCount * kModeCount * 4;

    XAttackModeDataMgr() { Clear(); }

    void SetOwner(XProgressOwner* owner) { m_pOwner = owner; }
    XProgressOwner* GetOwner() const { return m_pOwner; }

    void Write(XFileBuffer& buffer) const;
    bool Read(XFileBuffer& buffer, const char** why = nullptr);
    // Every best time to none.
    void Clear();

    // The best time of an area in play mode 1..3; 0 (none) out of range.
    float GetBestTime(int area, int playMode) const;
    // Keeps 'seconds' as the best when there is none yet or it is lower; true when kept.
    bool StoreBestTime(int area, int playMode, float seconds);

private:
    static int IndexOf(int area, int playMode);

    float m_BestTimes[kAreaCount * kModeCount];
    XProgressOwner* m_pOwner = nullptr;
};
