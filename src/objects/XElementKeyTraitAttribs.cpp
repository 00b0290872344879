/*
 * Builds the keys of array elements from the member's key and an index counted from 0. Each
 * GetElementKey picks either a name table, through NamedKey, or a count, through NumberedKey. Both
 * helpers return null for an index they refuse and otherwise hand over to the public formatting
 * functions, which do no index check themselves.
 */
#include "objects/XElementKeyTraitAttribs.h"

namespace {

// The position in each list is the element's index, so the order must follow that of the array
// elements.
constexpr const char* kShakeAxes[] = {"Up-Down", "Side-Side", "Back-Forth"};
constexpr const char* kRanges[] = {"Sight", "Interact"};

char* NamedKey(char* buffer, size_t size, const char* key, const XEnumNameTable& names, int index)
{
    // The index is shifted by the table's first value: with a first value of 5, index 2 asks for
    // the name of 7. Having no name is what refuses an index here, not the array's size.
    const char* name = names.NameOf(names.first + index);
    if (!name) {
        XTextWriter(buffer, size);
        return nullptr;
    }
    return FormatNamedElementKey(buffer, size, key, name);
}

template <size_t N>
XEnumNameTable Names(const char* const (&names)[N])
{
    // N is deduced from the array, so the count follows when a name is added.
    return XEnumNameTable{names, static_cast<int>(N), 0};
}

char* NumberedKey(char* buffer, size_t size, const char* key, const char* separator, int index, int count)
{
    if (index < 0 || index >= count) {
        XTextWriter(buffer, size);
        return nullptr;
    }
    // Numbers start at 1: with key "Spawn", an empty separator and a count of 3, index 2 gives
    // "Spawn3" and index 3 is refused above.
    return FormatNumberedElementKey(buffer, size, key, separator, index + 1);
}

}  // namespace

char* FormatNamedElementKey(char* buffer, size_t size, const char* key, const char* name)
{
    XTextWriter out(buffer, size);
    out.Append(key);
    out.AppendChar('.');
    out.Append(name);
    return buffer;
}

char* FormatNumberedElementKey(char* buffer, size_t size, const char* key, const char* separator, int number)
{
    XTextWriter out(buffer, size);
    out.Append(key);
    out.Append(separator);
    out.AppendInt(number);
    return buffer;
}

char* XUIColorsTraitAttrib::GetElementKey(char* buffer, size_t size, const char* key, int index) const
{
    return NamedKey(buffer, size, key, EnumNameTable<UI_COLORS>(), index);
}

char* XCameraShakeInfoTraitAttrib::GetElementKey(char* buffer, size_t size, const char* key, int index) const
{
    return NamedKey(buffer, size, key, Names(kShakeAxes), index);
}

char* XRangesTraitAttrib::GetElementKey(char* buffer, size_t size, const char* key, int index) const
{
    return NamedKey(buffer, size, key, Names(kRanges), index);
}

char* XPopupScoreInfoTraitAttrib::GetElementKey(char* buffer, size_t size, const char* key, int index) const
{
    // The count repeats the array size in the class's base type, and the two must change together.
    return NumberedKey(buffer, size, key, " ", index, 4);
}

char* XSpawnInfoTraitAttrib::GetElementKey(char* buffer, size_t size, const char* key, int index) const
{
    return NumberedKey(buffer, size, key, "", index, 3);
}

char* XHitEffectsTraitAttrib::GetElementKey(char* buffer, size_t size, const char* key, int index) const
{
    return NamedKey(buffer, size, key, EnumNameTable<MATERIAL_TYPE>(), index);
}
