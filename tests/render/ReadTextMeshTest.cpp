/*
 * Feeds short mesh texts to ReadTextMesh and checks the streams it fills or the message it gives
 * back. Good texts must yield positions, optional texture coordinates and one flat index list. Bad
 * ones must return false with an exact message and leave the mesh without streams.
 */
#include "render/ReadTextMesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ReadTextMesh, ReadsPositionsTexCoordsAndTriangles)
{
    // The text mixes a leading tab, a CRLF ending, a blank line, a trailing comment and a last
    // line without a newline. Position numbers count from 0. A missing third texture coordinate
    // becomes 1, while the given 0.5 is kept.
    const char* text =
        "# a quad\n"
        "v 0 0 0\n"
        "v 1.5 0 0   # trailing comment\n"
        "\tv 1.5 2 0\r\n"
        "v 0 2 -1e-3\n"
        "\n"
        "vt 0 0\nvt 1 0 0.5\nvt 1 1\nvt 0 1\n"
        "f 0 1 2\n"
        "f 0 2 3";
    XVertexStreamSet mesh;
    std::string error;
    ASSERT_TRUE(ReadTextMesh(text, mesh, error)) << error;
    EXPECT_EQ(mesh.Find(kStreamPosition)->floats,
              (std::vector<float>{0, 0, 0, 1.5f, 0, 0, 1.5f, 2, 0, 0, 2, -1e-3f}));
    EXPECT_EQ(mesh.Find(kStreamTex0)->floats, (std::vector<float>{0, 0, 1, 1, 0, 0.5f, 1, 1, 1, 0, 1, 1}));
    EXPECT_EQ(mesh.Find(kStreamIndices)->integers, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(ReadTextMesh, TexCoordsAreOptional)
{
    XVertexStreamSet mesh;
    std::string error;
    ASSERT_TRUE(ReadTextMesh("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", mesh, error)) << error;
    // Without vt records the stream is absent, not present and empty.
    EXPECT_FALSE(mesh.Has(kStreamTex0));
}

struct BadCase {
    const char* text;
    const char* error;
};

// A fault within one record is reported with its line number, counted from 1. The last two concern
// the whole mesh and name no line: with one position only number 0 exists, so "position 1 of 1" is
// out of range. 1e99 is too large for a float, and 99999999999 for 32 bits.
const BadCase kBadCases[] = {
    {"v 0 0\n", "line 1: a position needs x y z"},
    {"v 0 0 0\nvt 0\n", "line 2: texture coordinates need u v [w]"},
    {"v 0 0 0 0\n", "line 1: a position needs x y z"},
    {"v 0 0 x\n", "line 1: not a finite number: \"x\""},
    {"v 0 0 nan\n", "line 1: not a finite number: \"nan\""},
    {"v 0 0 1e99\n", "line 1: not a finite number: \"1e99\""},
    {"v 0 0 0\nf 0 0\n", "line 2: a triangle needs three position numbers"},
    {"v 0 0 0\nf 0 0 -1\n", "line 2: not a position number: \"-1\""},
    {"v 0 0 0\nf 0 0 99999999999\n", "line 2: not a position number: \"99999999999\""},
    {"vn 0 0 1\n", "line 1: unknown record \"vn\""},
    {"v 0 0 0\nv 1 0 0\nvt 0 0\n", "texture coordinates for 1 of 2 positions"},
    {"v 0 0 0\nf 0 0 1\n", "a triangle names position 1 of 1"},
};

TEST(ReadTextMesh, BadTextIsRefusedAndChangesNothing)
{
    for (const BadCase& c : kBadCases) {
        XVertexStreamSet mesh;
        std::string error;
        EXPECT_FALSE(ReadTextMesh(c.text, mesh, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // Several cases start with a valid position, so this also shows that records read before
        // the fault are not left in the mesh.
        EXPECT_EQ(mesh.GetStreamCount(), 0) << c.text;
    }
}

} // namespace
