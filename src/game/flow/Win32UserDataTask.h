#pragma once
// One save or load of a user-data slot. The first Run does the whole file operation and
// answers "busy"; every later Run answers the result. The file is the user folder + "\" +
// the slot's stem + ".dat"; a save replaces it only once every byte is written, so a process
// killed in the middle leaves the old file whole.

#include "core/TArray.h"
#include "core/XString.h"
#include "game/flow/UserDataSystem.h"

#include <cstdint>

class XPath;

// The slot's file: the user folder + "\" + the slot's stem + ".dat", the stem being its name,
// or its display name when the slot is not named after its name. False when there is no user
// folder or the stem would leave it.
bool GetUserDataSlotPath(const UserDataItem& slot, const char16_t* displayName, XPath& path);

class Win32UserDataTask {
public:
    // 'slot' null: the slot does not exist and the task fails.
    Win32UserDataTask(const char16_t* displayName, const UserDataItem* slot);
    virtual ~Win32UserDataTask() = default;
    Win32UserDataTask(const Win32UserDataTask&) = delete;
    Win32UserDataTask& operator=(const Win32UserDataTask&) = delete;

    // One poll step: UserDataSystem::POLL_BUSY, _SUCCEEDED or _FAILED.
    int Run();
    virtual bool Complete() const { return true; }
    bool IsDone() const { return m_bDone; }
    // After a failure: the file it was for (empty when it had none) and why, in a few words.
    const XString& GetFailedPath() const { return m_strFailedPath; }
    const char* GetFailure() const { return m_pFailure; }

protected:
    // The file work; true when it succeeded. A failure may say why with SetFailure; otherwise
    // the thread's last file error says it.
    virtual bool Perform(const char* path) = 0;
    const UserDataItem& Slot() const { return m_Slot; }
    void SetFailure(const char* why) { m_pFailure = why; }

private:
    enum State { NOT_STARTED, SUCCEEDED, FAILED };

    bool m_bDone = false;
    State m_State = NOT_STARTED;
    bool m_bHasSlot = false;
    XString m_strFailedPath;
    const char* m_pFailure = nullptr;   // a static text
    XWString m_strDisplayName;
    UserDataItem m_Slot;
};

class Win32UserDataSave final : public Win32UserDataTask {
public:
    Win32UserDataSave(const char16_t* displayName, const UserDataItem* slot, const void* data);

private:
    bool Perform(const char* path) override;
    TArray<uint8_t> m_Bytes;
};

class Win32UserDataLoad final : public Win32UserDataTask {
public:
    Win32UserDataLoad(const char16_t* displayName, const UserDataItem* slot, void* destination);

private:
    bool Perform(const char* path) override;
    void* m_pDestination;
};
