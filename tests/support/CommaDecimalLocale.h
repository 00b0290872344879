#pragma once
// Puts the process into a locale whose decimal separator is "," for the lifetime of the scope,
// so a test can show that a text form does not depend on the process locale. When the machine
// has no such locale compiled, one is built with localedef into a temporary folder (LOCPATH).
// Available() is false when neither works; the caller then skips.

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class CommaDecimalLocale {
public:
    CommaDecimalLocale()
    {
        const char* previous = std::setlocale(LC_ALL, nullptr);
        m_previous = previous ? previous : "C";
        m_available = Enter() || (Build() && Enter());
    }
    ~CommaDecimalLocale()
    {
        std::setlocale(LC_ALL, m_previous.c_str());
        if (!m_folder.empty()) {
            unsetenv("LOCPATH");
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool Available() const { return m_available; }

private:
    static constexpr const char* kName = "de_DE.UTF-8";

    static bool Enter()
    {
        if (!std::setlocale(LC_ALL, kName))
            return false;
        const std::lconv* conv = std::localeconv();
        return conv && conv->decimal_point && conv->decimal_point[0] == ',';
    }

    bool Build()
    {
        std::error_code error;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path(error) / ("qdv-locale-" + std::to_string(getpid()));
        if (error || !std::filesystem::create_directories(folder, error))
            return false;
        m_folder = folder.string();
        const std::string target = m_folder + "/" + kName;
        char* argv[] = {const_cast<char*>("localedef"), const_cast<char*>("-i"), const_cast<char*>("de_DE"),
                        const_cast<char*>("-f"), const_cast<char*>("UTF-8"), const_cast<char*>(target.c_str()),
                        nullptr};
        pid_t pid;
        if (posix_spawnp(&pid, "localedef", nullptr, nullptr, argv, environ) != 0)
            return false;
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
        return setenv("LOCPATH", m_folder.c_str(), 1) == 0;
    }

    std::string m_previous;
    std::string m_folder;   // the locale built for the test, removed again
    bool m_available = false;
};
