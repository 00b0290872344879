/*
 * Recognises bracketed tags in wide text and writes numbers with thousands separators. Both
 * matchers measure the name between the delimiters first, then look it up in their table ignoring
 * case, and return the length of the whole tag so that the caller can step over it. The out
 * parameters are written only on a match.
 */
#include "render/XFontTags.h"

#include <cstdio>

namespace {

struct ButtonTag {
    const char* name;
    char16_t glyph;
};

const ButtonTag kButtonTags[] = {
    {"a", 0x21}, {"b", 0x22}, {"x", 0x23}, {"y", 0x24}, {"st", 0x25}, {"bk", 0x26}, {"up", 0x2C}, {"l", 0x2C},
    {"r", 0x2C}, {"lr", 0x34}, {"ud", 0x35}, {"dp", 0x2C}, {"ls", 0x2F}, {"rs", 0x30}, {"dn", 0x2C}, {"un", 0x27},
    {"lj", 0x2D}, {"rj", 0x2E}, {"lb", 0x29}, {"rb", 0x2A}, {"lt", 0x31}, {"rt", 0x32}, {"lk", 0x33}, {"fm", 0x28},
};

// The position is the style number, so "i" and "u" must stay first to agree with XTextStyle.
const char* const kStyleTags[TEXT_STYLE_COUNT] = {"i", "u", "h1", "h2", "im", "br", "p", "sp", "c2", "e"};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// True when the 'length' characters at 'text' equal 'name' (lower case) ignoring case.
bool NameIs(const char16_t* text, int length, const char* name)
{
    for (int i = 0; i < length; ++i) {
        if (!name[i] || Lower(text[i]) != static_cast<char16_t>(name[i]))
            return false;
    }
    // The table name must end here too, or "l" would match "lr".
    return name[length] == 0;
}

// The length of the name between 'open' and 'close' at 'text' (1 or 2), else 0.
int BracketedName(const char16_t* text, char16_t open, char16_t close)
{
    // Each character is read only after the one before it proved not to be the terminator, so a
    // text that ends inside a tag is not overrun.
    if (text[0] != open || !text[1] || text[1] == close)
        return 0;
    if (text[2] == close)
        return 1;
    if (text[2] && text[3] == close)
        return 2;
    return 0;
}

}  // namespace

int MatchButtonTag(const char16_t* text, char16_t& glyph)
{
    const int length = BracketedName(text, u'[', u']');
    if (!length)
        return 0;
    for (const ButtonTag& tag : kButtonTags) {
        if (NameIs(text + 1, length, tag.name)) {
            glyph = tag.glyph;
            return length + 2;
        }
    }
    return 0;
}

int MatchStyleTag(const char16_t* text, int& style, bool& on)
{
    const int length = BracketedName(text, u'<', u'>');
    if (!length)
        return 0;
    const bool closing = text[1] == u'/';
    // "</p>" switches "p" off, but "</>" is no tag, and "</h1>" is too long for BracketedName and
    // stays literal.
    if (closing && length != 2)
        return 0;
    const char16_t* name = closing ? text + 2 : text + 1;
    const int nameLength = closing ? 1 : length;
    for (int i = 0; i < TEXT_STYLE_COUNT; ++i) {
        if (NameIs(name, nameLength, kStyleTags[i])) {
            style = i;
            on = !closing;
            return length + 2;
        }
    }
    return 0;
}

bool ContainsKeyboardTag(const char16_t* tag)
{
    for (const char16_t* p = tag; *p; ++p) {
        if (p[0] == u'[' && p[1] == u'L' && p[2] == u'K' && p[3] == u']')
            return true;
    }
    return false;
}

void FormatNumberWithCommas(char16_t* buffer, int capacity, int32_t value)
{
    if (!buffer || capacity <= 0)
        return;
    char digits[32];
    const int length = std::snprintf(digits, sizeof(digits), "%d", value);
    int out = 0;
    for (int i = 0; i < length && out + 1 < capacity; ++i) {
        const bool first = i == 0 || (i == 1 && digits[0] == '-');
        // A comma goes where a multiple of three digits is left: 1234567 gets one before the 2 and
        // the 5. 'first' keeps -123 from becoming "-,123".
        if (!first && digits[i] != '-' && (length - i) % 3 == 0) {
            // The comma needs room for itself, a digit and the terminator; otherwise the number is
            // cut here, without a trailing comma.
            if (out + 2 >= capacity)
                break;
            buffer[out++] = u',';
        }
        buffer[out++] = static_cast<char16_t>(digits[i]);
    }
    buffer[out] = 0;
}
