/*
 * Wraps one operating-system folder search, keeping its handle and the current match together. The
 * attribute and name tests read that match, so they mean something only after FindFirst or
 * FindNext returned true.
 */
#include "core/XFindFile.h"

#include "platform/os/File.h"

#include <cstring>

bool XFindFile::FindFirst(const char* pattern)
{
    // Without this, a second FindFirst would overwrite the open handle and leak it.
    Close();
    m_find = os::FindFirstFile(pattern ? pattern : "", &m_data);
    return m_find != os::kInvalidFind;
}

bool XFindFile::FindNext()
{
    return m_find != os::kInvalidFind && os::FindNextFile(m_find, &m_data);
}

void XFindFile::Close()
{
    if (m_find != os::kInvalidFind) {
        os::FindClose(m_find);
        m_find = os::kInvalidFind;
    }
}

bool XFindFile::IsDirectory() const
{
    return (m_data.attributes & os::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool XFindFile::IsReadOnly() const
{
    return (m_data.attributes & os::FILE_ATTRIBUTE_READONLY) != 0;
}

bool XFindFile::IsDots() const
{
    return std::strcmp(m_data.fileName, ".") == 0 || std::strcmp(m_data.fileName, "..") == 0;
}

bool XFindFile::IsLink() const
{
    return (m_data.attributes & os::FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
