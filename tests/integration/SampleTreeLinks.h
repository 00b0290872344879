#pragma once
// A run's own copy of a built sample tree: links in 'root' to the tree's files and folders,
// beside a profiles folder that holds the profile 'profile' (none when null). A player who has
// named a profile starts this way: the attract screen's Start goes on to the start menu, where
// without any profile it opens the keyboard.

#include <filesystem>
#include <fstream>
#include <string>

inline void LinkSampleTree(const std::string& tree, const std::string& root, const char* profile)
{
    std::filesystem::create_directories(root + "/design/profiles");
    for (const auto& entry : std::filesystem::directory_iterator(tree)) {
        const std::string link = root + "/" + entry.path().filename().string();
        if (entry.is_directory())
            std::filesystem::create_directory_symlink(entry.path(), link);
        else
            std::filesystem::create_symlink(entry.path(), link);
    }
    if (profile)
        std::ofstream(root + "/design/profiles/" + profile + ".xsv") << "QDV3";
}
