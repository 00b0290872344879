#pragma once
// Conversion between the engine's 8-bit text and wide text. Every caller passes the thread's
// code page (CP_THREAD_ACP), which here is always Windows-1252.

#include <cstddef>

constexpr unsigned CP_THREAD_ACP = 3;

// Both return null when the destination or the source is null, or when the conversion fails
// (the text does not fit); the destination then holds an empty or partial, terminated text.
// Otherwise they return the destination.
char* WideToMultiByte(char* dest, const char16_t* src, int destBytes, unsigned codePage = CP_THREAD_ACP);
char16_t* MultiByteToWide(char16_t* dest, const char* src, int destChars, unsigned codePage = CP_THREAD_ACP);
