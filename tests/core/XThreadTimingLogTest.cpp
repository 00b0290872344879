/*
 * Opens the shared timing log in a temporary folder, then checks the file's name, its emptiness
 * and the open state.
 */
#include "core/XThreadTimingLog.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(XThreadTimingLog, FileNameCarriesTheUtcStartMinute)
{
    char name[80];
    XThreadTimingLog::FormatFileName(1223998200, name);  // 2008-10-14 15:30:00 UTC
    EXPECT_STREQ(name, "threadperf200810141530rtv");
}

TEST(XThreadTimingLog, OpeningCreatesOneEmptyFile)
{
    TempFolder folder;
    XThreadTimingLog& log = XThreadTimingLog::GetInstance();
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));  // nothing until it is opened
    ASSERT_TRUE(log.Open(folder.Path().c_str(), 1223998200));
    EXPECT_TRUE(log.IsOpen());
    EXPECT_TRUE(folder.Exists("threadperf200810141530rtv"));
    // This start is one minute later, so a second file would get another name, ending in 1531rtv,
    // and show up in the count below.
    EXPECT_TRUE(log.Open(folder.Path().c_str(), 1223998260));  // already open: no second file
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        ++files;
        EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u);
    }
    EXPECT_EQ(files, 1);
    // The log is closed by now, so this failure comes from the absent folder.
    EXPECT_FALSE(log.Open((folder.Path() + "/missing").c_str(), 1223998200));
}

} // namespace
