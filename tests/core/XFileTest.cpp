/*
 * Runs a buffered file stream against real files in a temporary folder, comparing the bytes
 * delivered with the position and size that the OS reports behind the buffer. Most tests write a
 * file through the fixture's folder, open an XFile on the matching engine path, and then check the
 * stream and its raw handle side by side. The expected numbers follow from a 4096-byte buffer,
 * with larger whole blocks moving past it. Failures show up as exception kinds, as message boxes
 * held by a recording sink, or as text in a trace log placed in the test's own folder. The closing
 * tests cover which file name is remembered when nested loads fail.
 */
#include "core/XFile.h"

#include "core/XTrace.h"
#include "platform/os/File.h"
#include "support/RecordingMessageSink.h"
#include "support/ExceptionKind.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <vector>

namespace {

// The period of 251 shares no factor with the 4096-byte buffer, so data displaced by a whole
// buffer does not match by accident: byte 4096 is 4096 % 251 = 80, while byte 0 is 0.
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

// A move of zero from the current position reports the handle's offset without changing it. While
// reading, this includes the read-ahead, so it can be larger than the stream's own position.
int64_t OsPosition(const XFile& file)
{
    int64_t position = -1;
    os::SetFilePointer(file.GetHandle(), 0, os::FILE_CURRENT, &position);
    return position;
}

// Bytes still waiting in the write buffer are not counted here, which lets a test see what has
// been flushed so far.
int64_t OsSize(const XFile& file)
{
    int64_t size = -1;
    os::GetFileSize(file.GetHandle(), &size);
    return size;
}

class XFileTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return tree.EnginePath(name); }
    TempFolder tree;
};

TEST_F(XFileTest, ReadsThatCrossTheBufferDeliverEveryByte)
{
    const std::string bytes = Pattern(40000);
    tree.WriteFile("data.bin", bytes);
    struct Case {
        std::vector<size_t> reads;
        size_t misalign;  // destination offset from a 16-byte boundary
    };
    // The reads of a row total at most 40000, the size of the file (the first row adds up to
    // 31488), so none of them runs into the end.
    const Case cases[] = {
        {{1, 100, 4095, 1, 4096, 5000, 8192, 10000, 3}, 0},
        {{1, 100, 4095, 1, 4096, 5000, 8192, 10000, 3}, 1},  // chunked through the buffer
        {{12288, 7, 16384}, 0},
        {{12288, 7, 16384}, 2},
        {{40000}, 0},
        {{40000}, 3},
    };
    for (const Case& c : cases) {
        XFile file;
        ASSERT_TRUE(file.Open(Path("DATA.BIN").c_str(), true));
        size_t offset = 0;
        // The 32 spare bytes cover up to 15 bytes of alignment padding plus a misalignment of up
        // to 3, so a 40000-byte read still fits.
        std::vector<char> block(40000 + 32);
        for (size_t n : c.reads) {
            // The inner remainder is the distance past a 16-byte boundary, and 16 minus it is the
            // padding needed. The outer remainder turns a padding of 16 into 0 for a block that is
            // already aligned. An address ending in 8 gets 8 bytes of padding, then the row's
            // misalignment on top.
            char* destination = block.data() + (16 - reinterpret_cast<uintptr_t>(block.data()) % 16) % 16 + c.misalign;
            file.Read(destination, n);
            ASSERT_EQ(std::string(destination, n), bytes.substr(offset, n)) << "read of " << n << " at " << offset;
            offset += n;
        }
    }
}

TEST_F(XFileTest, WholeBlocksGoStraightToTheDestination)
{
    tree.WriteFile("data.bin", Pattern(20000));
    XFile file;
    ASSERT_TRUE(file.Open(Path("data.bin").c_str(), true));
    // Alignment matters to the numbers below, since a misaligned destination is served in chunks
    // through the buffer instead.
    alignas(16) static char destination[10000];
    file.Read(destination, sizeof(destination));
    // 8192 bytes straight in, then one buffer refill of 4096 for the last 1808.
    EXPECT_EQ(OsPosition(file), 12288);
    // The OS has delivered 12288 bytes and the caller took 10000, which leaves 2288 in the buffer.
    EXPECT_EQ(file.GetReadAhead(), 2288u);
    // A seek of zero must answer with the stream's own position, not the 12288 at which the handle
    // stands.
    EXPECT_EQ(file.Seek(0, os::FILE_CURRENT), 10000);
    EXPECT_EQ(OsPosition(file), 10000);  // the seek gave the read-ahead back
    EXPECT_EQ(file.GetReadAhead(), 0u);
}

TEST_F(XFileTest, ShortReadsThrowAfterCopyingWhatWasThere)
{
    tree.WriteFile("six.bin", "abcdef");
    tree.WriteFile("ten-k.bin", Pattern(10000));
    {
        XFile file;
        ASSERT_TRUE(file.Open(Path("six.bin").c_str(), true));
        char out[10] = {};
        // The exception comes after the six available bytes have been copied, so the caller's
        // array holds them even though the read failed.
        EXPECT_EQ(ExceptionKindOf([&] { file.Read(out, 10); }), QDV_EXCEPTION_FILE_ERROR);
        EXPECT_EQ(std::string(out, 6), "abcdef");
    }
    struct Case {
        const char* name;
        size_t ask;
        size_t missing;
    };
    // ReadBuffered reports a shortfall as the number of missing bytes instead of throwing: asking
    // 10 of a 6-byte file gives 4, and an exact read gives 0.
    const Case cases[] = {{"six.bin", 10, 4}, {"six.bin", 6, 0}, {"ten-k.bin", 20000, 10000}, {"ten-k.bin", 10001, 1}};
    for (const Case& c : cases) {
        XFile file;
        ASSERT_TRUE(file.Open(Path(c.name).c_str(), true));
        std::vector<char> out(c.ask);
        EXPECT_EQ(file.ReadBuffered(out.data(), c.ask), c.missing) << c.name << " " << c.ask;
    }
}

TEST_F(XFileTest, WritesFlushInWholeBuffers)
{
    const std::string bytes = Pattern(30000);
    struct Case {
        std::vector<size_t> writes;
        int64_t onDiskBeforeClose;
    };
    // In the fourth row 100 + 4000 passes 4096, so one buffer goes out and 4 + 100 bytes wait. In
    // the fifth, 1 + 4095 fill the buffer, 4096 go straight out, and 1 + 1 wait. In the last,
    // 28672 is seven blocks of 4096, with 1328 bytes waiting.
    const Case cases[] = {
        {{5000}, 4096},            // 4096 fill the buffer and go out; 904 wait for the close
        {{4096}, 0},               // a full buffer waits for the next write
        {{10000}, 8192},           // 4096 buffered and flushed, 4096 straight out, 1808 wait
        {{100, 4000, 100}, 4096},
        {{1, 8192, 1}, 8192},
        {{30000}, 28672},
    };
    for (const Case& c : cases) {
        size_t total = 0;
        {
            XFile file;
            ASSERT_TRUE(file.Open(Path("out.bin").c_str(), false));
            for (size_t n : c.writes) {
                file.Write(bytes.data() + total, n);
                total += n;
            }
            // This has to be measured before Close, which writes out the remainder and would hide
            // the difference.
            EXPECT_EQ(OsSize(file), c.onDiskBeforeClose) << total;
            file.Close();
        }
        // The cases reuse one name, so a shorter result, such as 4200 bytes after 10000, also
        // shows that the earlier contents do not linger behind the new ones.
        EXPECT_EQ(tree.ReadFile("out.bin"), bytes.substr(0, total));
    }
}

TEST_F(XFileTest, SeekAfterBufferedReads)
{
    const std::string bytes = Pattern(9000);
    tree.WriteFile("data.bin", bytes);
    XFile file;
    ASSERT_TRUE(file.Open(Path("data.bin").c_str(), true));
    char out[100];
    // After this read the handle may be well ahead of byte 100, so the relative steps below work
    // only if the seek allows for the read-ahead.
    file.Read(out, 100);
    struct Step {
        int64_t offset;
        int method;
        int64_t position;
    };
    // The first two steps are relative to the 100 bytes already read: 100 + 0, then 100 - 10 = 90.
    // Offset -1 from the end of 9000 bytes is the last byte, 8999, and 4100 lies past the first
    // 4096-byte block.
    const Step steps[] = {
        {0, os::FILE_CURRENT, 100}, {-10, os::FILE_CURRENT, 90}, {50, os::FILE_BEGIN, 50},
        {-1, os::FILE_END, 8999},   {4100, os::FILE_BEGIN, 4100},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(file.Seek(s.offset, s.method), s.position);
        file.Read(out, 1);
        EXPECT_EQ(out[0], bytes[static_cast<size_t>(s.position)]) << s.position;
        // Undoes the one-byte read, so that the next relative step starts from the position this
        // step expected.
        file.Seek(-1, os::FILE_CURRENT);
    }
    EXPECT_EQ(ExceptionKindOf([&] { file.Seek(-1, os::FILE_BEGIN); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(file.GetSize(), 9000);
}

TEST_F(XFileTest, SeekAfterBufferedWrites)
{
    {
        XFile file;
        ASSERT_TRUE(file.Open(Path("out.bin").c_str(), false));
        file.Write("0123456789", 10);
        // The ten buffered bytes must reach their place before the position moves, or the "ab"
        // that follows would not overwrite "23".
        EXPECT_EQ(file.Seek(2, os::FILE_BEGIN), 2);
        file.Write("ab", 2);
        // The end is counted from the whole file, 10 bytes, and not from the 4 where the last
        // write stopped.
        EXPECT_EQ(file.Seek(0, os::FILE_END), 10);
        file.Write("!", 1);
    }
    // Nothing called Close above: leaving the scope has to be enough to store the last buffered
    // byte.
    EXPECT_EQ(tree.ReadFile("out.bin"), "01ab456789!");
}

TEST_F(XFileTest, FilesPastFourGigabytes)
{
    // The 4 is widened before the shift, because 4 << 30 does not fit a 32-bit int. The 100 makes
    // truncation visible: an offset cut to 32 bits would land at 100 instead of 4294967396.
    const int64_t far = (int64_t{4} << 30) + 100;
    {
        XFile file;
        ASSERT_TRUE(file.Open(Path("big.bin").c_str(), false));
        file.Write("head", 4);
        EXPECT_EQ(file.Seek(far, os::FILE_BEGIN), far);
        file.Write("tail", 4);
    }
    XFile file;
    ASSERT_TRUE(file.Open(Path("big.bin").c_str(), true));
    EXPECT_EQ(file.GetSize(), far + 4);
    char out[4];
    EXPECT_EQ(file.Seek(-4, os::FILE_END), far);
    file.Read(out, 4);
    EXPECT_EQ(std::string(out, 4), "tail");
    // The read left the stream at far + 4, so going back by far in a single relative step lands on
    // 4, and four more bytes back is the start.
    EXPECT_EQ(file.Seek(-far, os::FILE_CURRENT), 4);
    EXPECT_EQ(file.Seek(-4, os::FILE_CURRENT), 0);
    file.Read(out, 4);
    EXPECT_EQ(std::string(out, 4), "head");
}

TEST_F(XFileTest, ReadOnlyFileAsksBeforeOverwriting)
{
    tree.WriteFile("Locked.txt", "old");
    chmod(tree.Posix("Locked.txt").c_str(), 0444);
    RecordingMessageSink sink;
    // The answer has to be in place before Open, which asks its question during the call.
    sink.Answer(os::IDNO);
    {
        XFile file;
        EXPECT_FALSE(file.Open(Path("locked.txt").c_str(), false));
    }
    ASSERT_EQ(sink.Boxes().size(), 1u);
    // The box shows the name as the caller spelled it, "locked.txt", although the file on disk is
    // "Locked.txt".
    EXPECT_EQ(sink.Boxes()[0].text, "\"" + Path("locked.txt") + "\" is read-only. Over-write existing?");
    EXPECT_EQ(sink.Boxes()[0].style, os::MB_ICONQUESTION | os::MB_YESNO);
    EXPECT_EQ(tree.ReadFile("Locked.txt"), "old");

    // The refusal left the file read-only, so the second Open meets the same question and this
    // time may replace the contents.
    sink.Answer(os::IDYES);
    {
        XFile file;
        ASSERT_TRUE(file.Open(Path("locked.txt").c_str(), false));
        file.Write("new", 3);
    }
    EXPECT_EQ(tree.ReadFile("Locked.txt"), "new");
}

TEST_F(XFileTest, FailedOpenTracesTheErrorAndThrowsNothing)
{
    const std::string log = tree.Posix("trace.log");
    ASSERT_TRUE(SetTraceLogFile(log.c_str()));
    XFile file;
    EXPECT_FALSE(file.Open(Path("missing.bin").c_str(), true));
    EXPECT_FALSE(file.Open(Path("missing2.bin").c_str(), true, false));
    SetTraceLogFile(nullptr);
    // The log is compared whole, so this also shows that the second Open, with its last argument
    // false, added no text. Error 2 is the system's code for a file that does not exist.
    EXPECT_EQ(tree.ReadFile("trace.log"), "Failed to open file: " + Path("missing.bin") + " (Error: 2 or 0x2)\n");
    EXPECT_FALSE(file.IsReading());
    EXPECT_EQ(file.GetSize(), 0);
}

TEST_F(XFileTest, ASpecialFileIsNamedOnceEvenWhenTheCallerReportsNothing)
{
    // Opening a pipe for reading normally blocks until a writer appears, so Open has to recognise
    // the special file instead of waiting on it.
    ASSERT_EQ(mkfifo(tree.Posix("pipe.bin").c_str(), 0600), 0);
    const std::string log = tree.Posix("trace.log");
    ASSERT_TRUE(SetTraceLogFile(log.c_str()));
    XFile file;
    EXPECT_FALSE(file.Open(Path("pipe.bin").c_str(), true, false));
    ReportUnreadableFile(Path("pipe.bin").c_str());   // a caller's own report adds nothing
    SetTraceLogFile(nullptr);
    EXPECT_EQ(tree.ReadFile("trace.log"), "\"" + Path("pipe.bin") + "\" is not read: not a regular file\n");
}

TEST_F(XFileTest, AFailedWriteKeepsTheOldFile)
{
    tree.WriteFile("save.dat", "previous save");
    // Writing past the size limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write fails with an error that the stream can turn into an exception.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Lowering just the soft limit allows it to be raised again later without privileges. At 8192
    // bytes, the 20000-byte write fails partway through.
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string bytes = Pattern(20000);
    int kind = -1;
    {
        XFile file;
        ASSERT_TRUE(file.Open(Path("save.dat").c_str(), false));
        kind = ExceptionKindOf([&] { file.Write(bytes.data(), bytes.size()); });
        file.Close();  // discards the partial file; the failure was already reported
    }
    // The limit applies to the whole process, so it is restored before the checks and before other
    // tests write files.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(kind, QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(tree.ReadFile("save.dat"), "previous save");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.Path()))
        ++entries;
    // One entry means that save.dat is alone in the folder and no partial file was left beside it.
    EXPECT_EQ(entries, 1u);
}

TEST_F(XFileTest, ClosedOrWrongWayStreamsThrow)
{
    tree.WriteFile("in.bin", "1234");
    XFile closed;
    char byte;
    EXPECT_EQ(ExceptionKindOf([&] { closed.Read(&byte, 1); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(ExceptionKindOf([&] { closed.Write(&byte, 1); }), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(ExceptionKindOf([&] { closed.Seek(0, os::FILE_BEGIN); }), QDV_EXCEPTION_FILE_ERROR);
    XFile reader;
    ASSERT_TRUE(reader.Open(Path("in.bin").c_str(), true));
    EXPECT_TRUE(reader.IsReading());
    // A second Open on an open stream answers false, whereas using a stream in the wrong direction
    // throws.
    EXPECT_FALSE(reader.Open(Path("in.bin").c_str(), true));  // opened once
    EXPECT_EQ(ExceptionKindOf([&] { reader.Write(&byte, 1); }), QDV_EXCEPTION_FILE_ERROR);
    reader.Close();
    EXPECT_FALSE(reader.IsReading());
    EXPECT_EQ(ExceptionKindOf([&] { reader.Read(&byte, 1); }), QDV_EXCEPTION_FILE_ERROR);
}

} // namespace

namespace {

TEST_F(XFileTest, RemainingCountsWhatIsLeftWithoutMovingTheStream)
{
    const std::string bytes = Pattern(10000);
    tree.WriteFile("left.bin", bytes);
    XFile file;
    ASSERT_TRUE(file.Open(Path("left.bin").c_str(), true));
    EXPECT_EQ(file.Remaining(), 10000);
    std::string got(10000, '\0');
    size_t at = 0;
    // The steps add up to 10000, and 3 + 4093 ends exactly on the 4096-byte buffer boundary, where
    // a refill could be miscounted.
    for (size_t step : {size_t(3), size_t(4093), size_t(5000), size_t(904)}) {
        file.Read(&got[at], step);
        at += step;
        EXPECT_EQ(file.Remaining(), static_cast<int64_t>(10000 - at)) << at;
        const int64_t position = OsPosition(file);
        file.Remaining();
        EXPECT_EQ(OsPosition(file), position);   // nothing given back, nothing refilled
    }
    EXPECT_EQ(got, bytes);

    XFile writer;
    ASSERT_TRUE(writer.Open(Path("out.bin").c_str(), false));
    writer.Write("abc", 3);
    // A writing stream has nothing left to read, even with three bytes still in its buffer.
    EXPECT_EQ(writer.Remaining(), 0);
}

} // namespace

namespace {

// Nested loads name the innermost file that failed: an unnamed error takes its load's name, a
// named one keeps it, and a load that ended normally leaves no name behind.
TEST(XFileLoadScope, AnErrorNamesTheInnermostFileThatWasLoading)
{
    // The scopes are locals, so an exception unwinds the inner one first and an unnamed error
    // meets "Area.bin" before "Scene.bin". When the inner block ends normally, the final throw
    // finds just the outer scope alive.
    auto nested = [](bool innerFails, bool innerNames) {
        XFileLoadScope outer("Scene.bin");
        {
            XFileLoadScope inner("Area.bin");
            if (innerFails) {
                if (innerNames)
                    ThrowFileError("crate.bin");
                ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
            }
        }
        ThrowEngineException(QDV_EXCEPTION_FILE_ERROR);
    };
    struct Case {
        bool innerFails;
        bool innerNames;
        const char* named;
    };
    const Case kCases[] = {{true, true, "crate.bin"}, {true, false, "Area.bin"}, {false, false, "Scene.bin"}};
    for (const Case& c : kCases) {
        EXPECT_EQ(ExceptionKindOf([&] { nested(c.innerFails, c.innerNames); }), QDV_EXCEPTION_FILE_ERROR);
        // The name is read after the exception was caught and both scopes are gone, so it has to
        // outlive them.
        EXPECT_STREQ(GetFailedFileName(), c.named);
    }

    // An error caught inside a load that then ends normally is forgotten with it.
    {
        XFileLoadScope load("Region.bin");
        EXPECT_EQ(ExceptionKindOf([] { ThrowFileError("optional.bin"); }), QDV_EXCEPTION_FILE_ERROR);
    }
    EXPECT_STREQ(GetFailedFileName(), "");
}

}  // namespace
