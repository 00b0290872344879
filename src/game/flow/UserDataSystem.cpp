/*
 * Turns the polled slot operations into blocking calls and looks after the slot table. A waiting
 * form starts its operation through the virtual method, then hands over to Wait, which polls until
 * the answer is no longer busy. Slots are found by a linear search on the id, so the first of two
 * with the same id wins.
 */
#include "game/flow/UserDataSystem.h"

bool UserDataSystem::Wait()
{
    // Poll answers busy while no task exists, so without this check the loop below would not end.
    if (!HasTask())
        return false;
    int result = POLL_BUSY;
    while (result == POLL_BUSY) {
        if (m_WaitCallback)
            m_WaitCallback();
        result = Poll();
    }
    return result == POLL_SUCCEEDED;
}

bool UserDataSystem::OpenAndWait()
{
    Open();
    return Wait();
}

bool UserDataSystem::CloseAndWait()
{
    Close();
    return Wait();
}

bool UserDataSystem::SaveAndWait(const char16_t* displayName, int slotId, const void* data)
{
    Save(displayName, slotId, data);
    return Wait();
}

bool UserDataSystem::LoadAndWait(const char16_t* displayName, int slotId, void* destination, int unused)
{
    Load(displayName, slotId, destination, unused);
    return Wait();
}

bool UserDataSystem::DeleteAndWait(int slotId)
{
    Delete(slotId);
    return Wait();
}

bool UserDataSystem::EnumerateAndWait(int slotId, void* out)
{
    Enumerate(slotId, out);
    return Wait();
}

bool UserDataSystem::SelectAndWait(int slotId)
{
    Select(slotId);
    return Wait();
}

void UserDataSystem::AddSlot(const UserDataItem& item)
{
    m_Slots.Add(item);
}

const UserDataItem* UserDataSystem::FindSlot(int id) const
{
    // The pointer leads into m_Slots itself, so a later SetSlotSize shows through it.
    for (int i = 0; i < m_Slots.GetCount(); ++i)
        if (m_Slots[i].m_nId == id)
            return &m_Slots[i];
    return nullptr;
}

void UserDataSystem::SetSlotSize(int id, int size)
{
    for (int i = 0; i < m_Slots.GetCount(); ++i)
        if (m_Slots[i].m_nId == id) {
            m_Slots[i].m_nSize = size;
            return;
        }
}
