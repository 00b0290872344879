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

char16_t Windows1252ToWide(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

namespace {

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

template <class From, class To, class Convert>
size_t ConvertAll(const From* src, To* dest, size_t destSize, Convert convert)
{
    if (!src || !dest || destSize == 0)
        return 0;
    size_t written = 0;
    for (; src[written] != 0; ++written) {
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

size_t ConvertWideToCodePage(unsigned codePage, const char16_t* src, char* dest, size_t destBytes)
{
    if (!IsWindows1252(codePage)) {
        if (dest && destBytes)
            dest[0] = 0;
        return 0;
    }
    return ConvertAll(src, dest, destBytes, WideToByte);
}

size_t ConvertCodePageToWide(unsigned codePage, const char* src, char16_t* dest, size_t destChars)
{
    if (!IsWindows1252(codePage)) {
        if (dest && destChars)
            dest[0] = 0;
        return 0;
    }
    return ConvertAll(src, dest, destChars,
                      [](char c) { return Windows1252ToWide(static_cast<unsigned char>(c)); });
}

} // namespace os
