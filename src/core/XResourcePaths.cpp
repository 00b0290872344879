/*
 * Joins root, sub-folder, kind folder, language folder and name into one path, driven by tables
 * indexed by the enum values. BuildPath does the joining for GetResourcePath, and the language
 * probe, folder creation and prefix stripping all go through that function, so a table change
 * reaches each of them. The tree search is separate: it walks real folders from a mask and uses
 * neither the tables nor the state. Settings come in through the state argument and are only read
 * here.
 */
#include "core/XResourcePaths.h"

#include "core/XFileSystem.h"
#include "core/XFindFile.h"
#include "platform/os/File.h"
#include "platform/steam/SteamServices.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

struct KindRecord {
    const char* folder;
    const char* extension;  // null: none; "" for the texture kind, which takes the state's
};

// Indexed by RESOURCE_PATH_KIND, so rows must keep the enum's order. The extension is read only
// for the kinds TakesExtension lists.
const KindRecord kKinds[RESOURCE_PATH_KIND_COUNT] = {
    {"", nullptr},
    {"scene\\", nullptr},
    {"dialog\\", nullptr},
    {"movies\\", ".bik"},
    {"interface\\common\\", ".tga"},
    {"interface\\", ".tga"},
    {"bin\\", nullptr},
    {"rtgbin\\", ".bin"},
    {"particles\\", ".bin"},
    {"textures\\", ""},
    {"menu\\", nullptr},
    {"items\\", nullptr},
    {"fonts\\", nullptr},
    {"sound\\", nullptr},
    {"sound\\", nullptr},
    {"", nullptr},
    {"rtg\\", nullptr},
    {"rtgtxt\\", nullptr},
    {"profiles\\", nullptr},
    {"effects\\", ".fx"},
    {"database\\", nullptr},
    {"rtgbin", nullptr},
    {"lightmaps", nullptr},
};

// Indexed by RESOURCE_SUBFOLDER; a null entry (0 and 2) adds no folder level.
const char* const kSubFolders[RESOURCE_SUBFOLDER_COUNT] = {
    nullptr, "design", nullptr, "media\\indep", "media\\PC", "media\\Xbox360",
};

const char* const kLanguageNames[kLanguageCount] = {
    "English", "English", "Japanese", "German", "French", "French",
    "Spanish", "Italian", "Korean", "Chinese", "Chinese (Simplified)", "Portuguese",
};

// Parallel to kLanguageNames. Indices 4 and 5 share the name "French" but differ in code, so they
// share name-based files and not language folders.
const char* const kLanguageCodes[kLanguageCount] = {
    "en", "en", "jp", "de", "fr", "ca", "es", "it", "kr", "cn", "cn-s", "pt",
};

// For these kinds the sub-folder argument has no effect on the path, though BuildPath still
// rejects one out of range.
bool NeverUnderSubFolder(int kind)
{
    return kind == RESOURCE_PATH_MOVIE || kind == RESOURCE_PATH_SOUND ||
           kind == RESOURCE_PATH_SOUND_LOCALIZED || kind == RESOURCE_PATH_DATABASE;
}

// Outside archive mode the localized sound kind resolves to the same folder as plain sound; in
// archive mode language 3 adds "de" below it.
bool HasLanguageFolder(const XResourcePathState& state, int kind)
{
    if (kind == RESOURCE_PATH_INTERFACE)
        return true;
    return state.m_bArchiveMode && (kind == RESOURCE_PATH_SOUND_LOCALIZED || kind == RESOURCE_PATH_DATABASE);
}

// Must agree with the extension column of kKinds: an extension added to a row has no effect until
// its kind is listed here.
bool TakesExtension(int kind)
{
    switch (kind) {
    case RESOURCE_PATH_MOVIE:
    case RESOURCE_PATH_INTERFACE_COMMON:
    case RESOURCE_PATH_INTERFACE:
    case RESOURCE_PATH_RTGBIN:
    case RESOURCE_PATH_PARTICLES:
    case RESOURCE_PATH_TEXTURES:
    case RESOURCE_PATH_EFFECTS:
        return true;
    default:
        return false;
    }
}

// With the default state, kind 9 and sub-folder 4 the pieces are ".", "media\PC", "textures\", the
// name and ".dds". On failure 'out' may hold a partial path, which GetResourcePath clears.
bool BuildPath(const XResourcePathState& state, XPath& out, int kind, const char* name, int subFolder)
{
    if (kind < 0 || kind >= RESOURCE_PATH_KIND_COUNT || subFolder < 0 || subFolder >= RESOURCE_SUBFOLDER_COUNT)
        return false;
    // Checked before anything is joined, as the name is the one piece that does not come from the
    // state or the tables.
    if (name && !IsContainedName(name))
        return false;
    bool ok = out.Set(state.m_strRootPath.GetText());
    if (!NeverUnderSubFolder(kind) && kSubFolders[subFolder])
        ok = ok && out.AppendFolder(kSubFolders[subFolder]);
    ok = ok && out.AppendFolder(kind == RESOURCE_PATH_SEPARATOR ? nullptr : kKinds[kind].folder);
    if (HasLanguageFolder(state, kind))
        ok = ok && out.AppendWithExtension(GetLanguageCodeOf(state.m_nLanguage), "\\");
    if (!name || !ok)
        return ok;
    // A lightmap name is itself a folder, so it is appended as one and gets no extension.
    if (kind == RESOURCE_PATH_LIGHTMAPS)
        return out.AppendFolder(name);
    const char* extension = nullptr;
    if (TakesExtension(kind))
        extension = kind == RESOURCE_PATH_TEXTURES ? state.m_strTextureExtension.GetText() : kKinds[kind].extension;
    return out.AppendWithExtension(name, extension);
}

// The folder part of a pattern: everything before its last component ("." when there is none).
bool MaskFolder(const char* mask, XPath& folder)
{
    if (!folder.Set(mask))
        return false;
    char* text = folder.GetBuffer();
    char* last = std::strrchr(text, '\\');
    // Both separators count and the later one wins: "a/b\*.*" gives "a/b".
    if (char* slash = std::strrchr(text, '/'); slash && (!last || slash > last))
        last = slash;
    if (last)
        *last = 0;
    else
        folder.Set(".");
    return true;
}

// Entries are taken in listing order, so a sub-folder listed before a matching file is searched to
// the bottom first. 'relativePath' grows on the way down and keeps its value on success; a file
// directly in the mask's folder adds nothing to it.
bool SearchTree(XString& relativePath, const char* mask, const char* fileName, int depth)
{
    // Deep enough for any real data tree; bounds the recursion whatever the folders hold.
    if (depth > 64)
        return false;
    XPath folder;
    if (!MaskFolder(mask, folder))
        return false;
    XFindFile find;
    for (bool more = find.FindFirst(mask); more; more = find.FindNext()) {
        if (find.IsDots())
            continue;
        if (find.IsDirectory()) {
            if (find.IsLink())
                continue;
            // Restored below when the branch fails, so a dead end leaves no trace in the result.
            const XString saved(relativePath);
            if (!relativePath.IsEmpty())
                relativePath.Append("\\");
            relativePath.Append(find.GetFileName());
            XPath childMask;
            // The caller's pattern filters the top level only; deeper levels list everything. A
            // child path that does not fit skips that folder and the search goes on.
            if (childMask.Set(folder) && childMask.AppendFolder(find.GetFileName(), "\\*.*") &&
                SearchTree(relativePath, childMask, fileName, depth + 1))
                return true;
            relativePath = saved;
        } else if (XString(find.GetFileName()).CompareNoCase(fileName) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

const char* GetLanguageNameOf(int language)
{
    return kLanguageNames[language >= 0 && language < kLanguageCount ? language : 0];
}

const char* GetLanguageCodeOf(int language)
{
    return kLanguageCodes[language >= 0 && language < kLanguageCount ? language : 0];
}

// A null or unlisted name gives 0, the same value as "english", so callers cannot tell the two
// apart.
int LanguageFromSteamName(const char* steamLanguage)
{
    struct Known { const char* name; int language; };
    static const Known kKnown[] = {{"english", 0}, {"german", 3}, {"french", 4}, {"spanish", 6}, {"italian", 7}};
    if (!steamLanguage)
        return 0;
    for (const Known& k : kKnown) {
        if (XString(steamLanguage).CompareNoCase(k.name) == 0)
            return k.language;
    }
    return 0;
}

// Works on the text alone, without touching the disk. Null and empty names pass.
bool IsContainedName(const char* name)
{
    if (!name)
        return true;
    if (name[0] == '\\' || name[0] == '/')
        return false;
    // Also refuses a drive-relative name such as "c:file", which has no separator after the colon.
    if (std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
        return false;
    for (const char* c = name; *c;) {
        const char* componentEnd = c;
        while (*componentEnd && *componentEnd != '\\' && *componentEnd != '/')
            ++componentEnd;
        // Only a component that is exactly ".." is refused: "a\..\b" fails, "a..b" passes.
        if (componentEnd - c == 2 && c[0] == '.' && c[1] == '.')
            return false;
        c = *componentEnd ? componentEnd + 1 : componentEnd;
    }
    return true;
}

bool GetResourcePath(const XResourcePathState& state, XPath& out, int kind, const char* name, int subFolder)
{
    if (BuildPath(state, out, kind, name, subFolder))
        return true;
    out.Set("");
    return false;
}

int ProbeLanguage(const XResourcePathState& state, bool steamAvailable, int steamLanguage)
{
    if (!steamAvailable)
        return 0;
    // Language 3 looks for "Hud_German.bin". The dialog kind has no language folder, so the probe
    // does not depend on the language already in the state.
    auto tableExists = [&](int language) {
        char name[64];
        std::snprintf(name, sizeof(name), "%s_%s.bin", "Hud", GetLanguageNameOf(language));
        XPath path;
        return GetResourcePath(state, path, RESOURCE_PATH_DIALOG, name, RESOURCE_SUBFOLDER_MEDIA_PC) &&
               FileExists(path);
    };
    if (steamLanguage >= 0 && steamLanguage < kLanguageCount && tableExists(steamLanguage))
        return steamLanguage;
    // Lowest index wins, so of two languages sharing a name the loop can return only the first: 0
    // before 1, 4 before 5.
    for (int language = 0; language < kLanguageCount; ++language) {
        if (tableExists(language))
            return language;
    }
    return 0;
}

int ProbeLanguage(const XResourcePathState& state)
{
    return ProbeLanguage(state, steam::IsUserLoggedOn(), LanguageFromSteamName(steam::GetCurrentGameLanguage()));
}

// The result reports only whether the full path could be built, not whether the folder exists.
// Folders inside 'name' are not created.
bool CreateResourceFolder(const XResourcePathState& state, XPath& out, int kind, const char* name, int subFolder)
{
    XPath folder;
    if (GetResourcePath(state, folder, kind, nullptr, subFolder) && !FileExists(folder))
        os::CreateDirectory(folder);
    return GetResourcePath(state, out, kind, name, subFolder);
}

// 'path' stays lower-cased even when the folder is not found in it.
void MakeResourceRelative(const XResourcePathState& state, XString& path, int kind)
{
    LowerAscii(path);
    XPath folderPath;
    if (!GetResourcePath(state, folderPath, kind, nullptr, RESOURCE_SUBFOLDER_DESIGN))
        return;
    XString folder(folderPath.GetText());
    LowerAscii(folder);
    // The match may start anywhere, so whatever precedes the folder is cut along with it; a path
    // equal to the folder becomes empty.
    const char* found = std::strstr(path.GetText(), folder.GetText());
    if (found)
        path.RemoveFromStart(static_cast<int>(found - path.GetText()) + folder.GetLength());
}

// Text already in 'relativePath' is kept as a prefix of the result, so pass it empty for a path
// relative to the mask's folder. A failed search leaves it unchanged.
bool FindFileInTree(XString& relativePath, const char* mask, const char* fileName)
{
    if (!mask || !fileName)
        return false;
    return SearchTree(relativePath, mask, fileName, 0);
}
