#pragma once
// The game's awards. XAward is what gameplay and the screens report progress to; XAchievement
// adds the earned state, which unlocks the award's Steam achievement; the four kinds decide
// when progress earns it: a condition, a count, every part, or some of the parts. An award,
// once earned, is newly earned until a screen takes that, and earned until a Reset with true.
// The 46 awards are made by XAwardMgr from one table (XAwardTable.h). Game thread only.

#include "core/XFileBuffer.h"

#include <cstddef>
#include <cstdint>

class XPlayerUser;

class XAward {
public:
    virtual int GetId() const = 0;
    // True for an award that is left out of the stored record; no award of this game is.
    virtual bool IsLeftOutOfRecord() const { return false; }
    // Reports progress: a condition, a count or a part index by kind; the flag is not read.
    virtual void AddProgress(int /*value*/, bool /*flag*/) {}
    // True once after the award was earned.
    virtual bool TakeNewlyEarned();
    virtual int GetDisplayValue() const { return 0; }
    // With 'clear', forgets every progress and the earned state.
    virtual void Reset(bool clear);
    virtual bool IsPartEarned(int /*part*/) const { return false; }
    virtual void Save(XFileBuffer& buffer) const;
    virtual void Load(XFileBuffer& buffer);
    virtual ~XAward() = default;
    virtual bool IsEarned() const { return false; }
    virtual int GetTarget() const { return 0; }
    virtual int GetPartsNeeded() const { return 0; }
    // Bytes the award takes in the stored record.
    virtual size_t GetRecordSize() const { return 1; }

    void SetOwner(XPlayerUser* owner) { m_pOwner = owner; }
    XPlayerUser* GetOwner() const { return m_pOwner; }
    bool IsNewlyEarned() const { return m_bNewlyEarned; }

protected:
    XPlayerUser* m_pOwner = nullptr;
    bool m_bNewlyEarned = false;
};

class XAchievement : public XAward {
public:
    XAchievement(int id, const char* steamName) : m_nId(id), m_pchSteamName(steamName) {}

    int GetId() const override { return m_nId; }
    void Reset(bool clear) override;
    void Save(XFileBuffer& buffer) const override;
    void Load(XFileBuffer& buffer) override;
    bool IsEarned() const override { return m_bEarned; }
    size_t GetRecordSize() const override { return 2; }
    const char* GetSteamName() const { return m_pchSteamName; }

protected:
    // Progress is taken only while the award is neither earned nor newly earned.
    bool TakesProgress() const { return !m_bEarned && !m_bNewlyEarned; }
    // Marks the award newly earned and earned, and unlocks its Steam achievement when the
    // statistics are there.
    void Earn();

private:
    int m_nId;
    const char* m_pchSteamName;
    bool m_bEarned = false;
};

class XAwardConditionalAchievement : public XAchievement {
public:
    using XAchievement::XAchievement;
    void AddProgress(int value, bool flag) override;
};

class XAwardCountedAchievement : public XAchievement {
public:
    XAwardCountedAchievement(int id, const char* steamName, int target)
        : XAchievement(id, steamName), m_nTarget(target)
    {
    }
    void AddProgress(int value, bool flag) override;
    void Reset(bool clear) override;
    void Save(XFileBuffer& buffer) const override;
    void Load(XFileBuffer& buffer) override;
    int GetTarget() const override { return m_nTarget; }
    size_t GetRecordSize() const override { return 6; }
    int GetCount() const { return m_nCount; }

private:
    int m_nTarget;
    int32_t m_nCount = 0;
};

// Parts are bits 0 to 31 of a mask; a part index outside them is ignored.
class XAwardPartsAchievement : public XAchievement {
public:
    XAwardPartsAchievement(int id, const char* steamName, int parts) : XAchievement(id, steamName), m_nParts(parts) {}
    void Reset(bool clear) override;
    bool IsPartEarned(int part) const override;
    void Save(XFileBuffer& buffer) const override;
    void Load(XFileBuffer& buffer) override;
    int GetTarget() const override { return m_nParts; }
    size_t GetRecordSize() const override { return 6; }
    uint32_t GetMask() const { return m_nMask; }

protected:
    // Sets the part's bit; false for an index outside the mask.
    bool MarkPart(int part);
    int CountEarnedParts() const;

private:
    int m_nParts;
    uint32_t m_nMask = 0;
};

class XAwardMultiConditionalAchievement : public XAwardPartsAchievement {
public:
    using XAwardPartsAchievement::XAwardPartsAchievement;
    void AddProgress(int value, bool flag) override;
};

class XAwardPartialConditionalAchievement : public XAwardPartsAchievement {
public:
    XAwardPartialConditionalAchievement(int id, const char* steamName, int parts, int needed)
        : XAwardPartsAchievement(id, steamName, parts), m_nNeeded(needed)
    {
    }
    void AddProgress(int value, bool flag) override;
    int GetPartsNeeded() const override { return m_nNeeded; }

private:
    int m_nNeeded;
};
