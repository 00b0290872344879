/*
 * Keeps a profile's name and its file on disk in step. Create has the XSavedGamePC member check
 * the name and make an empty file, then the four magic bytes are written into it. Rename fills a
 * second file before the first is removed, and needs a host that holds this profile as the current
 * one. With the file flag off, these calls and Write leave the disk alone.
 */
#include "game/flow/XProfileSavedGamePC.h"

#include "core/XFile.h"
#include "platform/os/File.h"

#include <cstring>

namespace {

bool WriteMagic(const XPath& path)
{
    XFile file;
    if (!file.Open(path.GetText(), false, false))
        return false;
    try {
        file.Write(XProfileSavedGamePC::kMagic, sizeof(XProfileSavedGamePC::kMagic));
        file.Close();
    } catch (QDV_EXCEPTION_TYPE) {
        return false;
    }
    return true;
}

} // namespace

XProfileSavedGamePC::XProfileSavedGamePC(const XWString& name, const XString& folder)
    : m_strName(name), m_File(folder)
{
    // An empty name leaves m_File unassigned, so its GetPath fails and Read stops before opening
    // anything.
    if (!name.IsEmpty())
        m_File.Assign(name, folder);
}

XProfileSavedGamePC::~XProfileSavedGamePC() = default;

bool XProfileSavedGamePC::Create(const char16_t* name, int /*value*/)
{
    if (!IsValidSavedGameName(name))
        return false;
    if (!m_bHasFile) {
        m_strName = name;
        return true;
    }
    if (!m_File.CreateEx(XSavedGamePC::kCreateKind, name, 0))
        return false;
    m_strName = name;
    return Write();
}

bool XProfileSavedGamePC::Write()
{
    if (!m_bHasFile)
        return true;
    XPath path;
    return m_File.GetPath(path) && WriteMagic(path);
}

bool XProfileSavedGamePC::Read()
{
    std::memset(m_ReadMagic, 0, sizeof(m_ReadMagic));
    XPath path;
    if (!m_File.GetPath(path))
        return false;
    XFile file;
    if (!file.Open(path.GetText(), true, false))
        return false;
    if (file.GetSize() > kMaxFileSize || file.Remaining() < static_cast<int64_t>(sizeof(m_ReadMagic)))
        return false;
    try {
        file.Read(m_ReadMagic, sizeof(m_ReadMagic));
    } catch (QDV_EXCEPTION_TYPE) {
        // Drops whatever a broken read left behind, so GetReadMagic gives four whole bytes or
        // zeros.
        std::memset(m_ReadMagic, 0, sizeof(m_ReadMagic));
    }
    return false;
}

bool XProfileSavedGamePC::Rename(const char16_t* newName)
{
    if (!newName || m_strName.CompareNoCase(newName) == 0 || !IsValidSavedGameName(newName))
        return false;
    const XWString wanted(newName);
    if (!m_pHost || !m_pHost->IsProfileNameFree(wanted, this))
        return false;
    // Only the current profile's block is at hand to carry over; another profile stays as it
    // is, and the caller is told so.
    if (m_pHost->GetCurrentProfile() != this)
        return false;
    if (m_bHasFile) {
        XPath oldPath;
        const bool hadPath = m_File.GetPath(oldPath);
        // A separate object takes the new name because CreateEx clears the name it holds before
        // trying; m_File still points at the old file if this fails.
        XSavedGamePC renamed(m_File.GetFolder().IsEmpty() ? m_File.GetProfilesFolder() : m_File.GetFolder());
        if (!renamed.CreateEx(XSavedGamePC::kCreateKind, newName, 0))
            return false;
        XPath newPath;
        // The new file exists by now, so a failure here has to delete it again.
        if (!renamed.GetPath(newPath) || !WriteMagic(newPath)) {
            renamed.Delete();
            return false;
        }
        if (hadPath && os::GetFileAttributes(oldPath.GetText()) != os::INVALID_FILE_ATTRIBUTES) {
            // Windows refuses to delete a read-only file, so the attributes are reset first.
            os::SetFileAttributes(oldPath.GetText(), os::FILE_ATTRIBUTE_NORMAL);
            os::DeleteFile(oldPath.GetText());
        }
        m_File.Assign(wanted, renamed.GetFolder());
    }
    m_strName = wanted;
    m_pHost->SetCurrentProfile(this);
    return true;
}
