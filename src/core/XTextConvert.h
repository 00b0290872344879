#pragma once
// Conversion between the engine's 8-bit text and wide text. Every caller passes the thread's
// code page (CP_THREAD_ACP), which here is always Windows-1252; text read from UTF-8 data
// converts to wide with CP_UTF8, and the names of files that a player's text names (profiles)
// convert from wide to CP_UTF8, the file system's own form.

#include "core/XString.h"

#include <cstddef>

constexpr unsigned CP_THREAD_ACP = 3;
constexpr unsigned CP_UTF8 = 65001;

// Both return null when the destination or the source is null, or when the conversion fails
// (the text does not fit); the destination then holds an empty or partial, terminated text.
// Otherwise they return the destination.
char* WideToMultiByte(char* dest, const char16_t* src, int destBytes, unsigned codePage = CP_THREAD_ACP);
char16_t* MultiByteToWide(char16_t* dest, const char* src, int destChars, unsigned codePage = CP_THREAD_ACP);

// The whole text as an engine wide string; empty when the source is null or the code page is
// not known.
XWString MultiByteToWideString(const char* src, unsigned codePage);
