/*
 * Converts enumerated values to and from text through a name table, with plain numbers as the
 * fallback. Font names come from strings the scene lends through one shared pointer.
 */
#include "objects/XEnumTraitAttribute.h"

namespace {

const XString* g_fontNames = nullptr;

}  // namespace

void EnumValueToText(const XEnumNameTable& table, int value, char* buffer, size_t size)
{
    if (const char* name = table.NameOf(value)) {
        XTextWriter(buffer, size).Append(name);
        return;
    }
    IntToText(value, buffer, size);
}

bool EnumValueFromText(const XEnumNameTable& table, const char* text, int& value)
{
    if (!table.names) {
        value = TextToInt(text);
        return true;
    }
    return table.FindValue(text, value);
}

void XFontNameTraitAttrib::SetFontNames(const XString* names)
{
    // Only the pointer is kept, so the strings must stay alive until null or another set replaces
    // it.
    g_fontNames = names;
}

const char* const* XFontNameTraitAttrib::GetEnumNames() const
{
    // Rebuilt on each call: the names follow the scene file that was loaded last.
    static const char* table[kFontCount];
    // An empty first name counts as having no names, so font values then go as numbers.
    if (!g_fontNames || g_fontNames[0].IsEmpty())
        return nullptr;
    for (int i = 0; i < kFontCount; ++i)
        table[i] = g_fontNames[i].GetText();
    return table;
}
