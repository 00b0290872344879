#pragma once
// Where the engine's files live. Every file read or written by name is located from a root
// folder, an optional platform sub-folder, a folder per resource kind, an optional language
// folder, the name and an extension per kind. Paths are built with "\" between folders, as
// the platform layer expects. The state the resolver reads (root, archive mode, language,
// texture extension) is owned by the engine. Game thread only.
//
// A name handed to the resolver comes from data, scripts or players: one that is absolute or
// climbs with ".." is refused, so no resource path leaves the root.

#include "core/XPath.h"
#include "core/XString.h"

enum RESOURCE_PATH_KIND : int {
    RESOURCE_PATH_ROOT = 0,
    RESOURCE_PATH_SCENE = 1,
    RESOURCE_PATH_DIALOG = 2,
    RESOURCE_PATH_MOVIE = 3,
    RESOURCE_PATH_INTERFACE_COMMON = 4,
    RESOURCE_PATH_INTERFACE = 5,
    RESOURCE_PATH_BIN = 6,
    RESOURCE_PATH_RTGBIN = 7,
    RESOURCE_PATH_PARTICLES = 8,
    RESOURCE_PATH_TEXTURES = 9,
    RESOURCE_PATH_MENU = 10,
    RESOURCE_PATH_ITEMS = 11,
    RESOURCE_PATH_FONTS = 12,
    RESOURCE_PATH_SOUND = 13,
    RESOURCE_PATH_SOUND_LOCALIZED = 14,
    RESOURCE_PATH_SEPARATOR = 15,
    RESOURCE_PATH_RTG = 16,
    RESOURCE_PATH_RTGTXT = 17,
    RESOURCE_PATH_PROFILES = 18,
    RESOURCE_PATH_EFFECTS = 19,
    RESOURCE_PATH_DATABASE = 20,
    RESOURCE_PATH_RTGBIN_FOLDER = 21,
    RESOURCE_PATH_LIGHTMAPS = 22,
    RESOURCE_PATH_KIND_COUNT = 23,
};

enum RESOURCE_SUBFOLDER : int {
    RESOURCE_SUBFOLDER_NONE = 0,
    RESOURCE_SUBFOLDER_DESIGN = 1,
    RESOURCE_SUBFOLDER_NONE_2 = 2,
    RESOURCE_SUBFOLDER_MEDIA_INDEP = 3,
    RESOURCE_SUBFOLDER_MEDIA_PC = 4,
    RESOURCE_SUBFOLDER_MEDIA_XBOX360 = 5,
    RESOURCE_SUBFOLDER_COUNT = 6,
};

constexpr int kLanguageCount = 12;

// The name used in file names ("English") and the code used as a folder name ("en");
// an index outside 0..11 reads as English.
const char* GetLanguageNameOf(int language);
const char* GetLanguageCodeOf(int language);
// The engine's language for the game language the Steam client reports ("german" gives 3);
// anything it does not know is English.
int LanguageFromSteamName(const char* steamLanguage);

struct XResourcePathState {
    XString m_strRootPath{"."};
    bool m_bArchiveMode = false;
    int m_nLanguage = 0;
    XString m_strTextureExtension{".dds"};
};

// Builds the path of 'name' (the folder only, ending with "\", when 'name' is null) of the
// given kind under the given sub-folder. False, with an empty path, for an unknown kind or
// sub-folder, a refused name, or a path that does not fit.
bool GetResourcePath(const XResourcePathState& state, XPath& out, int kind, const char* name, int subFolder);

// True when 'name' stays below the folder it is appended to: not absolute, no drive, no ".."
// component.
bool IsContainedName(const char* name);

// The language to use: English without Steam; else the one Steam reports when its HUD string
// table exists; else the first language whose table exists; else English.
int ProbeLanguage(const XResourcePathState& state, bool steamAvailable, int steamLanguage);
// The same, asking the Steam client.
int ProbeLanguage(const XResourcePathState& state);

// Creates the kind's folder (one level, failures ignored), then resolves the full path.
bool CreateResourceFolder(const XResourcePathState& state, XPath& out, int kind, const char* name, int subFolder);

// Lower-cases 'path' and, when it contains the kind's folder under "design", keeps only what
// follows that folder.
void MakeResourceRelative(const XResourcePathState& state, XString& path, int kind);

// Depth-first search below the folder of 'mask' (a pattern such as "root\*.*") for a file
// named 'fileName' (any case). On success 'relativePath' holds the sub-folder path where it was
// found. Symbolic links to folders are not entered, so a link loop cannot trap the search.
bool FindFileInTree(XString& relativePath, const char* mask, const char* fileName);
