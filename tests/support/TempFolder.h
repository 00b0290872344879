#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in
// it when the test ends. Path() is a POSIX path; EnginePath() gives the engine's form of a
// path below it ("\" between components).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/qdv-test-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
    }
    ~TempFolder() { RemoveTree(m_path); }
    // The folder at 'path' with everything in it, read-only entries included; for a holder
    // whose folder must go although the holder itself is never destroyed.
    static void RemoveTree(const std::string& path)
    {
        std::error_code ignored;
        // Read-only entries must be writable again before the tree can go.
        for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Posix(const std::string& relative) const { return m_path + "/" + relative; }
    std::string EnginePath(const std::string& relative) const
    {
        std::string path = m_path + "\\" + relative;
        for (size_t i = m_path.size(); i < path.size(); ++i) {
            if (path[i] == '/')
                path[i] = '\\';
        }
        return path;
    }

    // Creates the file (and its folders) with the given bytes.
    void WriteFile(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path path = Posix(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& relative) const
    {
        std::ifstream in(Posix(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Posix(relative)); }

private:
    std::string m_path;
};
