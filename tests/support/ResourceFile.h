#pragma once
// Writes a file where the engine's resource paths resolve a name (the folder of its kind under
// the paths' root), making the folders on the way.

#include "core/XPath.h"
#include "core/XResourcePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

inline void WriteResourceFile(const XResourcePathState& paths, int pathKind, int subFolder, const char* name,
                              const std::string& bytes)
{
    XPath path;
    ASSERT_TRUE(GetResourcePath(paths, path, pathKind, name, subFolder)) << name;
    std::string posix = path.GetText();
    for (char& c : posix)
        if (c == '\\')
            c = '/';
    std::filesystem::create_directories(std::filesystem::path(posix).parent_path());
    std::ofstream(posix, std::ios::binary) << bytes;
}
