#pragma once
// Builds ".abc" metrics files byte by byte (big-endian) for tests, and a small test font:
// height 16, line height 20, glyph 0 a fallback of advance 5, 'A'..'Z' and 'a'..'z' lead 1,
// width 8, advance 9 (10 per letter), the space advance 4, '.' advance 3.

#include <cstdint>
#include <cstring>
#include <vector>

struct TestGlyph {
    uint16_t x0, y0, x1, y1;
    int16_t lead, width, advance;
};

class AbcWriter {
public:
    void U16(uint16_t v)
    {
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        bytes.push_back(static_cast<uint8_t>(v));
    }
    void U32(uint32_t v)
    {
        U16(static_cast<uint16_t>(v >> 16));
        U16(static_cast<uint16_t>(v));
    }
    void Float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    // A whole file: header, table of 'table.size()' entries, the two unread bytes, glyphs.
    static std::vector<uint8_t> File(float height, float lineHeight, const std::vector<uint16_t>& table,
                                     const std::vector<TestGlyph>& glyphs, uint32_t version = 5)
    {
        AbcWriter w;
        w.U32(version);
        w.Float(height);
        w.Float(0.0f);
        w.Float(0.0f);
        w.Float(lineHeight);
        w.U16(static_cast<uint16_t>(table.size()));
        for (uint16_t entry : table)
            w.U16(entry);
        w.U16(0);
        w.U32(static_cast<uint32_t>(glyphs.size()));
        for (const TestGlyph& g : glyphs) {
            w.U16(g.x0);
            w.U16(g.y0);
            w.U16(g.x1);
            w.U16(g.y1);
            w.U16(static_cast<uint16_t>(g.lead));
            w.U16(static_cast<uint16_t>(g.width));
            w.U16(static_cast<uint16_t>(g.advance));
            w.U16(0);
        }
        return w.bytes;
    }

    std::vector<uint8_t> bytes;
};

// The test font's metrics. Glyph i + 1 is the letter or sign of table code c.
inline std::vector<uint8_t> TestFontFile()
{
    std::vector<uint16_t> table(128, 0);
    std::vector<TestGlyph> glyphs;
    glyphs.push_back({0, 0, 4, 16, 0, 4, 5});
    auto add = [&](char16_t c, TestGlyph g) {
        glyphs.push_back(g);
        table[c] = static_cast<uint16_t>(glyphs.size() - 1);
    };
    add(u' ', {0, 0, 0, 0, 0, 0, 4});
    add(u'.', {8, 0, 10, 16, 0, 2, 3});
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        add(c, {static_cast<uint16_t>(16 + (c - u'A') * 8), 16, static_cast<uint16_t>(24 + (c - u'A') * 8), 32, 1, 8, 9});
    for (char16_t c = u'a'; c <= u'z'; ++c)
        add(c, {static_cast<uint16_t>(16 + (c - u'a') * 8), 32, static_cast<uint16_t>(24 + (c - u'a') * 8), 48, 1, 8, 9});
    for (char16_t c = u'!'; c <= u'5'; ++c) {
        if (table[c] == 0)
            add(c, {0, 48, 16, 64, 0, 16, 16});
    }
    table[u'['] = table[u']'] = table[u'<'] = table[u'>'] = table[u'/'] = 0;
    add(u'[', {0, 64, 4, 80, 0, 4, 5});
    add(u']', {4, 64, 8, 80, 0, 4, 5});
    add(u'<', {8, 64, 12, 80, 0, 4, 5});
    add(u'>', {12, 64, 16, 80, 0, 4, 5});
    add(u'/', {16, 64, 20, 80, 0, 4, 5});
    return AbcWriter::File(16.0f, 20.0f, table, glyphs);
}
