#pragma once
// The resource group list "resources.txt": which resources load at start (the global list),
// for each region and each of its areas, and for each HUD and menu, when the game runs from
// loose files. A line's only token is its first, cut at tab, CR and LF (spaces belong to the
// token, so indentation is done with tabs); "{" and "}" nest. At depth 0 the sections
// "[Global]", "[Regions]", "[HUDS]" and "[Menus]" are chosen; the depth then decides whether
// a token names a record ("[RegionA]": the text between the brackets), chooses "[Common]" or
// "[Areas]" in a region, chooses a list by its header ("Textures", "RTGs", ...) or adds a name
// to the current list. Unknown tokens in header places are ignored; a name that would need a
// record that does not exist yet is dropped. Comparisons are exact and case-sensitive.
//
// XResourceLists holds the records and the reader's state (depth, section, subsection,
// current list), which a second read does not reset: it resumes where the first ended and
// appends a second copy of every record. Lines longer than 4094 characters are read in
// pieces of 4094, each piece a line of its own. Game thread only.

#include "core/TArray.h"
#include "core/TAutoPtr.h"
#include "core/XString.h"

#include <cstddef>

// The list headers, by list number.
enum XResourceListKind : int {
    RESOURCE_LIST_NONE = 0,
    RESOURCE_LIST_RTGS = 1,
    RESOURCE_LIST_PARTICLES = 2,
    RESOURCE_LIST_TEXTURES = 3,
    RESOURCE_LIST_INTERFACE_TEXTURES = 4,
    RESOURCE_LIST_LOCALIZED_INTERFACE_TEXTURES = 5,
    RESOURCE_LIST_CUBE_TEXTURES = 6,
    RESOURCE_LIST_SKYBOX_TEXTURES = 7,
    RESOURCE_LIST_COUNT = 8,
};

struct XResourceList {
    XString name;
    TArray<XString> lists[RESOURCE_LIST_COUNT - 1];  // by list number - 1; duplicates kept

    const TArray<XString>& GetList(int listKind) const { return lists[listKind - 1]; }
};

struct XResourceRegion {
    XString name;
    XResourceList common;
    TArray<TAutoPtr<XResourceList>> areas;
};

class XResourceLists {
public:
    static constexpr size_t kLinePiece = 4094;

    // False when the file cannot be opened (nothing changes); true once it has been read.
    bool ReadFile(const char* path);
    void ReadText(const char* text, size_t length);

    const XResourceList& GetGlobal() const { return m_global; }
    int GetRegionCount() const { return m_regions.GetCount(); }
    const XResourceRegion& GetRegion(int index) const { return *m_regions[index]; }
    int GetHudCount() const { return m_huds.GetCount(); }
    const XResourceList& GetHud(int index) const { return *m_huds[index]; }
    int GetMenuCount() const { return m_menus.GetCount(); }
    const XResourceList& GetMenu(int index) const { return *m_menus[index]; }

private:
    enum Section { SECTION_GLOBAL = 0, SECTION_REGIONS = 1, SECTION_HUDS = 2, SECTION_MENUS = 3 };
    enum Subsection { SUBSECTION_COMMON = 0, SUBSECTION_AREAS = 1 };

    void ReadToken(const char* token);
    // A header chooses the current list; any other token joins it (when there is one).
    void Classify(XResourceList* record, const char* token);
    XResourceList* LastRecord(TArray<TAutoPtr<XResourceList>>& records);
    XResourceRegion* LastRegion();
    XResourceList* LastArea();
    static XResourceList* NewRecord(TArray<TAutoPtr<XResourceList>>& records, const char* token);

    XResourceList m_global;
    TArray<TAutoPtr<XResourceRegion>> m_regions;
    TArray<TAutoPtr<XResourceList>> m_huds;
    TArray<TAutoPtr<XResourceList>> m_menus;

    int m_depth = 0;
    int m_section = SECTION_GLOBAL;
    int m_subsection = SUBSECTION_COMMON;
    int m_currentList = RESOURCE_LIST_NONE;
};
