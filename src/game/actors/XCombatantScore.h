#pragma once
// XScore, one signed counter; XCombatantScore, a combatant's two counters: kills (0) and deaths
// (1). An index other than 0 or 1 reads 0 and changes nothing. Game thread only.

#include <cstdint>

class XScore {
public:
    virtual ~XScore() = default;
    int32_t Get() const { return m_value; }
    void Set(int32_t value) { m_value = value; }

private:
    int32_t m_value = 0;
};

class XCombatantScore {
public:
    enum Index : int { KILLS = 0, DEATHS = 1, COUNT = 2 };

    virtual ~XCombatantScore() = default;

    int32_t GetValue(int index) const { return IsIndex(index) ? m_scores[index].Get() : 0; }
    void SetValue(int index, int32_t value)
    {
        if (IsIndex(index))
            m_scores[index].Set(value);
    }
    // The new value; 0 for an index it does not hold.
    int32_t AddValue(int index, int32_t amount)
    {
        if (!IsIndex(index))
            return 0;
        m_scores[index].Set(m_scores[index].Get() + amount);
        return m_scores[index].Get();
    }
    void Reset()
    {
        m_scores[KILLS].Set(0);
        m_scores[DEATHS].Set(0);
    }

private:
    static bool IsIndex(int index) { return index >= 0 && index < COUNT; }
    XScore m_scores[COUNT];
};
