/*
 * Turns the text of a group list into entries of an ArchivePacker. ReadGroupListFile loads the
 * list and hands its text to ReadGroupList, which goes line by line and carries the last group
 * header forward. An entry line is split into kind, file and name, its path and name are checked,
 * and then the file's bytes are read and moved into the packer. Work stops at the first failure,
 * but entries added before it stay in the packer, so a caller should not build an archive from it
 * after a false.
 */
#include "archivepacker/GroupList.h"

#include "core/HashNameNoCase.h"
#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XResourcePaths.h"
#include "platform/os/LastError.h"
#include "platform/os/PathResolver.h"

#include <cstdlib>
#include <map>
#include <utility>
#include <sstream>
#include <vector>

namespace packer {

namespace {

// The position is the kind's number, which KindFromText returns, so the order must not change. Its
// loop counts to 8 by hand and has to follow when a name is added.
const char* const kKindNames[] = {"texture", "cube_texture", "skybox_texture", "mesh",
                                  "particle", "font", "raw", "interface_texture"};

// Text of blanks alone gives an empty string. Stripping "\r" lets a list with Windows line ends
// read the same.
std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    // With text "  a b ", first is 2 and the last non-blank is 4, so 3 characters are kept.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// False with the reason in 'why'.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)
{
    XFile file;
    if (!file.Open(path.c_str(), true, false)) {
        why = os::ErrorText(os::GetLastError());
        return false;
    }
    // An engine exception from the size or the read becomes a false with a reason, so the list
    // reader can name the line.
    try {
        bytes.resize(static_cast<size_t>(file.GetSize()));
        file.Read(bytes.data(), bytes.size());
    } catch (QDV_EXCEPTION_TYPE) {
        why = "the read failed";
        return false;
    }
    return true;
}

// False when 'file' (a name the list gives, below 'folder') resolves, through links, to a
// place outside 'folder'; true too when it does not exist (the read then says so).
bool StaysInsideFolder(const std::string& folder, const std::string& file)
{
    // With a null second argument realpath allocates the result, which is freed below. It is null
    // for a path that does not resolve, and freeing null does nothing.
    char* root = realpath(os::ToPosixPath(folder.c_str()).c_str(), nullptr);
    char* target = realpath(os::ToPosixPath((folder + "\\" + file).c_str()).c_str(), nullptr);
    bool inside = true;
    if (root && target) {
        // The closing slash keeps a sibling out: for root /data/in, the target /data/input/a
        // begins with the root's text but not with "/data/in/". The root "/" already ends in one.
        const std::string prefix = std::string(root) == "/" ? "/" : std::string(root) + "/";
        inside = std::string(target).compare(0, prefix.size(), prefix) == 0;
    }
    std::free(root);
    std::free(target);
    return inside;
}

} // namespace

// The match is exact: "mesh" and "3" both give 3, while "Mesh" and "03" give -1.
int KindFromText(const std::string& text)
{
    for (int kind = 0; kind < 8; ++kind) {
        if (text == kKindNames[kind] || text == std::to_string(kind))
            return kind;
    }
    return -1;
}

// A header only sets the group for the lines after it; the packer gets the group with its first
// entry. An empty list succeeds and adds nothing.
bool ReadGroupList(const std::string& text, const std::string& folder, ArchivePacker& packer, std::string* error)
{
    std::istringstream lines(text);
    std::string line;
    std::string group;
    // The archive finds an entry by its name's hash within its group: a second entry of a
    // hash could never be reached.
    std::map<std::pair<uint32_t, uint32_t>, std::string> named;  // group hash, name hash: the name
    for (int number = 1; std::getline(lines, line); ++number) {
        auto fail = [&](const std::string& reason) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + reason;
            return false;
        };
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // The length test refuses "[]", so an empty group can only mean that no header has
            // come yet.
            if (line.back() != ']' || line.size() < 3)
                return fail("a group header is written [name]");
            group = line.substr(1, line.size() - 2);
            continue;
        }
        if (group.empty())
            return fail("an entry before the first group header");
        const size_t split = line.find_first_of(" \t");
        if (split == std::string::npos)
            return fail("an entry names a kind and a file");
        const int kind = KindFromText(line.substr(0, split));
        if (kind < 0)
            return fail("unknown kind " + line.substr(0, split));
        std::string file = Trim(line.substr(split));
        std::string name;
        // The first "=" splits, so a file name cannot hold one but an entry name can: "a.dds =
        // b=c" gives file "a.dds" and name "b=c".
        const size_t equals = file.find('=');
        if (equals != std::string::npos) {
            name = Trim(file.substr(equals + 1));
            file = Trim(file.substr(0, equals));
        }
        // This runs before the default name is taken, so "scripts/start.lua" is named
        // "scripts\start.lua". A name given after "=" keeps its slashes.
        for (char& c : file) {
            if (c == '/')
                c = '\\';
        }
        // This judges the written path alone; links show only on disk, so StaysInsideFolder
        // follows before the file is read.
        if (file.empty() || !IsContainedName(file.c_str()))
            return fail("the file " + file + " is not inside the folder");
        if (name.empty())
            name = file;
        if (!StaysInsideFolder(folder, file))
            return fail("the file " + file + " leads outside the folder through a link");
        // emplace leaves an earlier entry in place, so first->second is the name that came first,
        // and the message can tell a repeated name from two names that share a hash. The map lives
        // for one call and knows nothing of entries the packer already held.
        const auto [first, added] = named.emplace(std::make_pair(HashNameNoCase(group.c_str()), HashNameNoCase(name.c_str())), name);
        if (!added)
            return fail("entry " + name + ": group " + group + " has an entry of that name already"
                        + (NamesEqualNoCase(first->second.c_str(), name.c_str()) ? "" : " (" + first->second + ", of the same hash)"));
        std::vector<uint8_t> bytes;
        std::string why;
        if (!ReadWholeFile(folder + "\\" + file, bytes, why))
            return fail("cannot read " + file + ": " + why);
        std::string reason;
        if (!packer.AddEntry(group, name, kind, std::move(bytes), &reason))
            return fail(reason);
    }
    return true;
}

// The list is opened at listPath as given; the folder applies only to the files it names.
bool ReadGroupListFile(const std::string& listPath, const std::string& folder, ArchivePacker& packer,
                       std::string* error)
{
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadWholeFile(listPath, bytes, why)) {
        if (error)
            *error = "cannot read the group list " + listPath + ": " + why;
        return false;
    }
    return ReadGroupList(std::string(bytes.begin(), bytes.end()), folder, packer, error);
}

} // namespace packer
