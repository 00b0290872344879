#pragma once
// XFindFile, a search of a folder for the entries that match a pattern ("folder\*.*",
// "folder\*.bin", or one name); see platform/os/FindFile.h for the wildcard forms. The search
// sees the folder as it was when FindFirst ran. Closed after construction and after Close.

#include "platform/os/FindFile.h"

class XFindFile {
public:
    XFindFile() = default;
    XFindFile(const XFindFile&) = delete;
    XFindFile& operator=(const XFindFile&) = delete;
    ~XFindFile() { Close(); }

    // True when something matched; the first match is then current. Ends a search in progress.
    bool FindFirst(const char* pattern);
    // True while another match follows; it becomes current.
    bool FindNext();
    void Close();

    // the current match
    const char* GetFileName() const { return m_data.fileName; }
    bool IsDirectory() const;
    bool IsReadOnly() const;
    // A symbolic link (to a file or a folder).
    bool IsLink() const;
    // True for "." and "..".
    bool IsDots() const;
    const os::FindData& GetFindData() const { return m_data; }

private:
    os::FindHandle m_find = os::kInvalidFind;
    os::FindData m_data;
};
