#pragma once
// The tags inside text. A button tag is "[", one or two characters and "]" naming a controller
// button (case-insensitive); it stands for one glyph of the button font. A style tag is "<",
// one or two characters and ">": a style name switches its flag on, "/" and a one-character
// name switches it off. Unknown names are no tags and stay literal characters.

#include <cstdint>

enum XTextStyle : int {
    TEXT_STYLE_ITALIC = 0,
    TEXT_STYLE_UNDERLINE = 1,
    TEXT_STYLE_COUNT = 10,
};

// Whether a tag can start at 'c': the text loops skip both matches for every other character.
inline bool CouldStartTag(char16_t c) { return c == u'[' || c == u'<'; }

// The length of the button tag at 'text' (0 when there is none) and its glyph code.
int MatchButtonTag(const char16_t* text, char16_t& glyph);
// The length of the style tag at 'text' (0 when there is none), its style and whether it
// switches the style on.
int MatchStyleTag(const char16_t* text, int& style, bool& on);
// True when the text from 'tag' on holds the exact "[LK]" that makes button tags drawn as
// buttons even without a gamepad.
bool ContainsKeyboardTag(const char16_t* tag);

// Wide decimal text of 'value' with "," between groups of three digits, at most 'capacity'
// characters with the terminator (a buffer of 32 holds every value).
void FormatNumberWithCommas(char16_t* buffer, int capacity, int32_t value);
