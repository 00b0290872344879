/*
 * Does the file work of one slot save or load as a small state machine. The base class copies the
 * slot, works out its path and calls the virtual Perform on the first Run, then holds the result
 * for later Runs. A save takes its bytes at construction and writes them in Perform; a load reads
 * into a buffer of its own and copies to the caller's memory at the end. Both report failure by
 * returning false, and Run fills in the path and the reason.
 */
#include "game/flow/Win32UserDataTask.h"

#include "core/XFile.h"
#include "core/XPath.h"
#include "core/XResourcePaths.h"
#include "core/XTextConvert.h"
#include "game/flow/XSteamWorksMgr.h"
#include "platform/os/File.h"
#include "platform/os/LastError.h"
#include "platform/os/PathResolver.h"

#include <cstring>

namespace {

// A stem names one file in the user folder: no folder part, nothing that climbs out of it.
bool IsPlainStem(const XString& stem)
{
    // The emptiness test also refuses a slot whose display name was null, which arrives here as an
    // empty stem.
    if (stem.IsEmpty() || !IsContainedName(stem.GetText()))
        return false;
    for (const char* c = stem.GetText(); *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            return false;
    return true;
}

} // namespace

bool GetUserDataSlotPath(const UserDataItem& slot, const char16_t* displayName, XPath& path)
{
    XString stem;
    if (slot.m_bUseName) {
        stem = slot.m_strName;
    } else {
        char text[260];
        WideToMultiByte(text, displayName ? displayName : u"", sizeof(text));
        stem = text;
    }
    // The order matters: the stem is checked before 'path' is touched, and GetUserFolder fills
    // 'path' before the file name is added to it. The stem "Settings" gives the user folder +
    // "\Settings.dat".
    return IsPlainStem(stem) && XSteamWorksMgr::GetUserFolder(path) && path.AppendFolder(stem.GetText(), ".dat");
}

Win32UserDataTask::Win32UserDataTask(const char16_t* displayName, const UserDataItem* slot)
    : m_bHasSlot(slot != nullptr)
{
    // Name and slot are copied, so a later SetSlotSize does not change a task already made.
    m_strDisplayName = displayName ? displayName : u"";
    if (slot)
        m_Slot = *slot;
}

int Win32UserDataTask::Run()
{
    switch (m_State) {
    case NOT_STARTED: {
        XPath path;
        // No slot, no user folder, or a stem that would leave it: nothing is touched.
        const bool placed = m_bHasSlot && GetUserDataSlotPath(m_Slot, m_strDisplayName.GetText(), path);
        // A save killed before its rename left its temporary beside the slot's file.
        if (placed)
            os::RemoveStaleTemporaries(path.GetText());
        // Perform is reached only with a path; the state then holds the outcome, so the file work
        // is not repeated.
        m_State = placed && Perform(path.GetText()) ? SUCCEEDED : FAILED;
        if (m_State == FAILED) {
            m_strFailedPath = placed ? os::ToPosixPath(path.GetText()).c_str() : "";
            // A reason given through SetFailure wins over the general ones.
            if (!m_pFailure)
                m_pFailure = !m_bHasSlot ? "the slot is unknown, or its file is kept unread"
                             : !placed  ? "there is no user folder, or the slot's name would leave it"
                                        : os::ErrorText(os::GetLastError());
        }
        // Busy even though the work is over: the result comes with the next Run, so a task takes
        // at least two polls.
        return UserDataSystem::POLL_BUSY;
    }
    case SUCCEEDED:
        m_bDone = true;
        return UserDataSystem::POLL_SUCCEEDED;
    default:
        m_bDone = true;
        return UserDataSystem::POLL_FAILED;
    }
}

Win32UserDataSave::Win32UserDataSave(const char16_t* displayName, const UserDataItem* slot, const void* data)
    : Win32UserDataTask(displayName, slot)
{
    // When a condition fails m_Bytes stays empty, and Perform refuses the save.
    if (slot && data && slot->m_nSize > 0) {
        m_Bytes.SetSize(slot->m_nSize);
        std::memcpy(m_Bytes.GetData(), data, static_cast<size_t>(slot->m_nSize));
    }
}

bool Win32UserDataSave::Perform(const char* path)
{
    // Null data for a 5020-byte slot leaves 0 bytes, and 0 != 5020 fails. The second test is for a
    // slot of size 0, where the counts would agree.
    if (m_Bytes.GetCount() != Slot().m_nSize || Slot().m_nSize <= 0) {
        SetFailure("the record does not fill the slot");
        return false;
    }
    XFile file;
    if (!file.Open(path, false))
        return false;
    try {
        file.Write(m_Bytes.GetData(), static_cast<size_t>(m_Bytes.GetCount()));
        // Closed inside the try, so that an exception from Close fails the save too.
        file.Close();
    } catch (QDV_EXCEPTION_TYPE) {
        return false;  // the old file stays as it was
    }
    return true;
}

Win32UserDataLoad::Win32UserDataLoad(const char16_t* displayName, const UserDataItem* slot, void* destination)
    : Win32UserDataTask(displayName, slot), m_pDestination(destination)
{
}

bool Win32UserDataLoad::Perform(const char* path)
{
    const int size = Slot().m_nSize;
    if (!m_pDestination || size <= 0)
        return false;
    XFile file;
    if (!file.Open(path, true, false))
        return false;
    // A file shorter than the slot fails whole: nothing of it reaches the destination.
    if (file.Remaining() < size)
        return false;
    // Reading here first keeps a read that throws midway from leaving half a record in the
    // destination. In a longer file the bytes past the slot's size are ignored.
    TArray<uint8_t> bytes;
    bytes.SetSize(size);
    try {
        file.Read(bytes.GetData(), static_cast<size_t>(size));
    } catch (QDV_EXCEPTION_TYPE) {
        return false;
    }
    std::memcpy(m_pDestination, bytes.GetData(), static_cast<size_t>(size));
    return true;
}
