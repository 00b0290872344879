#pragma once
// The engine's name hash and name comparison, which ignore ASCII case. Resources, archive
// groups and entries, mesh tables and localized string keys are all found by this hash, so
// its values are part of the stored formats: h = h * 33 + c over the bytes of the text, each
// taken as a signed 8-bit value (bytes 0x80-0xFF add a negative amount) with 'a'-'z' folded to
// 'A'-'Z', in wrapping 32-bit arithmetic. A null text counts as the empty text.

#include <cstdint>

uint32_t HashNameNoCase(const char* name);
// True when the two texts are equal ignoring ASCII case; other bytes compare exactly.
bool NamesEqualNoCase(const char* a, const char* b);
