#pragma once
// Conversion between 8-bit text in a code page and 16-bit wide text. The engine's 8-bit
// text is Windows-1252 (the ANSI code page it was written for): every 8-bit byte has a wide
// form, and a wide character with no byte in the code page becomes '?'. UTF-8 (data files
// written as UTF-8, the names of files the player's text names) converts both ways; each
// malformed sequence, and each lone surrogate, becomes U+FFFD.

#include <cstddef>

namespace os {

constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_THREAD_ACP = 3;
constexpr unsigned CP_WINDOWS_1252 = 1252;
constexpr unsigned CP_UTF8 = 65001;

// Converts the NUL-terminated 'src' into 'dest' (room for 'destBytes' bytes, terminator
// included), in Windows-1252 or CP_UTF8. Returns the bytes written with the terminator, or 0 when the code page is not
// known or the text does not fit; 'dest' then holds the part that fitted, terminated.
size_t ConvertWideToCodePage(unsigned codePage, const char16_t* src, char* dest, size_t destBytes);

// One Windows-1252 byte as a wide character.
char16_t Windows1252ToWide(unsigned char byte);

// The mirror image; 'destChars' counts wide characters. Also takes CP_UTF8, where a character
// beyond U+FFFF takes two wide characters (a surrogate pair).
size_t ConvertCodePageToWide(unsigned codePage, const char* src, char16_t* dest, size_t destChars);

} // namespace os
