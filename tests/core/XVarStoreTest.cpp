/*
 * Exercises a store that keeps typed values in a tree addressed by paths such as a/b/c. The
 * fixture gives each of its tests a freshly initialised store; values go in through the typed
 * setters or SetValue and come back through GetValue, which also reports the type and the size of
 * strings. The cases pin the result codes as well as the values, since callers tell a bad
 * argument, a missing path and a short buffer apart by them.
 */
#include "core/XVarStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class XVarStoreTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no fixture test runs on a store
    // that failed to initialise.
    void SetUp() override { ASSERT_EQ(store.Init(1024, 256, 512, 16), S_OK); }

    // Reads a value that must be a float. The checks are not fatal, so a failure is reported with
    // its path and the test goes on.
    float ReadFloat(const char* path)
    {
        XVarValue v;
        EXPECT_EQ(store.GetValue(path, &v, nullptr), S_OK) << path;
        EXPECT_EQ(v.type, XVAR_FLOAT) << path;
        return v.value.f;
    }

    XVarStore store;
};

TEST_F(XVarStoreTest, PathsSplitAtEitherSeparatorAndSkipEmptyComponents)
{
    ASSERT_EQ(store.SetFloat("a/b/c", 1.5f), S_OK);
    for (const char* path : {"a/b/c", "a//b/c/", "/a\\b\\c", "\\\\a/b//c\\\\"})
        EXPECT_EQ(ReadFloat(path), 1.5f) << path;
    // Names are case-sensitive.
    XVarValue v;
    EXPECT_EQ(store.GetValue("A/b/c", &v, nullptr), E_NOT_FOUND);
    // The node c holds a value but has no child d, so the longer path is not found.
    EXPECT_EQ(store.GetValue("a/b/c/d", &v, nullptr), E_NOT_FOUND);
    // An intermediate node exists without a value.
    v.type = 99;
    // The type was set to 99 beforehand, so XVAR_NONE below proves that GetValue wrote it.
    EXPECT_EQ(store.GetValue("a", &v, nullptr), S_OK);
    EXPECT_EQ(v.type, XVAR_NONE);
}

TEST_F(XVarStoreTest, BadArgumentsAndPathLimits)
{
    XVarValue v;
    uint32_t size = 0;
    EXPECT_EQ(store.SetFloat(nullptr, 1), E_INVALIDARG);
    EXPECT_EQ(store.SetString("s", nullptr), E_INVALIDARG);
    EXPECT_EQ(store.SetPointer("p", nullptr), E_INVALIDARG);
    EXPECT_EQ(store.SetValue("", &v, 0), E_INVALIDARG);
    EXPECT_EQ(store.SetValue("x", nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(store.GetValue(nullptr, &v, &size), E_INVALIDARG);
    EXPECT_EQ(store.GetValue("x", nullptr, nullptr), E_INVALIDARG);
    // Only separators: no component to create.
    EXPECT_EQ(store.SetFloat("//", 1), E_FAIL);

    std::string deep;
    for (int i = 0; i < XVarStore::kMaxComponents; ++i)
        deep += "n/";
    // The trailing separator adds no component, so this path sits exactly on the limit; the extra
    // n below makes it one too many.
    EXPECT_EQ(store.SetFloat(deep.c_str(), 2), S_OK);  // 64 components
    EXPECT_EQ(ReadFloat(deep.c_str()), 2.0f);
    deep += "n";
    EXPECT_EQ(store.SetFloat(deep.c_str(), 3), E_FAIL);  // 65 components
    // A path that is too deep fails differently by call: setting gives E_FAIL, looking up gives
    // E_NOT_FOUND.
    EXPECT_EQ(store.GetValue(deep.c_str(), &v, nullptr), E_NOT_FOUND);

    // The longest accepted path is one character shorter than the work buffer; a path of the
    // buffer's full length is refused by setter and getter alike.
    const std::string longest(XVarStore::kWorkBufferSize - 1, 'x');
    const std::string tooLong(XVarStore::kWorkBufferSize, 'x');
    EXPECT_EQ(store.SetFloat(longest.c_str(), 4), S_OK);
    EXPECT_EQ(store.SetFloat(tooLong.c_str(), 5), E_INVALIDARG);
    EXPECT_EQ(store.GetValue(tooLong.c_str(), &v, nullptr), E_INVALIDARG);
}

TEST_F(XVarStoreTest, ATypeOnceSetIsKept)
{
    ASSERT_EQ(store.SetFloat("v", 2.5f), S_OK);
    EXPECT_EQ(store.SetString("v", "text"), E_INVALIDARG);
    // The refused string must leave the old float in place.
    EXPECT_EQ(ReadFloat("v"), 2.5f);
    EXPECT_EQ(store.SetFloat("v", 3.5f), S_OK);
    EXPECT_EQ(ReadFloat("v"), 3.5f);

    XVarValue i;
    i.type = XVAR_INT;
    i.value.i = 7;
    ASSERT_EQ(store.SetValue("n", &i, 0), S_OK);
    i.value.i = 8;
    ASSERT_EQ(store.SetValue("n", &i, 0), S_OK);
    XVarValue out;
    ASSERT_EQ(store.GetValue("n", &out, nullptr), S_OK);
    EXPECT_EQ(out.type, XVAR_INT);
    EXPECT_EQ(out.value.i, 8);

    int object = 0;
    ASSERT_EQ(store.SetPointer("p", &object), S_OK);
    ASSERT_EQ(store.GetValue("p", &out, nullptr), S_OK);
    EXPECT_EQ(out.type, XVAR_POINTER);
    EXPECT_EQ(out.value.p, &object);
    EXPECT_EQ(store.SetFloat("p", 1), E_INVALIDARG);
}

TEST_F(XVarStoreTest, StringsAreCopiedInAndOut)
{
    std::string text(200, 's');
    ASSERT_EQ(store.SetString("level/name", text.c_str()), S_OK);
    text[0] = 'X';  // the store keeps its own copy

    uint32_t size = 0;
    // With no value to fill, the call only asks for the size: 200 characters and the terminator
    // make 201.
    ASSERT_EQ(store.GetValue("level/name", nullptr, &size), S_OK);
    EXPECT_EQ(size, 201u);

    char small[128];
    XVarValue v;
    // For strings the caller supplies the buffer in value.s and its capacity in size. When it is
    // too small, size comes back as the 201 bytes needed.
    v.value.s = small;
    size = sizeof(small);
    EXPECT_EQ(store.GetValue("level/name", &v, &size), E_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 201u);
    EXPECT_EQ(store.GetValue("level/name", &v, nullptr), E_INSUFFICIENT_BUFFER);
    // A null buffer is refused even though the stated capacity of 1000 would be enough.
    v.value.s = nullptr;
    size = 1000;
    EXPECT_EQ(store.GetValue("level/name", &v, &size), E_INSUFFICIENT_BUFFER);

    char big[256];
    v.value.s = big;
    size = sizeof(big);
    ASSERT_EQ(store.GetValue("level/name", &v, &size), S_OK);
    EXPECT_EQ(v.type, XVAR_STRING);
    EXPECT_EQ(std::string(big), std::string(200, 's'));

    ASSERT_EQ(store.SetString("level/name", "short"), S_OK);
    // The size is both input and output, so it must be set to the capacity again before another
    // read; this one leaves 6 in it, five letters and the terminator.
    size = sizeof(big);
    ASSERT_EQ(store.GetValue("level/name", &v, &size), S_OK);
    EXPECT_STREQ(big, "short");
    EXPECT_EQ(size, 6u);
    // Other types report a size of 0.
    store.SetFloat("f", 1);
    ASSERT_EQ(store.GetValue("f", nullptr, &size), S_OK);
    EXPECT_EQ(size, 0u);
}

TEST_F(XVarStoreTest, RemoveAllForgetsEverythingAndTheStoreIsReusable)
{
    for (int i = 0; i < 300; ++i) {
        // Spreads 300 items over seven parents, so that nodes have many siblings. Item 10 lands in
        // group3, as 10 % 7 is 3.
        const std::string path = "group" + std::to_string(i % 7) + "/item" + std::to_string(i);
        ASSERT_EQ(store.SetFloat(path.c_str(), static_cast<float>(i)), S_OK);
    }
    ASSERT_EQ(store.SetString("s/t", "text"), S_OK);
    EXPECT_EQ(ReadFloat("group3/item10"), 10.0f);
    store.RemoveAll();
    XVarValue v;
    EXPECT_EQ(store.GetValue("group3/item10", &v, nullptr), E_NOT_FOUND);
    EXPECT_EQ(store.GetValue("s/t", &v, nullptr), E_NOT_FOUND);
    ASSERT_EQ(store.SetFloat("group3/item10", 99), S_OK);
    EXPECT_EQ(ReadFloat("group3/item10"), 99.0f);
    // A node that holds a float can still get children; the fixed type concerns its own value
    // only.
    ASSERT_EQ(store.SetString("group3/item10/child", "ok"), S_OK);
}

TEST(XVarStore, UsableBeforeAndAcrossInit)
{
    // Built without the fixture, because the first checks need a store on which Init has not run.
    XVarStore store;
    XVarValue v;
    EXPECT_EQ(store.SetFloat("a", 1), E_FAIL);  // no name buffer yet
    EXPECT_EQ(store.GetValue("a", &v, nullptr), E_NOT_FOUND);
    ASSERT_EQ(store.Init(0, 0, 0, 0), S_OK);  // defaults, and no division by a zero bucket count
    ASSERT_EQ(store.SetFloat("a/very/long/component/name/that/grows/the/buffer/past/sixty/four", 1), S_OK);
    ASSERT_EQ(store.Init(8, 4, 4, 3), S_OK);  // again: starts empty
    // The long path above made a as its first component, so not finding it shows that the second
    // Init dropped the old tree.
    EXPECT_EQ(store.GetValue("a", &v, nullptr), E_NOT_FOUND);
    ASSERT_EQ(store.SetFloat("b", 2), S_OK);
}

} // namespace
