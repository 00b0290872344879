/*
 * Checks how CQResNode turns text with braces into a tree of lines and keyed child blocks, and how
 * a comma-separated path finds a block in it. The line just before an opening brace becomes the
 * key of the child and is not kept among the parent's lines.
 */
#include "resources/CQResNode.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Strings = std::vector<std::string>;

TEST(CQResNode, ReadsBlocksKeyedByTheirHeaderLine)
{
    std::istringstream text(
        "  first line\t\n"
        "\n"
        "Region\n"
        "{\n"
        "\tRTGs\n"
        "\t{\n"
        "\t\ttree\r\n"
        "\t\trock  \n"
        "\t}\n"
        "\tcommon\n"
        "}\n"
        "Region\n"
        "{\n"
        "\treplaced\n"
        "}\n"
        "Other\n"
        "{\n"
        "{\n"
        "\tno header\n"
        "}\n"
        "}\n"
        "last\n");
    CQResNode root;
    root.Read(text);
    // Spaces, tabs and carriage returns at the ends are trimmed, but a blank line is kept as an
    // empty string.
    EXPECT_EQ(root.GetLines(), (Strings{"first line", "", "last"}));
    ASSERT_EQ(root.GetChildren().size(), 2u);  // "Region" and "Other"
    // The second "Region" block replaced the first.
    std::shared_ptr<CQResNode> region = root.Find("Region");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->GetLines(), Strings{"replaced"});
    // The later block replaces the earlier one whole, children included, so nothing is merged.
    EXPECT_EQ(root.Find("Region,RTGs"), nullptr);
    std::shared_ptr<CQResNode> other = root.Find("Other");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->GetChildren().count(""), 1u) << "a block without a header line takes the empty key";
    EXPECT_EQ(other->GetChildren().at("")->GetLines(), Strings{"no header"});
    EXPECT_EQ(root.Find("Nowhere"), nullptr);
    EXPECT_EQ(root.Find("Nowhere,Deeper"), nullptr);
    EXPECT_EQ(root.GetChildren().size(), 2u) << "a lookup adds nothing";
}

TEST(CQResNode, FindsNestedBlocksByPath)
{
    std::istringstream text("Area\n{\nRTGs\n{\ntree\nrock\n}\n}\n");
    CQResNode root;
    root.Read(text);
    std::shared_ptr<CQResNode> rtgs = root.Find("Area,RTGs");
    ASSERT_NE(rtgs, nullptr);
    EXPECT_EQ(rtgs->GetLines(), (Strings{"tree", "rock"}));
}

TEST(CQResNode, SplitsAsGetlineDoes)
{
    // An empty piece at the start or in the middle is kept, but a separator at the very end adds
    // none.
    EXPECT_EQ(CQResNode::SplitString("a,,b,", ','), (Strings{"a", "", "b"}));
    EXPECT_EQ(CQResNode::SplitString(",a", ','), (Strings{"", "a"}));
    EXPECT_EQ(CQResNode::SplitString("", ','), Strings{});
    EXPECT_EQ(CQResNode::SplitString("one", ','), Strings{"one"});
}

TEST(CQResNode, LoadsAFile)
{
    TempFolder folder;
    folder.WriteFile("Res.txt", "Global\n{\nRTGs\n{\nsky\n}\n}\n");
    CQResNode root;
    // Written as Res.txt and opened as res.TXT, so the load must find the file whatever the case
    // of its name.
    ASSERT_TRUE(root.Load(folder.EnginePath("res.TXT").c_str()));
    ASSERT_NE(root.Find("Global,RTGs"), nullptr);
    EXPECT_FALSE(CQResNode().Load(folder.EnginePath("none.txt").c_str()));
}

} // namespace
