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

// The top folder and the path below it of the name's source file.
bool FindMeshFileParts(const XResourcePathState& paths, const char* name, XPath& top, XPath& found)
{
    if (!name || !*name || !IsContainedName(name))
        return false;
    if (!GetResourcePath(paths, top, RESOURCE_PATH_RTG, nullptr, RESOURCE_SUBFOLDER_MEDIA_PC))
        return false;
    XPath file(name);
    if (!file.Append(".gltf") || !Search(top, XPath(""), file, found, 0)) {
        file.Set(name);
        if (!SetFileExtension(file, ".glb") || !Search(top, XPath(""), file, found, 0))
            return false;
    }
    return true;
}

}  // namespace

bool FindMeshFile(const XResourcePathState& paths, const char* name, XPath& out)
{
    XPath top;
    XPath found;
    if (!FindMeshFileParts(paths, name, top, found))
        return false;
    out = top;
    return out.Append(found);
}

bool FindRelativeMeshFile(const XResourcePathState& paths, const char* name, XPath& out)
{
    XPath top;
    return FindMeshFileParts(paths, name, top, out);
}
