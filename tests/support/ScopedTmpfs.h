#pragma once
// A small tmpfs mounted over a folder for one test, to make a full disk or a read-only folder
// that even root cannot write (the tests run as root, so a folder's permissions stop nothing).
// Mounting needs CAP_SYS_ADMIN: without it the test is skipped with the reason.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScopedTmpfs {
public:
    // 'kilobytes' of room at 'folder' (made when missing). Check IsMounted, or Why.
    ScopedTmpfs(const std::string& folder, int kilobytes) : m_folder(folder)
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
            m_mounted = true;
        else
            m_why = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    ~ScopedTmpfs()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }

    bool IsMounted() const { return m_mounted; }
    const std::string& Why() const { return m_why; }

    // Fills what room is left with one file, to the last block.
    void Fill() const
    {
        std::ofstream out(m_folder + "/filler", std::ios::binary);
        const std::vector<char> block(4096, 'f');
        while (out.write(block.data(), std::streamsize(block.size())))
            out.flush();
    }
    // From here on nothing in it can be written, by anyone.
    bool MakeReadOnly()
    {
        if (mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0)
            return true;
        m_why = std::string("the tmpfs cannot be made read-only: ") + std::strerror(errno);
        return false;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_why;
};

// The two ways a save's folder refuses a write, with the reason a failed save names for each.
struct RefusingFolderCase {
    const char* name;
    bool readOnly;  // else full to its last block
    const char* why;
};
inline constexpr RefusingFolderCase kRefusingFolderCases[] = {{"full disk", false, "disk full"},
                                                              {"read-only folder", true, "read-only file system"}};
