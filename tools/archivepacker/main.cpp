// qdv_archivepacker: packs the files of a folder into a data archive ("data.qdv", or a
// numbered content archive "data1.qdv" ...) by a group list (see GroupList.h).
//
//   qdv_archivepacker [--flags N] folder groups.txt output.qdv
//
// Prints one line a group (its name, hash and entry count). Exit status: 0 written, 1 the
// list, a file or the archive failed, 2 bad arguments.

#include "archivepacker/ArchivePacker.h"
#include "archivepacker/GroupList.h"
#include "core/HashNameNoCase.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage(const char* reason)
{
    std::fprintf(stderr, "qdv_archivepacker: %s\nusage: qdv_archivepacker [--flags N] folder groups.txt output.qdv\n",
                 reason);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int flags = 0;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--flags") {
        char* end = nullptr;
        flags = static_cast<int>(std::strtol(argv[2], &end, 0));
        if (!end || *end || flags < 0 || flags > 255)
            return Usage("--flags takes a number 0..255");
        first = 3;
    }
    if (argc - first != 3)
        return Usage("needs a folder, a group list and an output file");
    packer::ArchivePacker packer;
    packer.SetFlags(static_cast<uint8_t>(flags));
    std::string error;
    if (!packer::ReadGroupListFile(argv[first + 1], argv[first], packer, &error) ||
        !packer.Write(argv[first + 2], &error)) {
        std::fprintf(stderr, "qdv_archivepacker: %s\n", error.c_str());
        return 1;
    }
    for (const packer::Group& group : packer.GetGroups())
        std::printf("%s 0x%08x %zu entries\n", group.name.c_str(), HashNameNoCase(group.name.c_str()),
                    group.entries.size());
    return 0;
}
