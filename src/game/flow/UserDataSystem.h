#pragma once
// UserDataSystem keeps the player's persistent blocks (settings, achievements, attack-mode
// results, campaign progress) in numbered slots, one file a slot in the user folder. Callers
// never touch files: they hand a buffer to a slot and poll until the write or read is done, so
// that asynchronous storage could sit behind the same interface. One task runs at a time; a
// new Save or Load replaces the one before, even when its result was never polled.
// Game thread only; the file work happens inside Poll.

#include "core/TArray.h"
#include "core/XString.h"

#include <cstdint>

struct UserDataItem {
    int m_nId = 0;
    XWString m_strDisplayName;  // the block's localized name
    bool m_bUseName = true;     // the file is named after m_strName, else after the display name
    int m_nSize = 0;            // bytes a save writes and a load reads
    XString m_strName;
};

class UserDataSystem {
public:
    enum PollResult { POLL_BUSY = 0, POLL_SUCCEEDED = 1, POLL_FAILED = 2 };
    using WaitCallback = void (*)();

    UserDataSystem() = default;
    virtual ~UserDataSystem() = default;
    UserDataSystem(const UserDataSystem&) = delete;
    UserDataSystem& operator=(const UserDataSystem&) = delete;

    virtual void Open() {}
    virtual void Close() {}
    // Starts writing the slot's size in bytes from 'data', which is copied at once.
    virtual void Save(const char16_t* displayName, int slotId, const void* data) = 0;
    // Starts reading exactly the slot's size in bytes into 'destination', which must stay
    // valid until the load is polled to its end.
    virtual void Load(const char16_t* displayName, int slotId, void* destination, int unused) = 0;
    virtual void Delete(int /*slotId*/) {}
    virtual void Enumerate(int /*slotId*/, void* /*out*/) {}
    virtual void Select(int /*slotId*/) {}
    // POLL_BUSY while no task exists or the current one runs; then its result until the next
    // Save or Load.
    virtual int Poll() = 0;

    // The waiting forms: the operation, then the wait callback and Poll until Poll answers;
    // true when the task succeeded, false at once when no task exists.
    bool OpenAndWait();
    bool CloseAndWait();
    bool SaveAndWait(const char16_t* displayName, int slotId, const void* data);
    bool LoadAndWait(const char16_t* displayName, int slotId, void* destination, int unused);
    bool DeleteAndWait(int slotId);
    bool EnumerateAndWait(int slotId, void* out);
    bool SelectAndWait(int slotId);

    virtual bool IsDeviceAvailable() const { return false; }
    virtual bool IsDeviceChanged() const { return false; }

    void SetWaitCallback(WaitCallback callback) { m_WaitCallback = callback; }
    void SetFlag() { m_nFlag = 1; }
    void ClearFlag() { m_nFlag = 0; }
    uint8_t GetFlag() const { return m_nFlag; }

    // slots
    void AddSlot(const UserDataItem& item);
    // The slot with this id; null when there is none (a task for it fails).
    const UserDataItem* FindSlot(int id) const;
    void SetSlotSize(int id, int size);
    int GetSlotCount() const { return m_Slots.GetCount(); }

protected:
    // Whether a task exists for the waiting forms to wait on.
    virtual bool HasTask() const = 0;

private:
    bool Wait();

    TArray<UserDataItem> m_Slots;
    WaitCallback m_WaitCallback = nullptr;
    uint8_t m_nFlag = 0;
};
