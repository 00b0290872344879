/*
 * Runs saves and loads of the slots as task objects and looks after the slot files themselves.
 * Save and Load replace the current task, and Poll steps it and passes on its answer. Held slots
 * tie the two together: Save gives a held slot's task no slot, which makes it fail, and Poll lifts
 * the hold once a load of that slot succeeds. The size and set-aside methods work on the files
 * directly, without a task.
 */
#include "game/flow/Win32UserDataSystem.h"

#include "core/XFile.h"
#include "core/XPath.h"
#include "core/XTextConvert.h"
#include "platform/os/File.h"

#include <cstdio>
#include <cstring>

void Win32UserDataSystem::AddStandardSlots(const XWString* displayNames)
{
    struct Standard {
        const char* key;
        int size;
        const char* name;
    };
    static const Standard kSlots[] = {{"UserDataName0", 5020, "Settings"},
                                      {"UserDataName1", 8192, "Achievements"},
                                      {"UserDataName2", 2048, "Attack Modes"},
                                      {"UserDataName3", 65536, "Campaign Progress"}};
    // The id is the row's index, so the rows must keep the order of the Slot enum, and a given
    // 'displayNames' must hold four entries.
    for (int id = 0; id < 4; ++id) {
        UserDataItem item;
        item.m_nId = id;
        item.m_strDisplayName =
            displayNames ? displayNames[id] : MultiByteToWideString(kSlots[id].key, CP_THREAD_ACP);
        // Naming the file after the fixed name keeps its path the same whatever the localized name
        // is.
        item.m_bUseName = true;
        item.m_nSize = kSlots[id].size;
        item.m_strName = kSlots[id].name;
        AddSlot(item);
    }
}

void Win32UserDataSystem::Save(const char16_t* displayName, int slotId, const void* data)
{
    m_pTask.Reset();
    // Forgets an earlier load, so that the success of this save cannot release a hold in Poll.
    m_nLoadingSlot = -1;
    // A held slot's file is never saved over: the task fails without touching it.
    m_pTask.Reset(new Win32UserDataSave(displayName, IsSlotHeld(slotId) ? nullptr : FindSlot(slotId), data));
}

void Win32UserDataSystem::Load(const char16_t* displayName, int slotId, void* destination, int /*unused*/)
{
    m_pTask.Reset();
    // Remembered for Poll, which needs the id to release the slot. A held slot may still be
    // loaded, as this is how its hold ends.
    m_nLoadingSlot = slotId;
    m_pTask.Reset(new Win32UserDataLoad(displayName, FindSlot(slotId), destination));
}

int Win32UserDataSystem::Poll()
{
    if (!m_pTask)
        return POLL_BUSY;
    const int result = m_pTask->Run();
    if (result == POLL_SUCCEEDED && m_nLoadingSlot >= 0) {
        // Runs backwards because RemoveAt shifts the later entries down.
        for (int i = m_HeldSlots.GetCount() - 1; i >= 0; --i)
            if (m_HeldSlots[i] == m_nLoadingSlot)
                m_HeldSlots.RemoveAt(i);
        // A finished task repeats its success on later polls; clearing the id keeps those from
        // releasing a hold placed since.
        m_nLoadingSlot = -1;
    }
    return result;
}

bool Win32UserDataSystem::GetFailure(XString& path, XString& why) const
{
    // The reason is set by the poll that does the work, one poll before POLL_FAILED is answered.
    // On false both outputs stay as they were.
    if (!m_pTask || !m_pTask->GetFailure())
        return false;
    path = m_pTask->GetFailedPath();
    why = m_pTask->GetFailure();
    return true;
}

void Win32UserDataSystem::HoldSlot(int slotId)
{
    if (!IsSlotHeld(slotId))
        m_HeldSlots.Add(slotId);
}

bool Win32UserDataSystem::IsSlotHeld(int slotId) const
{
    for (int i = 0; i < m_HeldSlots.GetCount(); ++i)
        if (m_HeldSlots[i] == slotId)
            return true;
    return false;
}

int64_t Win32UserDataSystem::GetSlotFileSize(int slotId, const char16_t* displayName) const
{
    const UserDataItem* slot = FindSlot(slotId);
    XPath path;
    if (!slot || !GetUserDataSlotPath(*slot, displayName, path))
        return SLOT_FILE_MISSING;
    // Asked before the attributes, so that nothing at the path is told apart from something there
    // that cannot be read.
    if (!os::PathEntryExists(path.GetText()))
        return SLOT_FILE_MISSING;
    const uint32_t attributes = os::GetFileAttributes(path.GetText());
    if (attributes == os::INVALID_FILE_ATTRIBUTES || (attributes & os::FILE_ATTRIBUTE_DIRECTORY))
        return SLOT_FILE_UNREADABLE;
    XFile file;
    if (!file.Open(path.GetText(), true, false))
        return SLOT_FILE_UNREADABLE;
    return file.GetSize();
}

bool Win32UserDataSystem::SetAsideSlotFile(int slotId, const char16_t* displayName, XString& keptAs) const
{
    const UserDataItem* slot = FindSlot(slotId);
    XPath path;
    if (!slot || !GetUserDataSlotPath(*slot, displayName, path) || !os::PathEntryExists(path.GetText()))
        return false;
    for (int n = 1; n < 1000; ++n) {
        char suffix[24];
        // The first try has no number: "Settings.dat" becomes "Settings.dat.damaged", then
        // "Settings.dat.damaged2", up to "Settings.dat.damaged999".
        std::snprintf(suffix, sizeof(suffix), n == 1 ? ".damaged" : ".damaged%d", n);
        XPath aside = path;
        if (!aside.Append(suffix))
            return false;
        if (os::PathEntryExists(aside.GetText()))
            continue;
        if (!os::MoveFile(path.GetText(), aside.GetText()))
            return false;
        // Keeps what follows the last backslash, or the whole text if there is none.
        const char* name = std::strrchr(aside.GetText(), '\\');
        keptAs = name ? name + 1 : aside.GetText();
        return true;
    }
    return false;
}
