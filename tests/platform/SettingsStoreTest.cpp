#include "platform/os/SettingsStore.h"
#include "support/ScopedEnvironment.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsStore, DefaultsWithoutAFileAndRoundTrip)
{
    TempFolder folder;
    ScopedEnvironment environment;
    environment.Set("XDG_CONFIG_HOME", folder.Path());
    os::SettingsStore store;
    ASSERT_TRUE(store.Open("QDV", "Kelsu"));
    EXPECT_EQ(store.GetPath(), folder.Path() + "/QDV/Kelsu.ini");
    EXPECT_EQ(store.GetInt("Settings", "MouseMult", 1), 1);
    EXPECT_FALSE(folder.Exists("QDV/Kelsu.ini"));

    ASSERT_TRUE(store.WriteInt("Settings", "MouseMult", 3));
    ASSERT_TRUE(store.WriteString("Settings", "TimeScale", "1"));
    os::SettingsStore again;
    again.Open("QDV", "Kelsu");
    EXPECT_EQ(again.GetInt("settings", "mousemult", 1), 3);  // names in any case
    EXPECT_EQ(again.GetString("Settings", "TimeScale", ""), "1");
    EXPECT_EQ(folder.ReadFile("QDV/Kelsu.ini"), "[Settings]\nMouseMult=3\nTimeScale=1\n");
}

TEST(SettingsStore, BadLinesAndValuesFallBack)
{
    TempFolder folder;
    folder.WriteFile("s.ini", "garbage\n[Settings\nX=1\n[Settings]\nA=12x\nB= -7 \n=5\nC\n[Other]\nA=9\n");
    os::SettingsStore store;
    store.OpenFile(folder.Posix("s.ini"));
    EXPECT_EQ(store.GetInt("Settings", "A", 4), 4);     // not a whole number
    EXPECT_EQ(store.GetInt("Settings", "B", 0), -7);
    EXPECT_EQ(store.GetInt("Settings", "X", 0), 0);     // under a broken header
    EXPECT_EQ(store.GetInt("Other", "A", 0), 9);
    EXPECT_FALSE(store.WriteString("Settings", "Evil", "a\nB=1"));  // could not be read back
    EXPECT_FALSE(store.WriteString("Settings", "a=b", "1"));
    EXPECT_FALSE(store.Has("Settings", "Evil"));
}

TEST(SettingsStore, RefusesNamesThatLeaveTheFolder)
{
    os::SettingsStore store;
    EXPECT_FALSE(store.Open("..", "Kelsu"));
    EXPECT_FALSE(store.Open("QDV", "a/b"));
    EXPECT_FALSE(store.Open("", "Kelsu"));
}

} // namespace
