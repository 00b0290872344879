/*
 * Pins down how XString and XWString manage their text: empty strings share one record, buffers
 * are kept when the new text fits and grown to the exact length when it does not, and a string may
 * be its own source. The tests compare GetText pointers to see whether a buffer was kept, and
 * StringHeapScope counts the live blocks to see whether one was freed.
 */
#include "core/XString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Text buffers the strings of one test still hold.
class StringHeapScope {
public:
    // The count is taken relative to this moment, so the scope must be created before the strings
    // it watches.
    StringHeapScope() : m_start(StringHeapLiveBlocks()) {}
    long Held() const { return StringHeapLiveBlocks() - m_start; }

private:
    long m_start;
};

TEST(XString, EmptyStringsShareOneRecordAndAllocateNothing)
{
    StringHeapScope heap;
    XString a;
    XString b(static_cast<const char*>(nullptr));
    XString c("");
    XWString w;
    for (const XString* s : {&a, &b, &c}) {
        EXPECT_TRUE(s->UsesSharedEmptyRecord());
        ASSERT_NE(s->GetText(), nullptr);
        EXPECT_STREQ(s->GetText(), "");
        EXPECT_EQ(s->GetLength(), 0);
    }
    // Equal pointers, not just equal text, prove that the record is shared.
    EXPECT_EQ(a.GetText(), c.GetText());
    EXPECT_EQ(w.GetText()[0], u'\0');
    a.Append("");
    // Appending nothing must not give the string a buffer of its own.
    a.Append(nullptr);
    EXPECT_TRUE(a.UsesSharedEmptyRecord());
    EXPECT_EQ(heap.Held(), 0);
}

TEST(XString, AssigningNothingFreesTheRecord)
{
    StringHeapScope heap;
    XString s("abcdef");
    EXPECT_EQ(heap.Held(), 1);
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.UsesSharedEmptyRecord());
    EXPECT_STREQ(s.GetText(), "");
    s = "x";
    // Assigning empty text gives the buffer back, unlike a shorter assignment, which keeps it.
    s = "";
    EXPECT_TRUE(s.UsesSharedEmptyRecord());
    EXPECT_EQ(heap.Held(), 0);
}

TEST(XString, ShorterAssignmentKeepsTheLargerBuffer)
{
    XString s("abcdef");
    const char* buffer = s.GetText();
    s = "xy";
    EXPECT_EQ(s.GetText(), buffer);
    // Capacity counts characters without the terminator, so abcdef has 6.
    EXPECT_EQ(s.GetCapacity(), 6);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_STREQ(s.GetText(), "xy");
    s = "longer text";
    // The 11 characters do not fit in 6, so the buffer grows, and to exactly the length needed.
    EXPECT_EQ(s.GetCapacity(), 11);
}

TEST(XString, AppendGrowsToTheExactLength)
{
    XString s;
    s.Append("a");
    EXPECT_EQ(s.GetCapacity(), 1);
    s.Append("bcd");
    EXPECT_EQ(s.GetCapacity(), 4);
    EXPECT_STREQ(s.GetText(), "abcd");
    s = "z";  // capacity 4 stays: the next append fits in place
    const char* buffer = s.GetText();
    s.Append("yy");
    EXPECT_EQ(s.GetText(), buffer);
    EXPECT_STREQ(s.GetText(), "zyy");
}

TEST(XString, SelfAssignmentAndAppendToSelf)
{
    XString s("abc");
    s = s;
    EXPECT_STREQ(s.GetText(), "abc");
    // The source is the buffer being outgrown, so its text must be copied before the old block is
    // freed.
    s.Append(s.GetText());
    EXPECT_STREQ(s.GetText(), "abcabc");
    s += s;
    EXPECT_STREQ(s.GetText(), "abcabcabcabc");
    // Source and target overlap in one buffer: of 12 characters the last 9 move to the front.
    s.Assign(s.GetText() + 3);  // a tail of its own text
    EXPECT_STREQ(s.GetText(), "abcabcabc");
    XString t("0123456789");
    t.RemoveFromEnd(5);  // capacity 10, length 5: append of self fits in place
    // The first character appended overwrites the terminator that ends the source, so the length
    // has to be fixed before copying; a copy that runs until the terminator would not find it.
    t.Append(t.GetText());
    EXPECT_STREQ(t.GetText(), "0123401234");
}

TEST(XString, CopiesAreDeep)
{
    XString a("first");
    XString b(a);
    EXPECT_NE(a.GetText(), b.GetText());
    EXPECT_EQ(b.GetCapacity(), 5);
    b.Append("!");
    b = "changed";
    EXPECT_STREQ(a.GetText(), "first");
    XString c;
    c = a;
    EXPECT_NE(c.GetText(), a.GetText());
    XString moved(std::move(c));
    EXPECT_STREQ(moved.GetText(), "first");
    // The source of a move goes back to the shared record and remains a valid empty string.
    EXPECT_TRUE(c.UsesSharedEmptyRecord());
}

// One removal with the text expected from each end. A count at or beyond the length removes
// everything.
struct RemoveCase {
    const char* text;
    int count;
    const char* fromEnd;
    const char* fromStart;
};

const RemoveCase kRemoves[] = {
    {"abcdef", 0, "abcdef", "abcdef"},
    {"abcdef", 2, "abcd", "cdef"},
    {"abcdef", 5, "a", "f"},
    {"abcdef", 6, "", ""},
    {"abcdef", 60, "", ""},
    {"", 3, "", ""},
};

TEST(XString, RemoveFromEitherEnd)
{
    StringHeapScope heap;
    for (const RemoveCase& c : kRemoves) {
        XString end(c.text);
        XString start(c.text);
        end.RemoveFromEnd(c.count);
        start.RemoveFromStart(c.count);
        EXPECT_STREQ(end.GetText(), c.fromEnd) << c.text << " " << c.count;
        EXPECT_STREQ(start.GetText(), c.fromStart) << c.text << " " << c.count;
        // Text that has become empty must return to the shared record, not keep an empty buffer.
        EXPECT_EQ(end.UsesSharedEmptyRecord(), *c.fromEnd == 0);
        EXPECT_EQ(start.UsesSharedEmptyRecord(), *c.fromStart == 0);
    }
    EXPECT_EQ(heap.Held(), 0);
}

TEST(XString, CompareAndCompareNoCase)
{
    XString s("Abc");
    EXPECT_EQ(s.Compare("Abc"), 0);
    EXPECT_LT(s.Compare("Abd"), 0);
    EXPECT_GT(s.Compare("Ab"), 0);
    // Null sorts before any text here, with a result of exactly 1.
    EXPECT_EQ(s.Compare(nullptr), 1);
    EXPECT_EQ(XString().Compare(""), 0);
    EXPECT_EQ(s.CompareNoCase("aBC"), 0);
    EXPECT_LT(s.CompareNoCase("ABD"), 0);
    EXPECT_EQ(s.CompareNoCase(nullptr), 1);
    // Only ASCII letters fold: a high byte is its own letter.
    EXPECT_NE(XString("\xE9").CompareNoCase("\xC9"), 0);
    EXPECT_TRUE(s == "Abc");
    EXPECT_TRUE(s == XString("Abc"));
}

TEST(XString, FormatSizesTheTextToFit)
{
    XString s;
    s.Format("%s_%s.bin", "menu", "English");
    EXPECT_STREQ(s.GetText(), "menu_English.bin");
    const std::string big(3000, 'q');
    s.Format("[%s]", big.c_str());
    // 3000 letters and two brackets: the length comes from the text, not from a fixed buffer.
    EXPECT_EQ(s.GetLength(), 3002);
    s.Format("%d", 7);
    EXPECT_STREQ(s.GetText(), "7");
    // The single character fits in the old buffer, so its capacity stays.
    EXPECT_EQ(s.GetCapacity(), 3002);
    // Formatting to nothing frees the large buffer, just as assigning empty text does.
    s.Format("%s", "");
    EXPECT_TRUE(s.UsesSharedEmptyRecord());
}

TEST(XWString, SameRulesOverWideText)
{
    StringHeapScope heap;
    XWString w(u"wide");
    EXPECT_EQ(w.GetLength(), 4);
    w.Append(u" text");
    EXPECT_EQ(w.Compare(u"wide text"), 0);
    EXPECT_GT(w.Compare(u"wide"), 0);
    // Five characters are wide and the space after it.
    w.RemoveFromStart(5);
    EXPECT_EQ(w.Compare(u"text"), 0);
    w = u"";
    EXPECT_TRUE(w.UsesSharedEmptyRecord());
    EXPECT_EQ(heap.Held(), 0);
}

TEST(XString, FirstUseFromManyThreadsIsSafe)
{
    // Each thread checks what it built; the ThreadSanitizer run checks the sharing.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while threads run; wrong outlives
        // them, as all are joined before it goes.
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                XString s("thread");
                s.Format("%d-%d", t, i);
                XWString w(u"w");
                w.Append(u"x");
                const std::string expected = std::to_string(t) + "-" + std::to_string(i);
                // Failures are counted here and asserted once after the joins.
                if (!(s == expected.c_str()) || !(w == u"wx") || w.GetLength() != 2)
                    ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
