#include "game/flow/Win32UserDataSystem.h"

#include "core/XTextConvert.h"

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
