/*
 * Checks the stored forms of XFile on disk and in memory, then the memory stream XFileBuffer by
 * itself. One writer and one reader helper run the same calls on both kinds of stream, with a
 * fixed byte string between them, so an error made alike in writing and reading still shows. The
 * later tests cover growth, limits, seeking and blocks used in place. Refused operations are
 * expected to raise a file error and, where the position is checked, to leave it unchanged.
 */
#include "core/XFileBuffer.h"

#include "support/ExceptionKind.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The fixed int32_t type makes a stored value four bytes long, and the negative one checks the
// sign: -2 is stored as FE FF FF FF.
enum TestKind : int32_t { KIND_A = 7, KIND_B = -2 };

// Writes one of each stored form; the same bytes must come out of a disk file and of a memory
// stream.
void WriteEveryForm(XFile& out)
{
    out.WriteBool(true);
    out.WriteBool(false);
    out.WriteUInt8(0xAB);
    out.WriteUInt16(0x1234);
    WriteDWord(out, 0xDEADBEEFu);
    out.WritePod(KIND_B);
    out.WriteString(XString("name"));
    out.WriteString(XString());
    out.WriteWideString(XWString(u"w\u00e9 "));
}

// Lengths are given because the bytes contain NULs. Numbers are little-endian, so 0x1234 becomes
// 34 12. Text has a 16-bit count in front and no terminator; for wide text it counts characters,
// so 3 is followed by six bytes.
const std::string kEveryFormBytes = std::string("\x01\x00\xAB\x34\x12\xEF\xBE\xAD\xDE\xFE\xFF\xFF\xFF", 13) +
                                    std::string("\x04\x00name\x00\x00", 8) +
                                    std::string("\x03\x00w\x00\xE9\x00 \x00", 8);

// The bytes carry no type marks, so the order here must match WriteEveryForm and kEveryFormBytes;
// change all three together.
void ReadEveryForm(XFile& in)
{
    bool first = false;
    in.ReadBool(first);
    EXPECT_TRUE(first);
    EXPECT_FALSE(in.ReadStreamBool());
    uint8_t byte = 0;
    in.ReadPod(byte);
    EXPECT_EQ(byte, 0xAB);
    uint16_t word = 0;
    in.ReadPod(word);
    EXPECT_EQ(word, 0x1234);
    uint32_t dword = 0;
    ReadDWord(in, dword);
    EXPECT_EQ(dword, 0xDEADBEEFu);
    TestKind kind = KIND_A;
    in.ReadValue(kind);
    EXPECT_EQ(kind, KIND_B);
    // Both strings start with text, so a read that leaves its target alone fails, also for the
    // empty string.
    XString name("something");
    XString empty("something");
    in.ReadString(name);
    in.ReadString(empty);
    EXPECT_STREQ(name.GetText(), "name");
    EXPECT_TRUE(empty.IsEmpty());
    XWString wide;
    in.ReadWideString(wide);
    EXPECT_EQ(wide.Compare(u"w\u00e9 "), 0);  // wide text keeps its trailing blank
}

TEST(StoredForms, SameBytesOnDiskAndInMemory)
{
    XFileBuffer memory;
    WriteEveryForm(memory);
    ASSERT_EQ(memory.GetPosition(), kEveryFormBytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory.GetBuffer()), memory.GetPosition()), kEveryFormBytes);

    TempFolder tree;
    {
        // The writing XFile ends with this scope, before the file is read back.
        XFile disk;
        ASSERT_TRUE(disk.Open(tree.EnginePath("forms.bin").c_str(), false));
        WriteEveryForm(disk);
    }
    EXPECT_EQ(tree.ReadFile("forms.bin"), kEveryFormBytes);

    XFile disk;
    ASSERT_TRUE(disk.Open(tree.EnginePath("forms.bin").c_str(), true));
    ReadEveryForm(disk);
    XFileBuffer reader;
    std::string copy = kEveryFormBytes;
    reader.OpenMemory(copy.data(), copy.size());
    ReadEveryForm(reader);
    // Nothing left over shows that the reader consumed exactly the bytes the writer produced.
    EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST(StoredForms, ReadStringTrimsAndStopsAtNul)
{
    struct Case {
        std::string stored;
        const char* text;
    };
    // The count decides how many bytes are consumed, not the text: "ab\0cd" gives "ab" but uses up
    // all five. Trailing blanks, tabs and line ends go, while bytes such as E9 stay. The literals
    // are split after \x00 because a following "a" would be read as another hex digit.
    const Case cases[] = {
        {std::string("\x05\x00" "abc  ", 7), "abc"},
        {std::string("\x00\x00", 2), ""},
        {std::string("\x05\x00" "ab\0cd", 7), "ab"},
        {std::string("\x04\x00" "a\t\r\n", 6), "a"},
        {std::string("\x03\x00" "   ", 5), ""},
        {std::string("\x04\x00" "\xE9\xE9  ", 6), "\xE9\xE9"},
    };
    for (const Case& c : cases) {
        std::string stored = c.stored;
        XFileBuffer in;
        in.OpenMemory(stored.data(), stored.size());
        XString text("before");
        in.ReadString(text);
        EXPECT_STREQ(text.GetText(), c.text);
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
    // Longer than the short-text room.
    std::string stored = std::string("\x2C\x01", 2) + std::string(300, 'z');
    XFileBuffer in;
    in.OpenMemory(stored.data(), stored.size());
    XString text;
    in.ReadString(text);
    // The count bytes 2C 01 stand for 0x012C, which is 300.
    EXPECT_EQ(text.GetLength(), 300);
}

TEST(StoredForms, StringsTooLongForTheirCountAreRefused)
{
    const std::string longText(65536, 'x');
    XFileBuffer out;
    // A 16-bit count ends at 65535. The refusal has to come before the count is written, or the
    // stream would keep half a record.
    EXPECT_EQ(ExceptionKindOf([&] { out.WriteString(XString(longText.c_str())); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(out.GetPosition(), 0u);
    // Skipping one character leaves 65535, the longest text that fits.
    out.WriteString(XString(longText.c_str() + 1));
    EXPECT_EQ(out.GetPosition(), 2u + 65535u);
}

TEST(XFileBuffer, GrowsInStepsOf4096)
{
    struct Case {
        std::vector<size_t> writes;
        int64_t size;
    };
    // The size is the written total rounded up to a multiple of 4096: 10000 + 2288 fills 12288
    // exactly, and one byte more needs 16384.
    const Case cases[] = {
        {{1}, 4096},
        {{4096}, 4096},
        {{4097}, 8192},
        {{10000}, 12288},  // from no block, three steps in one growth
        {{10000, 2288}, 12288},
        {{10000, 2289}, 16384},
        {{100, 100, 5000}, 8192},
    };
    for (const Case& c : cases) {
        XFileBuffer out;
        std::string expected;
        for (size_t n : c.writes) {
            // The letter depends on the bytes written so far, so neighbouring writes differ: after
            // 10000 bytes it is 'q', not 'a'. Content lost or shifted by a growth therefore shows.
            const std::string bytes(n, static_cast<char>('a' + expected.size() % 26));
            out.Write(bytes.data(), n);
            expected += bytes;
        }
        EXPECT_EQ(out.GetSize(), c.size) << c.writes.size() << " writes";
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetBuffer()), out.GetPosition()), expected);
        EXPECT_FALSE(out.IsReading());
    }
}

TEST(XFileBuffer, ReadsNeverPassTheEnd)
{
    char block[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    XFileBuffer in;
    in.OpenMemory(block, sizeof(block));
    EXPECT_TRUE(in.IsReading());
    EXPECT_EQ(in.GetSize(), 10);
    char out[11] = {};
    in.Read(out, 6);
    // Four bytes are left, and asking for five fails as a whole instead of delivering four.
    EXPECT_EQ(ExceptionKindOf([&] { in.Read(out, 5); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(in.GetPosition(), 6u);  // the failed read moved nothing
    in.Read(out, 4);
    EXPECT_EQ(std::string(out, 4), "6789");
    // An empty read is accepted even at the end.
    in.Read(out, 0);
}

TEST(XFileBuffer, SeekHonoursItsMethodAndStaysInside)
{
    std::vector<char> block(100);
    struct Step {
        int64_t offset;
        int method;
        int64_t position;  // -1: refused
    };
    // The steps share one stream, so relative ones start from the last accepted position: 10, 15,
    // 80, 100, then 0. The end itself, 100, is a valid position, but 101 is not. The last step
    // uses a method that is none of the three.
    const Step steps[] = {
        {10, os::FILE_BEGIN, 10},  {5, os::FILE_CURRENT, 15},  {-20, os::FILE_END, 80},
        {0, os::FILE_END, 100},    {-100, os::FILE_CURRENT, 0}, {101, os::FILE_BEGIN, -1},
        {-1, os::FILE_BEGIN, -1},  {1, os::FILE_END, -1},       {-1, os::FILE_CURRENT, -1},
        {INT64_MAX, os::FILE_CURRENT, -1}, {INT64_MIN, os::FILE_END, -1}, {0, 9, -1},
    };
    XFileBuffer in;
    in.OpenMemory(block.data(), block.size());
    int64_t position = 0;
    for (const Step& s : steps) {
        if (s.position < 0) {
            EXPECT_EQ(ExceptionKindOf([&] { in.Seek(s.offset, s.method); }), QDV_EXCEPTION_FILE_ERROR) << s.offset;
            EXPECT_EQ(static_cast<int64_t>(in.GetPosition()), position);
        } else {
            EXPECT_EQ(in.Seek(s.offset, s.method), s.position) << s.offset;
            position = s.position;
        }
    }
    in.Seek(0, os::FILE_END);
    char byte;
    EXPECT_EQ(ExceptionKindOf([&] { in.Read(&byte, 1); }), QDV_EXCEPTION_FILE_ERROR);
}

TEST(XFileBuffer, BlocksInPlace)
{
    XFileBuffer out;
    // The room starts behind a four-byte length, which the reader later uses to find the end of
    // the block.
    auto* room = static_cast<char*>(out.ReserveForWrite(5));
    EXPECT_EQ(room, reinterpret_cast<char*>(out.GetBuffer()) + 4);
    std::memcpy(room, "hello", 5);
    out.Write32(3);  // a length that claims more than follows
    out.Write("ab", 2);

    // Copies only the written bytes. With the unused rest of the buffer included, the false length
    // 3 would find enough bytes and not be refused.
    std::vector<char> copy(out.GetBuffer(), out.GetBuffer() + out.GetPosition());
    XFileBuffer in;
    in.OpenMemory(copy.data(), copy.size());
    uint32_t length = 0;
    const void* block = in.ReadBlockInPlace(&length);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(block, copy.data() + 4);  // not copied
    EXPECT_EQ(std::string(static_cast<const char*>(block), 5), "hello");
    const size_t before = in.GetPosition();
    EXPECT_EQ(ExceptionKindOf([&] { in.ReadBlockInPlace(); }), QDV_EXCEPTION_FILE_ERROR);
    // The position is in front of the length again, although the length had to be read before it
    // could be refused.
    EXPECT_EQ(in.GetPosition(), before);
}

TEST(XFileBuffer, WritingPastACallersBlockMovesToAnOwnedOne)
{
    char block[8] = {};
    XFileBuffer out;
    out.OpenMemory(block, sizeof(block));
    out.Write("1234", 4);
    EXPECT_EQ(std::string(block, 4), "1234");
    // Ten bytes do not fit in eight. The new size is the old one plus a step, 8 + 4096, and the
    // first four bytes must move along.
    out.Write("567890", 6);
    EXPECT_NE(out.GetBuffer(), reinterpret_cast<uint8_t*>(block));
    EXPECT_EQ(out.GetSize(), 8 + 4096);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetBuffer()), out.GetPosition()), "1234567890");
    out.Close();
    EXPECT_EQ(out.GetBuffer(), nullptr);
}

} // namespace

namespace {

TEST(XFileBuffer, RemainingIsWhatAReaderHasLeft)
{
    char block[10] = {};
    XFileBuffer in;
    in.OpenMemory(block, sizeof block);
    // Asking through the base type checks that a caller who knows only XFile gets the buffer's
    // answer.
    XFile& stream = in;
    EXPECT_EQ(stream.Remaining(), 10);
    char got[4];
    stream.Read(got, 4);
    EXPECT_EQ(stream.Remaining(), 6);
    XFileBuffer out;
    out.Write("abc", 3);
    // A writer stands at the end of its data; the unused room in its buffer does not count as
    // remaining.
    EXPECT_EQ(static_cast<XFile&>(out).Remaining(), 0);
}

} // namespace
