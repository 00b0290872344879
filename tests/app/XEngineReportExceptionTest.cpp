/*
 * Runs XEngine::ReportException over a table of kinds and file names and compares the message box
 * a sink records with the expected text and style.
 */
#include "app/XEngine.h"

#include "support/RecordingMessageSink.h"

#include <gtest/gtest.h>

namespace {

struct ReportCase {
    int kind;
    const char* fileName;
    const char* shown;  // null: nothing is shown
};

// Only kind 1 puts the file name in its text, and a null or empty name gives the wording without
// one. Kinds 2 and 3 stay silent, while 4 and -7 show their number.
const ReportCase kReports[] = {
    {0, "ignored.bin", "Exception Memory - Out of memory! Exiting application."},
    {1, "a.bin", "Exception File - Error loading file \"a.bin\"!"},
    {1, nullptr, "Exception File - Error loading a file!"},
    {1, "", "Exception File - Error loading a file!"},
    {2, "area", nullptr},
    {3, "Region.bin", nullptr},
    {4, "x", "Exception Unknown - Unhandled exception occurred (4). Exiting."},
    {-7, "x", "Exception Unknown - Unhandled exception occurred (-7). Exiting."},
};

TEST(XEngineReportException, ShowsTheTextOfEachKindAsAnErrorBox)
{
    for (const ReportCase& c : kReports) {
        RecordingMessageSink sink;
        XEngine::ReportException(c.kind, c.fileName);
        if (!c.shown) {
            EXPECT_TRUE(sink.Boxes().empty()) << c.kind;
            continue;
        }
        // Stops the test on a wrong count, since the next lines index the first box.
        ASSERT_EQ(sink.Boxes().size(), 1u) << c.kind;
        EXPECT_EQ(sink.Boxes()[0].text, c.shown);
        EXPECT_EQ(sink.Boxes()[0].style, os::MB_ICONSTOP);
    }
}

} // namespace
