/*
 * Checks the stored form of the maths types, in memory and on disk, together with the text form of
 * a placement. The write and read functions take a plain XFile, so the same calls work with a disk
 * file and with a memory buffer. A typical test writes into one buffer, opens a second one on the
 * written bytes, and compares what comes back. The stored bytes carry no type marks, so reads must
 * follow the order of the writes.
 */
#include "core/XFileBuffer.h"
#include "core/XMathStream.h"
#include "core/XMathText.h"
#include "support/ExceptionKind.h"
#include "support/MathExpect.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The current position serves as the number of bytes written, and passing it as a length keeps the
// zero bytes in the result.
std::string BytesOf(const XFileBuffer& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.GetPosition());
}

XPlacement SamplePlacement()
{
    XPlacement p(Vec3(12.5f, -3, 0.25f));
    p.rotation = Vec3(0.1f, kPi / 2, -0.75f);
    p.scale = Vec3(1, 2, 0.5f);
    // Called after the rotation and scale are set, so that the matrix is built from them.
    p.UpdateMatrix();
    return p;
}

TEST(MathStream, FormsAreTheirFloatsInOrder)
{
    struct Case {
        const char* name;
        void (*write)(XFile&);
        std::string bytes;
    };
    // The lengths are given because a string built from the bare literal would stop at its first
    // zero byte. Values are stored lowest byte first: 1.0f is 0x3F800000 and appears as 00 00 80
    // 3F.
    const Case cases[] = {
        {"Vec2", [](XFile& f) { WriteVec2(f, Vec2(1, -2)); }, std::string("\x00\x00\x80\x3F\x00\x00\x00\xC0", 8)},
        {"Vec3", [](XFile& f) { WriteVec3(f, Vec3(1, 2, -0.5f)); },
         std::string("\x00\x00\x80\x3F\x00\x00\x00\x40\x00\x00\x00\xBF", 12)},
        {"XColorFloat", [](XFile& f) { WriteXColorFloat(f, XColorFloat(1, 0, 0.5f, 2)); },
         std::string("\x00\x00\x80\x3F\x00\x00\x00\x00\x00\x00\x00\x3F\x00\x00\x00\x40", 16)},
        {"XColorDWord", [](XFile& f) { WriteDWord(f, XColorDWord(0xFF102030u)); }, std::string("\x30\x20\x10\xFF", 4)},
    };
    for (const Case& c : cases) {
        XFileBuffer out;
        c.write(out);
        EXPECT_EQ(BytesOf(out), c.bytes) << c.name;
    }

    XFileBuffer out;
    WriteMat4(out, Mat4().MakeTranslation(Vec3(5, 6, 7)));
    ASSERT_EQ(out.GetPosition(), 64u);
    // Bytes 48 to 63 are the last four of the sixteen floats: the translation 5, 6, 7 and then 1.
    EXPECT_EQ(BytesOf(out).substr(48), std::string("\x00\x00\xA0\x40\x00\x00\xC0\x40\x00\x00\xE0\x40\x00\x00\x80\x3F", 16));
    WriteXPlacement(out, SamplePlacement());
    EXPECT_EQ(out.GetPosition(), 64u + 88u);
}

TEST(MathStream, ValuesRoundTrip)
{
    XFileBuffer out;
    WriteVec2(out, Vec2(3, 4));
    WriteVec3(out, Vec3(-1, 1e-30f, 7));
    WriteXColorFloat(out, XColorFloat(0.1f, 0.2f, 0.3f, 0.4f));
    WriteDWord(out, XColorDWord(0x80FF00FFu));
    WriteMat4(out, Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    WriteXPlacement(out, SamplePlacement());

    XFileBuffer in;
    in.OpenMemory(out.GetBuffer(), out.GetPosition());
    Vec2 v2;
    Vec3 v3;
    XColorFloat cf;
    XColorDWord cd;
    Mat4 m;
    XPlacement p;
    ReadVec2(in, v2);
    ReadVec3(in, v3);
    ReadXColorFloat(in, cf);
    ReadDWord(in, cd);
    ReadMat4(in, m);
    ReadXPlacement(in, p);
    EXPECT_EQ(v2, Vec2(3, 4));
    EXPECT_EQ(v3, Vec3(-1, 1e-30f, 7));
    EXPECT_EQ(cf, XColorFloat(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(cd.value, 0x80FF00FFu);
    EXPECT_EQ(m, Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
    EXPECT_EQ(p, SamplePlacement());
    // Nothing left over shows that the reads used exactly as many bytes as the writes produced.
    EXPECT_EQ(in.GetRemaining(), 0u);
}

TEST(MathStream, PlacementThroughADiskFileAndItsTextForm)
{
    // File form: radians, exact. Text form: degrees, six digits.
    TempFolder tree;
    {
        // The writer lives in its own block so that it is finished, with its buffered bytes on
        // disk, before the file is opened for reading.
        XFile disk;
        ASSERT_TRUE(disk.Open(tree.EnginePath("placement.bin").c_str(), false));
        WriteXPlacement(disk, SamplePlacement());
    }
    XFile disk;
    ASSERT_TRUE(disk.Open(tree.EnginePath("placement.bin").c_str(), true));
    EXPECT_EQ(disk.GetSize(), 88);
    XPlacement fromFile;
    ReadXPlacement(disk, fromFile);
    EXPECT_EQ(fromFile, SamplePlacement());

    std::string text;
    EXPECT_TRUE(PlacementSurvivesText(fromFile, &text));
    // The rotation appears in degrees: 0.1 radians is 5.72958, half of pi is 90, and -0.75 is
    // -42.9718.
    EXPECT_EQ(text, "(12.5 -3 0.25) (5.72958 90 -42.9718) (1 2 0.5)");
}

TEST(MathStream, AShortReadThrowsAndLeavesTheValue)
{
    XFileBuffer out;
    WriteXPlacement(out, SamplePlacement());
    XFileBuffer in;
    // One byte less than the 88 of a whole placement, so the read fails at the very end and must
    // still leave p as it was.
    in.OpenMemory(out.GetBuffer(), 87);
    XPlacement p(Vec3(1, 1, 1));
    EXPECT_EQ(ExceptionKindOf([&] { ReadXPlacement(in, p); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(p, XPlacement(Vec3(1, 1, 1)));

    XFileBuffer shortVector;
    // Two whole floats fit into 11 bytes, yet v must keep all three old values and not take on a
    // mixture.
    shortVector.OpenMemory(out.GetBuffer(), 11);
    Vec3 v(9, 9, 9);
    EXPECT_EQ(ExceptionKindOf([&] { ReadVec3(shortVector, v); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(v, Vec3(9, 9, 9));
}

} // namespace
