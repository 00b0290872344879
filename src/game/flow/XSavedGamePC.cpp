#include "game/flow/XSavedGamePC.h"

#include "core/XFile.h"
#include "core/XTextConvert.h"
#include "platform/os/File.h"

#include <cstring>

namespace {

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever follows a dot.
bool IsDeviceName(const char16_t* name)
{
    size_t stem = 0;
    while (name[stem] && name[stem] != u'.')
        ++stem;
    char text[5] = {};
    if (stem < 3 || stem > 4)
        return false;
    for (size_t i = 0; i < stem; ++i) {
        const char16_t c = Upper(name[i]);
        if (c > 0x7F)
            return false;
        text[i] = static_cast<char>(c);
    }
    if (stem == 3)
        return !std::strcmp(text, "CON") || !std::strcmp(text, "PRN") || !std::strcmp(text, "AUX") ||
               !std::strcmp(text, "NUL");
    return (!std::strncmp(text, "COM", 3) || !std::strncmp(text, "LPT", 3)) && text[3] >= '1' && text[3] <= '9';
}

// The file name of a profile: its name in UTF-8, the file system's own form.
using FileStem = char[XSavedGamePC::kNameCapacity * 4];
bool FileStemOf(const char16_t* name, FileStem& out, unsigned codePage = CP_UTF8)
{
    return IsValidSavedGameName(name) && WideToMultiByte(out, name, sizeof(out), codePage) != nullptr;
}

} // namespace

bool IsValidSavedGameName(const char16_t* name)
{
    if (!name || !name[0])
        return false;
    size_t length = 0;
    for (const char16_t* c = name; *c; ++c, ++length) {
        if (length >= XSavedGamePC::kNameCapacity - 1)
            return false;
        if (*c < 0x20 || *c == 0x7F || (*c >= 0x80 && *c < 0xA0))
            return false;
        if (*c < 0x80 && std::strchr("\\/<>:\"|?*", static_cast<char>(*c)))
            return false;
        if (*c == u'.' && c[1] == u'.')
            return false;
    }
    if (name[length - 1] == u'.' || name[length - 1] == u' ')
        return false;
    if (IsDeviceName(name))
        return false;
    // Only what the game's 8-bit text holds: a character it lacks would show as something else.
    char ansi[XSavedGamePC::kNameCapacity * 2];
    WideToMultiByte(ansi, name, sizeof(ansi));
    return MultiByteToWideString(ansi, CP_THREAD_ACP).Compare(name) == 0;
}

XSavedGamePC::XSavedGamePC(const XString& profilesFolder) : m_strProfilesFolder(profilesFolder)
{
}

void XSavedGamePC::Assign(const XWString& name, const XString& folder)
{
    m_strName = name;
    m_strFolder = folder;
    if (m_strProfilesFolder.IsEmpty())
        m_strProfilesFolder = folder;
}

bool XSavedGamePC::Create(const char16_t* name)
{
    return CreateEx(kCreateKind, name, 0);
}

bool XSavedGamePC::GetPathFor(const char16_t* name, XPath& path, unsigned codePage) const
{
    FileStem ansi;
    if (m_strProfilesFolder.IsEmpty() || !FileStemOf(name, ansi, codePage))
        return false;
    XPath folder;
    if (!folder.Set(m_strProfilesFolder.GetText()))
        return false;
    // The folder may or may not end with its separator.
    const size_t length = folder.GetLength();
    const bool separated = length > 0 && (folder.GetText()[length - 1] == '\\' || folder.GetText()[length - 1] == '/');
    path = folder;
    return separated ? path.AppendWithExtension(ansi, ".xsv") : path.AppendFolder(ansi, ".xsv");
}

bool XSavedGamePC::CreateEx(int /*kind*/, const char16_t* name, int /*value*/)
{
    m_strName.Clear();
    m_strFolder.Clear();
    XPath path;
    if (!GetPathFor(name, path))
        return false;
    // A first profile on a fresh install finds neither the profiles folder nor the one above it.
    os::CreateDirectoryPath(m_strProfilesFolder.GetText());
    XFile file;
    if (!file.Open(path.GetText(), false, false))
        return false;
    try {
        file.Close();
    } catch (QDV_EXCEPTION_TYPE) {
        return false;
    }
    m_strName = name;
    m_strFolder = m_strProfilesFolder;
    return true;
}

bool XSavedGamePC::Delete()
{
    XPath path;
    if (!GetPath(path))
        return false;
    if (os::GetFileAttributes(path.GetText()) == os::INVALID_FILE_ATTRIBUTES)
        return true;
    os::SetFileAttributes(path.GetText(), os::FILE_ATTRIBUTE_NORMAL);
    return os::DeleteFile(path.GetText());
}

bool XSavedGamePC::GetPath(XPath& path) const
{
    if (m_strName.IsEmpty())
        return false;
    XSavedGamePC located(m_strFolder.IsEmpty() ? m_strProfilesFolder : m_strFolder);
    if (!located.GetPathFor(m_strName.GetText(), path))
        return false;
    // A profile made before the names were UTF-8 has its file under the code page's bytes.
    XPath older;
    if (!os::PathEntryExists(path.GetText()) && located.GetPathFor(m_strName.GetText(), older, CP_THREAD_ACP) &&
        os::PathEntryExists(older.GetText()))
        path = older;
    return true;
}
