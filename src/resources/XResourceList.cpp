/*
 * Turns the text of a resource list into records in a single pass. ReadFile loads the bytes,
 * ReadText cuts them into lines and hands each line's first token to ReadToken, which picks its
 * meaning from the brace depth, section and subsection. Classify then either switches the current
 * list or adds a name to the global record or the latest one of its kind. The order of lines alone
 * therefore decides where a name lands.
 */
#include "resources/XResourceList.h"

#include "core/XFile.h"
#include "core/XMemory.h"
#include "core/XTrace.h"

#include <cstring>

namespace {

// Indexed by list number; slot 0 is null because it stands for no list, so searches must start at
// 1.
const char* const kListHeaders[RESOURCE_LIST_COUNT] = {
    nullptr, "RTGs", "Particles", "Textures", "InterfaceTextures", "LocalizedInterfaceTextures", "CubeTextures",
    "SkyboxTextures",
};
// In the order of the Section values, because the matching index is stored as the section.
const char* const kSections[] = {"[Global]", "[Regions]", "[HUDS]", "[Menus]"};

bool IsLineDelimiter(char c)
{
    return c == '\t' || c == '\r' || c == '\n';
}

// The first token of the line, as strtok with "\t\r\n" cuts it; empty when there is none.
XString FirstToken(const char* line, size_t length)
{
    // For "\t\tTextures\r\n" start stops at 2 and end at 10, which gives "Textures".
    size_t start = 0;
    while (start < length && IsLineDelimiter(line[start]))
        ++start;
    size_t end = start;
    while (end < length && line[end] && !IsLineDelimiter(line[end]))
        ++end;
    return XString(line + start, static_cast<int>(end - start));
}

// The first piece of the token between the delimiters "[" and "]".
XString RecordName(const char* token)
{
    while (*token == '[' || *token == ']')
        ++token;
    size_t length = 0;
    while (token[length] && token[length] != '[' && token[length] != ']')
        ++length;
    return XString(token, static_cast<int>(length));
}

} // namespace

bool XResourceLists::ReadFile(const char* path)
{
    XFile file;
    if (!file.Open(path, true, false)) {
        ReportUnreadableFile(path);
        return false;
    }
    try {
        const int64_t size = file.GetSize();
        TArray<char> text;
        text.SetSize(static_cast<int>(size));
        file.Read(text.GetData(), static_cast<size_t>(size));
        ReadText(text.GetData(), static_cast<size_t>(size));
    } catch (QDV_EXCEPTION_TYPE kind) {
        TraceError("Resource list %s cannot be read (exception %d)", path, static_cast<int>(kind));
        return false;
    }
    return true;
}

void XResourceLists::ReadText(const char* text, size_t length)
{
    size_t position = 0;
    while (position < length) {
        // One fgets of 4095: up to 4094 characters, ending after a line feed.
        size_t end = position;
        // A line feed counts towards its piece. A line of 5000 characters with its line feed gives
        // pieces of 4094 and 906, and the second yields a token of its own.
        while (end < length && end - position < kLinePiece) {
            if (text[end++] == '\n')
                break;
        }
        const XString token = FirstToken(text + position, end - position);
        position = end;
        if (!token.IsEmpty())
            ReadToken(token.GetText());
    }
}

void XResourceLists::ReadToken(const char* token)
{
    if (std::strcmp(token, "{") == 0) {
        ++m_depth;
        return;
    }
    if (std::strcmp(token, "}") == 0) {
        --m_depth;
        return;
    }
    const bool regions = m_section == SECTION_REGIONS;
    const bool areas = regions && m_subsection == SUBSECTION_AREAS;
    TArray<TAutoPtr<XResourceList>>* interfaceRecords =
        m_section == SECTION_HUDS ? &m_huds : (m_section == SECTION_MENUS ? &m_menus : nullptr);
    // The depth counts the braces open before the token. An area's texture takes the longest way:
    // "[Regions]" at 0, the region at 1, "[Areas]" at 2, the area at 3, "Textures" at 4, the name
    // at 5.
    switch (m_depth) {
    case 0:
        for (int section = 0; section < 4; ++section) {
            if (std::strcmp(token, kSections[section]) == 0)
                m_section = section;
        }
        break;
    case 1:
        if (m_section == SECTION_GLOBAL) {
            // The global list has no record names, so headers come at depth 1 and names at 2;
            // Classify tells them apart.
            Classify(&m_global, token);
        } else if (regions) {
            TAutoPtr<XResourceRegion>* region = m_regions.AddNew();
            region->Reset(new XResourceRegion);
            (*region)->name = RecordName(token);
        } else {
            NewRecord(*interfaceRecords, token);
        }
        break;
    case 2:
        if (m_section == SECTION_GLOBAL) {
            Classify(&m_global, token);
        } else if (regions) {
            // The choice holds until the next of these two headers, also into a following region.
            if (std::strcmp(token, "[Common]") == 0)
                m_subsection = SUBSECTION_COMMON;
            else if (std::strcmp(token, "[Areas]") == 0)
                m_subsection = SUBSECTION_AREAS;
        } else {
            Classify(LastRecord(*interfaceRecords), token);
        }
        break;
    case 3:
        // Areas sit one level deeper than common lists, so this depth names an area in one and
        // holds a list header in the other.
        if (areas) {
            if (XResourceRegion* region = LastRegion())
                NewRecord(region->areas, token);
        } else if (regions) {
            XResourceRegion* region = LastRegion();
            Classify(region ? &region->common : nullptr, token);
        } else if (interfaceRecords) {
            Classify(LastRecord(*interfaceRecords), token);
        }
        break;
    case 4:
        if (areas) {
            Classify(LastArea(), token);
        } else if (regions) {
            XResourceRegion* region = LastRegion();
            Classify(region ? &region->common : nullptr, token);
        }
        break;
    case 5:
        if (areas)
            Classify(LastArea(), token);
        break;
    default:
        break;
    }
}

void XResourceLists::Classify(XResourceList* record, const char* token)
{
    // Headers are matched first, so a resource named exactly like one cannot be listed. The choice
    // outlives the record and stays until another header.
    for (int list = RESOURCE_LIST_RTGS; list < RESOURCE_LIST_COUNT; ++list) {
        if (std::strcmp(token, kListHeaders[list]) == 0) {
            m_currentList = list;
            return;
        }
    }
    // "Textures" is list 3 and fills lists[2].
    if (record && m_currentList != RESOURCE_LIST_NONE)
        record->lists[m_currentList - 1].Add(XString(token));
}

XResourceList* XResourceLists::NewRecord(TArray<TAutoPtr<XResourceList>>& records, const char* token)
{
    TAutoPtr<XResourceList>* record = records.AddNew();
    record->Reset(new XResourceList);
    (*record)->name = RecordName(token);
    return record->Get();
}

XResourceList* XResourceLists::LastRecord(TArray<TAutoPtr<XResourceList>>& records)
{
    const int count = records.GetCount();
    // An empty array gives null, which Classify takes as no place to put a name.
    return count > 0 ? records[count - 1].Get() : nullptr;
}

XResourceRegion* XResourceLists::LastRegion()
{
    const int count = m_regions.GetCount();
    return count > 0 ? m_regions[count - 1].Get() : nullptr;
}

XResourceList* XResourceLists::LastArea()
{
    XResourceRegion* region = LastRegion();
    return region ? LastRecord(region->areas) : nullptr;
}
