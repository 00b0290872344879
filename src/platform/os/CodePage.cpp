/*
 * Converts zero-terminated text between 16-bit units and either Windows-1252 or UTF-8. The two
 * public converters choose by code page: UTF-8 has a routine for each direction, while
 * Windows-1252 runs through ConvertAll with a function for one character. Results count the
 * terminator, so even an empty text gives 1 and 0 is left to mean failure.
 */
#include "platform/os/CodePage.h"

#include <cstdint>

namespace os {
namespace {

// Bytes 0x80-0x9F of Windows-1252. The five bytes the code page leaves undefined map to
// the C1 control character of the same value, as the system conversion does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsWindows1252(unsigned codePage)
{
    return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == CP_WINDOWS_1252;
}

} // namespace

// Outside 0x80-0x9F the byte and the wide character have the same value: 0xE9 stays 0xE9, while
// 0x80 becomes 0x20AC through the table.
char16_t Windows1252ToWide(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

namespace {

// Searches the table backwards for what is not the same in both forms: 0x20AC is found at index 0
// and gives 0x80. Units are seen one at a time, so a surrogate pair becomes two question marks.
char WideToByte(char16_t wide)
{
    if (wide < 0x80 || (wide >= 0xA0 && wide <= 0xFF))
        return static_cast<char>(wide);
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == wide)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// One unit in gives one unit out, so 'written' is the index into both source and destination.
template <class From, class To, class Convert>
size_t ConvertAll(const From* src, To* dest, size_t destSize, Convert convert)
{
    if (!src || !dest || destSize == 0)
        return 0;
    size_t written = 0;
    for (; src[written] != 0; ++written) {
        // Keeps one place for the terminator: a destSize of 4 holds three characters, and a fourth
        // stops here with 3 + 1 >= 4.
        if (written + 1 >= destSize) {
            dest[written] = 0;
            return 0;
        }
        dest[written] = convert(src[written]);
    }
    dest[written] = 0;
    return written + 1;
}

} // namespace

namespace {

// A surrogate pair gives one four-byte sequence; a lone surrogate gives U+FFFD.
size_t ConvertWideToUtf8(const char16_t* src, char* dest, size_t destBytes)
{
    if (!src || !dest || destBytes == 0)
        return 0;
    size_t written = 0;
    for (const char16_t* c = src; *c; ++c) {
        char32_t value = *c;
        // Reading c[1] stays inside the text, since c[0] is not the terminator; at the end of the
        // text c[1] is 0, which is no low surrogate.
        if (value >= 0xD800 && value <= 0xDBFF && c[1] >= 0xDC00 && c[1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            value = 0x10000 + ((value - 0xD800) << 10) + (static_cast<char32_t>(c[1]) - 0xDC00);
            ++c;
        } else if (value >= 0xD800 && value <= 0xDFFF) {
            value = 0xFFFD;
        }
        unsigned char bytes[4];
        size_t count;
        if (value < 0x80) {
            bytes[0] = static_cast<unsigned char>(value);
            count = 1;
        } else if (value < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (value >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            count = 2;
        } else if (value < 0x10000) {
            // For example 0x20AC splits into 2, 0x02 and 0x2C, giving the bytes E2 82 AC.
            bytes[0] = static_cast<unsigned char>(0xE0 | (value >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<unsigned char>(0xF0 | (value >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((value >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((value >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (value & 0x3F));
            count = 4;
        }
        // The whole sequence and the terminator must fit before any byte is stored, so a cut text
        // never ends in half a character.
        if (written + count + 1 > destBytes) {
            dest[written] = 0;
            return 0;
        }
        for (size_t i = 0; i < count; ++i)
            dest[written++] = static_cast<char>(bytes[i]);
    }
    dest[written] = 0;
    return written + 1;
}

} // namespace

// An unknown code page empties 'dest', so a caller that ignores the result finds no old text
// there.
size_t ConvertWideToCodePage(unsigned codePage, const char16_t* src, char* dest, size_t destBytes)
{
    if (codePage == CP_UTF8)
        return ConvertWideToUtf8(src, dest, destBytes);
    if (!IsWindows1252(codePage)) {
        if (dest && destBytes)
            dest[0] = 0;
        return 0;
    }
    return ConvertAll(src, dest, destBytes, WideToByte);
}

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes one character at 'text' and advances past it. A malformed sequence gives U+FFFD and
// is skipped up to the first byte that cannot continue it (the maximal subpart), so a stray
// lead byte never swallows the terminator or the character after it.
char32_t DecodeUtf8(const unsigned char*& text)
{
    // The lead byte is consumed whatever follows, which guarantees that the caller's loop moves
    // forward.
    const unsigned char lead = *text++;
    if (lead < 0x80)
        return lead;
    int more;
    unsigned char low = 0x80, high = 0xBF;   // the range of the first continuation byte
    char32_t value;
    // C0 and C1 are left out because they could only begin overlong forms; they end in the last
    // branch, like stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;          // no overlong forms
        else if (lead == 0xED)
            high = 0x9F;         // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;         // nothing past U+10FFFF
    } else {
        return kReplacementCharacter;
    }
    for (int i = 0; i < more; ++i) {
        const unsigned char next = *text;
        // The byte is tested before 'text' moves past it, so it is decoded afresh next time: E2 82
        // 41 gives U+FFFD and then 'A'. A terminator fails the range too and still ends the loop.
        if (next < low || next > high)
            return kReplacementCharacter;
        value = (value << 6) | (next & 0x3F);
        ++text;
        // The narrowed range holds for the first continuation byte alone.
        low = 0x80;
        high = 0xBF;
    }
    return value;
}

size_t ConvertUtf8ToWide(const char* src, char16_t* dest, size_t destChars)
{
    if (!src || !dest || destChars == 0)
        return 0;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(src);
    size_t written = 0;
    while (*text) {
        const char32_t value = DecodeUtf8(text);
        const size_t units = value > 0xFFFF ? 2 : 1;
        // Equality fails too, because the terminator needs a place: a destChars of 3 takes a pair
        // (0 + 2 < 3), a destChars of 2 does not.
        if (written + units >= destChars) {
            dest[written] = 0;
            return 0;
        }
        if (units == 2) {
            // For example 0x1F600 less 0x10000 is 0xF600; its upper bits 0x3D give D83D and its
            // lower ten, 0x200, give DE00.
            dest[written++] = static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            dest[written++] = static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            dest[written++] = static_cast<char16_t>(value);
        }
    }
    dest[written] = 0;
    return written + 1;
}

} // namespace

size_t ConvertCodePageToWide(unsigned codePage, const char* src, char16_t* dest, size_t destChars)
{
    if (codePage == CP_UTF8)
        return ConvertUtf8ToWide(src, dest, destChars);
    if (!IsWindows1252(codePage)) {
        if (dest && destChars)
            dest[0] = 0;
        return 0;
    }
    return ConvertAll(src, dest, destChars,
                      [](char c) { return Windows1252ToWide(static_cast<unsigned char>(c)); });
}

} // namespace os
