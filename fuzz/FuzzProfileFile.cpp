// libFuzzer target: profile names and profile files. The input as a UTF-16 name must either be
// refused or make a file inside the profiles folder; the input as a profile file must read
// without harm (at most its 4-byte magic, never a block).

#include "game/flow/XProfileSavedGamePC.h"

#include "support/TempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempFolder folder;
    static const std::string profiles = folder.EnginePath("profiles");

    std::u16string name(size / 2, u'\0');
    for (size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    name = name.c_str();   // up to the first NUL, as a typed name ends
    XProfileSavedGamePC typed(XWString(), XString(profiles.c_str()));
    if (typed.Create(name.c_str(), 0)) {
        XPath path;
        if (!typed.GetFile().GetPath(path) || std::string(path.GetText()).rfind(profiles + "\\", 0) != 0)
            std::abort();
        if (std::string(path.GetText()).find('\\', profiles.size() + 1) != std::string::npos)
            std::abort();
        XSavedGamePC file = typed.GetFile();
        file.Delete();
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename() != "profiles")
            std::abort();

    const std::string stored = folder.Posix("profiles/Stored.xsv");
    std::filesystem::create_directories(folder.Posix("profiles"));
    std::ofstream(stored, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    XProfileSavedGamePC profile(XWString(u"Stored"), XString(profiles.c_str()));
    if (profile.Read())
        std::abort();
    return 0;
}
