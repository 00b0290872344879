// The model file: the bytes the writer puts down, round trips, and damaged files refused.
#include "platform/anim/AnimModelFile.h"

#include "AnimTestModels.h"
#include "objects/TraitTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace {

using namespace anim_test;

// The smallest interesting file, spelled out field by field; each field can be spoiled.
struct Tiny {
    // The defaults describe the same file as TinyFile, value for value. Change one and the other
    // must follow, or the byte comparison with the writer fails.
    std::string magic = "QANM";
    uint32_t version = 1;
    uint32_t boneCount = 1;
    std::string boneName = "b";
    int32_t parent = -1;
    uint32_t flags = 7;
    float lodError = 0.5f;
    float duration = 1.0f;
    uint32_t keyCount = 2;
    float secondKeyTime = 1.0f;
    float firstValue = 1.0f;
    uint32_t memberEntries = 1;
    // Kept apart from the name itself, so that the length can claim more bytes than follow it.
    uint16_t trackNameLength = 1;
    std::string trailing;

    std::string Bytes() const
    {
        ::Bytes b;
        // The magic is written bare, with no length before it.
        for (char c : magic)
            b.U8(static_cast<uint8_t>(c));
        b.U32(version).Str("m").U32(boneCount);
        // The length comes from the string's size and not from a terminator, so a name with a zero
        // byte inside goes in whole.
        b.U16(static_cast<uint16_t>(boneName.size()));
        for (char c : boneName)
            b.U8(static_cast<uint8_t>(c));
        b.I32(parent).U32(flags);
        // The bone's rest transform comes first: position, orientation as x, y, z, w, then nine
        // scale-shear values. The inverse world rest matrix and the LOD error follow.
        b.Floats(0, 0, 0).Floats(0, 0, 0, 1).Floats(1, 0, 0, 0, 1, 0, 0, 0, 1).Identity().F32(lodError);
        b.U32(1).Str("a").F32(duration).U32(1);          // one animation, one track group
        b.Str("m").Floats(0, 0, 3).U32(1);               // loop translation, one track
        b.U16(trackNameLength).U8('b');
        b.U32(keyCount);
        const float times[2] = {0, secondKeyTime};
        // At most two times are written whatever keyCount says, so a huge count promises keys the
        // bytes do not hold.
        for (uint32_t k = 0; k < 2 && k < keyCount; ++k)
            b.F32(times[k]);
        if (keyCount >= 2)
            b.Floats(firstValue, 2, 3, 4, 5, 6);
        // The other two curves are stored as a key count of 0 and not left out.
        b.U32(0).U32(0);                                  // no orientation or scale-shear keys
        b.U32(1).Str("MinPositions").U32(memberEntries).Floats(-1, -2, -3);
        std::string out = b;
        return out + trailing;
    }
};

AnimFile TinyFile()
{
    AnimFile f;
    f.model.name = "m";
    AnimTransform rest;
    rest.flags = 7;
    // The matrix is passed in, not computed, so it has to be the identity that Bytes() writes.
    f.model.skeleton.AddBone("b", -1, rest, AnimMat4(), 0.5f);
    AnimAnimation& a = f.animations.emplace_back();
    a.SetName("a");
    a.SetDuration(1.0f);
    AnimTrackGroup& g = a.AddTrackGroup("m");
    g.SetLoopTranslation(0, 0, 3);
    const int t = g.AddTrack("b");
    const float times[2] = {0, 1};
    const float values[6] = {1, 2, 3, 4, 5, 6};
    g.SetCurve(t, ANIM_CURVE_POSITION, times, values, 2);
    const float min[3] = {-1, -2, -3};
    g.AddExtendedMember("MinPositions", min, 1);
    return f;
}

// Returns the bytes as a string, which compares directly with Tiny's output. A refusal by the
// writer fails the test through EXPECT but does not stop it.
std::string Written(const AnimFile& file)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(AnimWriteModelFile(file, bytes));
    return std::string(bytes.begin(), bytes.end());
}

bool Read(const std::string& bytes, AnimFile& out, std::string* error = nullptr)
{
    return AnimReadModelFile(bytes.data(), bytes.size(), out, error);
}

TEST(AnimModelFile, TheWriterPutsDownEveryFieldInOrder)
{
    // Fixes the layout itself. A round trip alone would still pass if writer and reader changed in
    // the same way.
    EXPECT_EQ(Written(TinyFile()), Tiny().Bytes());
}

TEST(AnimModelFile, AFileReadsBackAsItWasWritten)
{
    AnimFile file = ChainFile();
    file.animations.push_back(PositionAnimation("Anims\\Walk Forward", "Chain", "Mid", 1.5f, {0, 0, 0}, {1, 2, 3}));
    // g refers into the first animation and is finished with before the list grows again below.
    AnimTrackGroup& g = file.animations[0].GetTrackGroup(0);
    const float times[3] = {0, 0.5f, 1.5f};
    const float h = std::sqrt(0.5f);
    // Three keys about Z: no turn, a quarter turn and a half turn.
    const float q[12] = {0, 0, 0, 1, 0, 0, h, h, 0, 0, 1, 0};
    g.SetCurve(g.AddTrack("Tip"), ANIM_CURVE_ORIENTATION, times, q, 3);
    const float initial[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    g.AddExtendedMember("InitialPositions", initial, 3);
    file.animations.push_back(TinyFile().animations[0]);
    const std::string bytes = Written(file);

    AnimFile read;
    std::string error;
    ASSERT_TRUE(Read(bytes, read, &error)) << error;
    // Writing the read file again compares every stored field at once. The checks after it pin
    // single values and the lookups.
    EXPECT_EQ(Written(read), bytes);
    EXPECT_EQ(read.model.name, "Chain");
    ASSERT_EQ(read.model.skeleton.GetBoneCount(), 3);
    EXPECT_EQ(read.model.skeleton.GetParent(2), 1);
    EXPECT_FLOAT_EQ(read.model.skeleton.GetLODError(1), 2.0f);
    EXPECT_FLOAT_EQ(read.model.skeleton.GetInverseWorldRest(2).m[3][0],
                    file.model.skeleton.GetInverseWorldRest(2).m[3][0]);
    EXPECT_EQ(read.FindAnimation("Anims\\Walk Forward"), 0);
    // Animation names must match in case, unlike the names of track groups.
    EXPECT_EQ(read.FindAnimation("anims\\walk forward"), -1);
    const AnimAnimation& walk = read.animations[0];
    EXPECT_FLOAT_EQ(walk.GetDuration(), 1.5f);
    int group = -1;
    ASSERT_TRUE(walk.FindTrackGroupForModel("Chain", group));
    const float* values = nullptr;
    int entries = 0;
    ASSERT_TRUE(AnimFindMatchingMember(walk.GetTrackGroup(group), "InitialPositions", values, entries));
    EXPECT_EQ(entries, 3);
    // An entry is three floats, so index 7 is the second value of the third entry, 8.
    EXPECT_FLOAT_EQ(values[7], 8.0f);
    EXPECT_FALSE(AnimFindMatchingMember(walk.GetTrackGroup(group), "MaxPositions", values, entries));
    float out[4];
    // Track 1 is "Tip", added after "Mid". The time 0.5 falls exactly on the second key, so the
    // sample is the quarter turn itself, with z equal to h.
    ASSERT_TRUE(walk.GetTrackGroup(group).SampleCurve(walk.GetTrackGroup(group).GetTrack(1).curves[ANIM_CURVE_ORIENTATION],
                                                      ANIM_CURVE_ORIENTATION, 0.5f, out));
    EXPECT_FLOAT_EQ(out[2], h);
}

TEST(AnimModelFile, DamagedFilesAreRefusedAndLeaveNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each case spoils one field of a sound file, so the refusal can be put down to that field. A
    // parent must come before its bone, so bone 0 can only have -1, and both 0 and -2 are refused.
    const struct {
        const char* what;
        // A std::function and not a function pointer, because one of the lambdas captures nan.
        std::function<void(Tiny&)> spoil;
    } cases[] = {
        {"magic", [](Tiny& t) { t.magic = "QANX"; }},
        {"version", [](Tiny& t) { t.version = 2; }},
        {"a root's parent after it", [](Tiny& t) { t.parent = 0; }},
        {"a parent below -1", [](Tiny& t) { t.parent = -2; }},
        {"unknown flags", [](Tiny& t) { t.flags = 8; }},
        {"bone count beyond the bytes", [](Tiny& t) { t.boneCount = 0xFFFFFFFFu; }},
        {"two bones, one present", [](Tiny& t) { t.boneCount = 2; }},
        {"no bones but bytes after", [](Tiny& t) { t.boneCount = 0; }},
        {"key count beyond the bytes", [](Tiny& t) { t.keyCount = 0x40000000u; }},
        {"key times going back", [](Tiny& t) { t.secondKeyTime = -1.0f; }},
        {"a key value that is not a number", [nan](Tiny& t) { t.firstValue = nan; }},
        {"an infinite duration", [](Tiny& t) { t.duration = std::numeric_limits<float>::infinity(); }},
        {"a negative duration", [](Tiny& t) { t.duration = -1.0f; }},
        {"a negative LOD error", [](Tiny& t) { t.lodError = -1.0f; }},
        {"a zero byte in a name", [](Tiny& t) { t.boneName = std::string("b\0c", 3); }},
        {"a name running past the end", [](Tiny& t) { t.trackNameLength = 0xFFFF; }},
        {"extended entries beyond the bytes", [](Tiny& t) { t.memberEntries = 0x20000000u; }},
        {"bytes after the end", [](Tiny& t) { t.trailing = "x"; }},
    };
    for (const auto& c : cases) {
        Tiny tiny;
        c.spoil(tiny);
        // Starts out filled, so the checks below show that a failed read empties the result and
        // does not leave old contents behind.
        AnimFile read = TinyFile();
        std::string error;
        EXPECT_FALSE(Read(tiny.Bytes(), read, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(read.model.skeleton.GetBoneCount(), 0) << c.what;
        EXPECT_TRUE(read.animations.empty()) << c.what;
    }

    // Every truncation of a sound file is refused too.
    const std::string whole = Tiny().Bytes();
    AnimFile read;
    // The whole file has to read first; otherwise the refusals below would prove nothing about the
    // cuts.
    ASSERT_TRUE(Read(whole, read));
    // Runs from no bytes at all to one byte short, so the cut falls inside and between all the
    // fields.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(Read(whole.substr(0, n), read)) << n << " bytes";
}

TEST(AnimModelFile, TheWriterRefusesNamesItCannotStore)
{
    AnimFile file = TinyFile();
    // Names carry a 16-bit length, which ends at 65535, so 70000 characters cannot be stored.
    file.model.name = std::string(70000, 'x');
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(AnimWriteModelFile(file, bytes));
    // The explicit length of 3 keeps the zero byte, where a plain literal would end at "a". The
    // reader refuses such names too.
    file.model.name = std::string("a\0b", 3);
    EXPECT_FALSE(AnimWriteModelFile(file, bytes));
}

} // namespace
