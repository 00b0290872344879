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
    for (int id = 0; id < 4; ++id) {
        UserDataItem item;
        item.m_nId = id;
        item.m_strDisplayName =
            displayNames ? displayNames[id] : MultiByteToWideString(kSlots[id].key, CP_THREAD_ACP);
        item.m_bUseName = true;
        item.m_nSize = kSlots[id].size;
        item.m_strName = kSlots[id].name;
        AddSlot(item);
    }
}

void Win32UserDataSystem::Save(const char16_t* displayName, int slotId, const void* data)
{
    m_pTask.Reset();
    m_pTask.Reset(new Win32UserDataSave(displayName, FindSlot(slotId), data));
}

void Win32UserDataSystem::Load(const char16_t* displayName, int slotId, void* destination, int /*unused*/)
{
    m_pTask.Reset();
    m_pTask.Reset(new Win32UserDataLoad(displayName, FindSlot(slotId), destination));
}

int Win32UserDataSystem::Poll()
{
    return m_pTask ? m_pTask->Run() : POLL_BUSY;
}

int64_t Win32UserDataSystem::GetSlotFileSize(int slotId, const char16_t* displayName) const
{
    const UserDataItem* slot = FindSlot(slotId);
    XPath path;
    if (!slot || !GetUserDataSlotPath(*slot, displayName, path))
        return -1;
    const uint32_t attributes = os::GetFileAttributes(path.GetText());
    if (attributes == os::INVALID_FILE_ATTRIBUTES || (attributes & os::FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    XFile file;
    if (!file.Open(path.GetText(), true, false))
        return -1;
    return file.GetSize();
}

bool Win32UserDataSystem::SetAsideSlotFile(int slotId, const char16_t* displayName, XString& keptAs) const
{
    const UserDataItem* slot = FindSlot(slotId);
    XPath path;
    if (!slot || !GetUserDataSlotPath(*slot, displayName, path) ||
        os::GetFileAttributes(path.GetText()) == os::INVALID_FILE_ATTRIBUTES)
        return false;
    for (int n = 1; n < 1000; ++n) {
        char suffix[24];
        std::snprintf(suffix, sizeof(suffix), n == 1 ? ".damaged" : ".damaged%d", n);
        XPath aside = path;
        if (!aside.Append(suffix))
            return false;
        if (os::GetFileAttributes(aside.GetText()) != os::INVALID_FILE_ATTRIBUTES)
            continue;
        if (!os::MoveFile(path.GetText(), aside.GetText()))
            return false;
        const char* name = std::strrchr(aside.GetText(), '\\');
        keptAs = name ? name + 1 : aside.GetText();
        return true;
    }
    return false;
}
