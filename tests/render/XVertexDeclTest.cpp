/*
 * Checks the four immediate vertex formats and the helpers that search, count and edit vertex
 * element lists. Creating the declarations needs a device, so that test sets up NullGraphics
 * first; the element tables and name tables are read without one. Lists end in a marker whose
 * stream is 0xFF, and the helpers rely on it to find the end.
 */
#include "render/XVertexDecl.h"
#include "support/NullGraphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(XVertexDecl, FourImmediateFormats)
{
    NullGraphics graphics;
    ASSERT_TRUE(graphics.Created());
    ASSERT_TRUE(CreateVertexDecls());
    const int strides[] = {16, 28, 24, 36};
    for (int f = 0; f < kImmediateVertexFormatCount; ++f) {
        XVertexDecl* decl = GetVertexDecl(f);
        ASSERT_NE(decl->GetDeclaration(), nullptr);
        EXPECT_EQ(decl->GetStride(), strides[f]);
        uint32_t count = 0;
        const GfxVertexElement* elements = decl->GetDeclaration()->GetElements(count);
        // The count includes the end marker, which is why the element at count - 1 is the one with
        // stream 0xFF.
        EXPECT_EQ(static_cast<int>(count), CountVertexElements(GetVertexDeclElements(f), 8));
        EXPECT_EQ(elements[count - 1].stream, 0xFF);
    }
    // Position and normal take 12 bytes each and the colour 4, so the uv starts at 28; its 8 bytes
    // complete the stride of 36.
    EXPECT_EQ(FindVertexElementOffset(GetVertexDeclElements(3), GFX_DECLUSAGE_TEXCOORD, 0), 28);
    EXPECT_EQ(FindVertexElementOffset(GetVertexDeclElements(0), GFX_DECLUSAGE_NORMAL, 0), -1);
    EXPECT_EQ(GetVertexDecl(4), nullptr);
    ReleaseVertexDecls();
    // Releasing drops the device declaration, but the XVertexDecl object itself can still be asked
    // for.
    EXPECT_EQ(GetVertexDecl(0)->GetDeclaration(), nullptr);

    // A device that refuses makes the whole set fail.
    graphics.Device().Settings().failResourceCreate = true;
    EXPECT_FALSE(CreateVertexDecls());
}

TEST(XVertexDecl, NameTables)
{
    EXPECT_STREQ(GetDeclUsageName(0), "POSITION");
    EXPECT_STREQ(GetDeclUsageName(13), "SAMPLE");
    EXPECT_STREQ(GetDeclUsageName(14), "UNRECOGNIZED");
    EXPECT_STREQ(GetDeclTypeName(4), "D3DCOLOR");
    EXPECT_STREQ(GetDeclTypeName(16), "FLOAT16_4");
    EXPECT_STREQ(GetDeclTypeName(17), "UNUSED");
    const int sizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 4, 4, 4, 4, 8, 0, 0};
    for (int t = 0; t < 19; ++t)
        EXPECT_EQ(GetDeclTypeSize(t), sizes[t]) << t;
}

// A vertex of format 3 written byte by byte: position, normal, colour, uv.
TEST(XVertexDecl, ElementsInsideAVertexAndRemoval)
{
    uint8_t vertex[36];
    const float position[3] = {1, 2, 3}, normal[3] = {0, 0, 1}, uv[2] = {0.25f, 0.75f};
    const uint32_t colour = 0xFF102030u;
    std::memcpy(vertex, position, 12);
    std::memcpy(vertex + 12, normal, 12);
    std::memcpy(vertex + 24, &colour, 4);
    std::memcpy(vertex + 28, uv, 8);
    const GfxVertexElement* elements = GetVertexDeclElements(3);
    uint32_t readColour;
    std::memcpy(&readColour, GetVertexElement(elements, GFX_DECLUSAGE_COLOR, 0, vertex), 4);
    EXPECT_EQ(readColour, colour);
    float readUv[2];
    std::memcpy(readUv, GetVertexElement(elements, GFX_DECLUSAGE_TEXCOORD, 0, vertex), 8);
    EXPECT_EQ(readUv[1], 0.75f);
    EXPECT_EQ(GetVertexElement(elements, GFX_DECLUSAGE_TEXCOORD, 1, vertex), nullptr);

    // Four elements and the end marker. Removal edits the list in place, so it works on a copy and
    // leaves the shared table intact.
    GfxVertexElement copy[5];
    std::memcpy(copy, elements, sizeof copy);
    // Returns the bytes taken out and closes the gap: the colour moves from offset 24 to 12 and
    // the uv from 28 to 16.
    EXPECT_EQ(RemoveVertexElement(copy, 1), 12);  // the normal
    EXPECT_EQ(copy[1].usage, GFX_DECLUSAGE_COLOR);
    EXPECT_EQ(copy[1].offset, 12);
    EXPECT_EQ(copy[2].offset, 16);
    EXPECT_EQ(copy[3].stream, 0xFF);
    EXPECT_EQ(RemoveVertexElement(copy, 3), 0);  // the end marker stays
    EXPECT_EQ(CountVertexElements(copy, 4), 4);
    // The marker now sits at index 3, outside a limit of 3, so the list counts as unterminated.
    EXPECT_EQ(CountVertexElements(copy, 3), -1);
}

} // namespace
