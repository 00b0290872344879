#include "render/FindMeshFile.h"

#include "core/XFindFile.h"
#include "core/XResourcePaths.h"

#include <strings.h>

namespace {

// Depth first below 'folder' (ending with "\"); 'relative' is the part below the top folder.
bool Search(const XPath& folder, const XPath& relative, const char* file, XPath& found, int depth)
{
    if (depth > 32)
        return false;
    XPath pattern = folder;
    if (!pattern.Append("*.*"))
        return false;
    XFindFile find;
    bool more = find.FindFirst(pattern);
    // Files of this folder first, then its sub-folders.
    for (; more; more = find.FindNext()) {
        if (!find.IsDirectory() && strcasecmp(find.GetFileName(), file) == 0) {
            found = relative;
            return found.Append(find.GetFileName());
        }
    }
    more = find.FindFirst(pattern);
    for (; more; more = find.FindNext()) {
        if (!find.IsDirectory() || find.IsDots() || find.IsLink())
            continue;
        XPath below = folder;
        XPath belowRelative = relative;
        if (!below.Append(find.GetFileName()) || !below.Append("\\") || !belowRelative.Append(find.GetFileName()) ||
            !belowRelative.Append("\\"))
            continue;
        if (Search(below, belowRelative, file, found, depth + 1))
            return true;
    }
    return false;
}

}  // namespace

bool FindMeshFile(const XResourcePathState& paths, const char* name, XPath& out)
{
    if (!name || !*name || !IsContainedName(name))
        return false;
    XPath top;
    if (!GetResourcePath(paths, top, RESOURCE_PATH_RTG, nullptr, RESOURCE_SUBFOLDER_MEDIA_PC))
        return false;
    XPath file(name);
    XPath found;
    if (!file.Append(".gltf") || !Search(top, XPath(""), file, found, 0)) {
        file.Set(name);
        if (!SetFileExtension(file, ".glb") || !Search(top, XPath(""), file, found, 0))
            return false;
    }
    out = top;
    return out.Append(found);
}
