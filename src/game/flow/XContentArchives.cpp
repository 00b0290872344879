#include "game/flow/XContentArchives.h"

#include "core/XFindFile.h"
#include "resources/XResourceMgr.h"

#include <cstring>
#include <strings.h>
#include <string>

namespace {

// The digits of "data<N>.qdv", or empty when the name is another file's.
std::string ContentNumber(const char* fileName)
{
    const size_t length = std::strlen(fileName);
    if (length <= 8 || strncasecmp(fileName, "data", 4) != 0 || strcasecmp(fileName + length - 4, ".qdv") != 0)
        return {};
    const std::string digits(fileName + 4, length - 8);
    // Nine digits at most keep N an int; a leading zero would name N by another file.
    if (digits.size() > 9 || digits[0] == '0')
        return {};
    for (char c : digits)
        if (c < '0' || c > '9')
            return {};
    return digits;
}

}  // namespace

int MountContentArchives(XResourceMgr& resources)
{
    if (!resources.IsArchiveMode())
        return 0;
    int mounted = 0;
    XFindFile find;
    for (bool found = find.FindFirst("data*.qdv"); found; found = find.FindNext()) {
        if (find.IsDirectory())
            continue;
        const std::string number = ContentNumber(find.GetFileName());
        if (!number.empty() && resources.MountContentArchive(number.c_str(), find.GetFileName()))
            ++mounted;
    }
    return mounted;
}
