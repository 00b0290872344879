// The example classes declared with the trait tables: defaults, the chain, file order, text by
// key and copies between classes.
#include "XTraitExampleClasses.h"

#include "TraitTestSupport.h"
#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Keys(XTraitTable table)
{
    std::vector<std::string> keys;
    for (; *table; ++table)
        keys.push_back((*table)->GetKey());
    return keys;
}

// The bytes of a light whose members all hold their defaults: the light's members first, then
// the placed object's.
std::string DefaultLightBytes()
{
    // The order follows the chain from the most derived class down to the base, and within a class
    // the order of declaration, so moving a member in a class changes these bytes. Settings is
    // written as a whole record: type, specular, then range to the outer cone angle; its Diffuse
    // and Intensity follow as members of their own.
    return Bytes()
        .I32(3)                          // Settings.Type: "Directional"
        .Floats(0.5, 0.5, 0.5, 1)        // Settings.Color.Specular
        .Floats(250, 1, 1, 0, 0.0004f)   // Range, cone falloff, falloff curve A0 A1 A2
        .Floats(0, 0.785398f)            // inner and outer cone angles, radians
        .Floats(1, 1, 1, 1)              // Settings.Diffuse
        .F32(1)                          // Settings.Intensity
        .Floats(0, 0, 0)                 // Shadow.Shadow Detail Target Offset
        .U32(0xFF202020u)                // Ambient
        .Str("Theme").Str("Theme").Str("Theme").Str("Theme")   // UI Music
        .U32(0)                          // Points
        .U8(1)                           // Visibility.Visible At Start
        .F32(10)                         // Waypoint.Velocity Units Sec
        .F32(2.6179938f)                 // Waypoint.Turn Degrees Sec
        .Str("")                         // Waypoint.Object.Path
        .I32(1)                          // Waypoint.Follow: "Sequential"
        .DefaultPlacement();             // Position.Placement
}

TEST(TraitDeclaration, ANewObjectHoldsEveryDeclaredDefault)
{
    XExampleLight light;
    EXPECT_TRUE(light.m_visible.Get());
    EXPECT_EQ(light.m_velocity.Get(), 10.0f);
    EXPECT_EQ(light.m_turnRate.Get(), 2.6179938f);
    EXPECT_STREQ(light.m_path.Get().GetText(), "");
    EXPECT_EQ(light.m_follow.Get(), WAYPOINT_FOLLOW_TYPE_SEQUENTIAL);
    EXPECT_EQ(light.m_placement.Get(), XPlacement());
    const D3DLIGHT8EX& settings = light.m_settings.Get();
    EXPECT_EQ(settings.type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(settings.specular, XColorFloat(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(settings.range, 250.0f);
    EXPECT_EQ(settings.attenuation2, 0.0004f);
    EXPECT_EQ(settings.phi, 0.785398f);
    EXPECT_EQ(light.m_diffuse.Get(), XColorFloat(1, 1, 1, 1));
    EXPECT_EQ(light.m_intensity.Get(), 1.0f);
    EXPECT_EQ(light.m_shadowOffset.Get(), Vec3());
    EXPECT_EQ(light.m_ambient.Get().value, 0xFF202020u);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(light.m_music[i].GetText(), "Theme");
    EXPECT_EQ(light.m_points.Get().GetCount(), 0);

    XExampleCounter counter;
    EXPECT_EQ(counter.m_count.Get(), 3);
    EXPECT_EQ(counter.m_flags.Get(), 0x80000001u);
    // The counter declares its own member under the key its base uses for m_velocity. The two are
    // separate, each with its own default, 20 and 10.
    EXPECT_EQ(counter.m_fastVelocity.Get(), 20.0f);
    EXPECT_EQ(counter.m_velocity.Get(), 10.0f);
}

TEST(TraitDeclaration, ChainsLinkEachClassToItsNearestDeclaringAncestor)
{
    // The shared empty link closes a chain: it has no base, and its table begins with the
    // terminating null.
    const XTraitAttributeLink& root = XTraitAttributeLink::Empty();
    EXPECT_EQ(root.base, nullptr);
    EXPECT_EQ(root.table[0], nullptr);
    EXPECT_EQ(XExamplePlaced::ClassTraits().base, &root);
    EXPECT_EQ(XExampleLight::ClassTraits().base, &XExamplePlaced::ClassTraits());
    EXPECT_EQ(XExampleCounter::ClassTraits().base, &XExamplePlaced::ClassTraits());
    // The same link on every call: the table is built once.
    EXPECT_EQ(&XExampleLight::ClassTraits(), &XExampleLight::ClassTraits());

    // This class declares no table, so it reports the link of the light, its nearest ancestor with
    // one.
    XExampleSilentLight silent;
    EXPECT_EQ(&silent.GetTraitAttributes(), &XExampleLight::ClassTraits());

    // Table order is declaration order.
    EXPECT_EQ(Keys(XExamplePlaced::ClassTraits().table),
              (std::vector<std::string>{"Visibility.Visible At Start", "Waypoint.Velocity Units Sec",
                                        "Waypoint.Turn Degrees Sec", "Waypoint.Object.Path", "Waypoint.Follow",
                                        "Position.Placement"}));
    EXPECT_EQ(Keys(XExampleLight::ClassTraits().table),
              (std::vector<std::string>{"Settings", "Settings.Diffuse", "Settings.Intensity",
                                        "Shadow.Shadow Detail Target Offset", "Ambient", "UI Music", "Points"}));

    // Depth counts from the root end: 0 is the empty link, 1 the placed object and 2 the light
    // itself. An index beyond either end gives a null table, which differs from the empty table
    // found at 0.
    const XTraitAttributeLink& chain = XExampleLight::ClassTraits();
    EXPECT_EQ(GetTraitTableFromBase(chain, 0), root.table);
    EXPECT_EQ(GetTraitTableFromBase(chain, 1), XExamplePlaced::ClassTraits().table);
    EXPECT_EQ(GetTraitTableFromBase(chain, 2), chain.table);
    EXPECT_EQ(GetTraitTableFromBase(chain, 3), nullptr);
    EXPECT_EQ(GetTraitTableFromBase(chain, -1), nullptr);
}

TEST(TraitDeclaration, RecordsLocateTheirMembersInsideTheObject)
{
    XExampleCounter counter;
    const char* base = reinterpret_cast<const char*>(&counter);
    EXPECT_EQ(MemberOffset(&XExampleCounter::m_count), reinterpret_cast<const char*>(&counter.m_count) - base);
    EXPECT_EQ(MemberOffset(&XExampleCounter::m_placement),
              reinterpret_cast<const char*>(&counter.m_placement) - base);
    EXPECT_EQ(MemberOffset(&D3DLIGHT8EX::range), static_cast<ptrdiff_t>(offsetof(D3DLIGHT8EX, range)));
    // Placements are kept 16-byte aligned inside their trait.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&counter.m_placement.Get()) % 16, 0u);
}

TEST(TraitDeclaration, SavingWritesTheMostDerivedClassFirstAndLoadingReadsItBack)
{
    XExampleLight light;
    EXPECT_EQ(Written([&](XFileBuffer& out) { SaveChain(out, light.GetTraitAttributes(), &light); }),
              DefaultLightBytes());

    // The members checked below get values other than their defaults, so one left unread would
    // show. The layout is that of DefaultLightBytes, with two points after their count and a
    // placement that starts with sixteen floats, whose last four hold the position 5, 6, 7.
    const std::string bytes = Bytes()
        .I32(2).Floats(0.25, 0.5, 0.75, 1).Floats(50, 2, 1, 0.5, 0.25).Floats(0.1f, 0.2f)
        .Floats(0, 0.5, 1, 1).F32(2).Floats(9, -9, 20).U32(0x80102030u)
        .Str("a").Str("").Str("c  ").Str("dd")
        .U32(2).Floats(1, 2, 3).Floats(4, 5, 6)
        .U8(0).F32(-3).F32(1).Str("Path 7").I32(2)
        .Floats(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1).Floats(1, 1, 1, 0, 0, 0);
    XExampleLight loaded;
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { LoadChain(in, loaded.GetTraitAttributes(), &loaded); }), 0u);
    EXPECT_EQ(loaded.m_settings.Get().type, D3DLIGHT_SPOT);
    EXPECT_EQ(loaded.m_settings.Get().range, 50.0f);
    EXPECT_EQ(loaded.m_settings.Get().phi, 0.2f);
    EXPECT_EQ(loaded.m_diffuse.Get(), XColorFloat(0, 0.5f, 1, 1));
    EXPECT_EQ(loaded.m_shadowOffset.Get(), Vec3(9, -9, 20));   // outside its range, kept
    EXPECT_EQ(loaded.m_ambient.Get().value, 0x80102030u);
    EXPECT_STREQ(loaded.m_music[2].GetText(), "c");             // trailing blanks trimmed
    ASSERT_EQ(loaded.m_points.Get().GetCount(), 2);
    EXPECT_EQ(loaded.m_points.Get()[1], Vec3(4, 5, 6));
    EXPECT_FALSE(loaded.m_visible.Get());
    EXPECT_STREQ(loaded.m_path.Get().GetText(), "Path 7");
    EXPECT_EQ(loaded.m_follow.Get(), WAYPOINT_FOLLOW_TYPE_RANDOM);
    EXPECT_EQ(loaded.m_placement.Get().GetPosition(), Vec3(5, 6, 7));

    // What was read writes back to the same bytes, but for the trimmed blanks.
    std::string expected = bytes;
    // A string is stored as a 16-bit length, low byte first, and its characters, so trimming
    // changes the length from 3 to 1 and drops two bytes. The sizes 5 and 3 are given because the
    // zero byte would end the literal early, and the literals are split so that c is not read as
    // another hex digit of the escape.
    expected.replace(expected.find(std::string("\x03\x00" "c  ", 5)), 5, std::string("\x01\x00" "c", 3));
    EXPECT_EQ(Written([&](XFileBuffer& out) { SaveChain(out, loaded.GetTraitAttributes(), &loaded); }), expected);
}

TEST(TraitDeclaration, AShortFileFailsWithTheFileError)
{
    const std::string bytes = DefaultLightBytes();
    XExampleLight light;
    EXPECT_EQ(ExceptionKindOf([&] {
                  // Dropping one byte cuts into the placement, which is written last, so the
                  // failure comes only after the other members have been read.
                  ReadFrom(bytes.substr(0, bytes.size() - 1),
                           [&](XFile& in) { LoadChain(in, light.GetTraitAttributes(), &light); });
              }),
              QDV_EXCEPTION_FILE_ERROR);
}

struct TextCase {
    const char* key;
    const char* text;
    // Whether SetChainText finds the key, which is separate from whether the text gave a new
    // value.
    bool matched;
};

TEST(TraitDeclaration, MembersAreSetByTheirExactKey)
{
    XExampleLight light;
    void* changed = nullptr;
    // The rows run in order on one light. The refused rows carry values of their own, 99 and 70,
    // so a wrong match would show in the checks after the loop, which expect 12.5 and 50.
    const TextCase cases[] = {
        {"Waypoint.Velocity Units Sec", "12.5", true},
        {"waypoint.velocity units sec", "99", false},   // keys compare with case
        {"Settings.Range", "50", true},                 // a field of the record member
        {"Settings.range", "70", false},
        {"Settings", "1", false},                       // the record's own key names nothing
        {"Settings.", "1", false},
        {"Settings.Diffuse", "0 0 0 1", true},          // its own member, not a field
        {"Position.Placement", "(1 2 3) (0 90 0) (1 1 1)", true},
        {"Nothing Here", "1", false},
        {nullptr, "1", false},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(SetChainText(light.GetTraitAttributes(), &light, c.key, c.text, changed), c.matched)
            << (c.key ? c.key : "(null)");
    EXPECT_EQ(light.m_velocity.Get(), 12.5f);
    EXPECT_EQ(light.m_settings.Get().range, 50.0f);
    EXPECT_EQ(light.m_diffuse.Get(), XColorFloat(0, 0, 0, 1));
    EXPECT_EQ(light.m_placement.Get().GetPosition(), Vec3(1, 2, 3));

    // The address reported is the value that changed.
    ASSERT_TRUE(SetChainText(light.GetTraitAttributes(), &light, "Settings.Intensity", "2", changed));
    EXPECT_EQ(changed, &light.m_intensity.Get());
    ASSERT_TRUE(SetChainText(light.GetTraitAttributes(), &light, "Settings.Range.Spot.Cone.Outer", "90", changed));
    // For a field of a record the address is that of the field inside the stored struct, not of
    // the Settings member.
    EXPECT_EQ(changed, &light.m_settings.Get().phi);
    // The text is in degrees and the field holds radians: 90 becomes 1.5707964.
    EXPECT_EQ(light.m_settings.Get().phi, 1.5707964f);
}

TEST(TraitDeclaration, AnUnknownEnumerationNameChangesNothingAndReportsNoChange)
{
    XExampleLight light;
    // The pointer starts as non-null, so the null seen afterwards must have been written by the
    // call.
    void* changed = &light;
    // The result is true because the key exists; only the null address tells that the text was not
    // a known name and the member kept its value.
    EXPECT_TRUE(SetChainText(light.GetTraitAttributes(), &light, "Waypoint.Follow", "Sideways", changed));
    EXPECT_EQ(changed, nullptr);
    EXPECT_EQ(light.m_follow.Get(), WAYPOINT_FOLLOW_TYPE_SEQUENTIAL);
    EXPECT_TRUE(SetChainText(light.GetTraitAttributes(), &light, "Waypoint.Follow", "RANDOM", changed));
    EXPECT_EQ(changed, &light.m_follow.Get());
    EXPECT_EQ(light.m_follow.Get(), WAYPOINT_FOLLOW_TYPE_RANDOM);
}

TEST(TraitDeclaration, TheMostDerivedClassAnswersAKeyTwoClassesDeclare)
{
    XExampleCounter counter;
    void* changed = nullptr;
    // The search starts at the counter's own table and stops at the first match, so 33 goes to
    // m_fastVelocity, and the base's m_velocity cannot be reached by this key.
    ASSERT_TRUE(SetChainText(counter.GetTraitAttributes(), &counter, "Waypoint.Velocity Units Sec", "33", changed));
    EXPECT_EQ(counter.m_fastVelocity.Get(), 33.0f);
    EXPECT_EQ(counter.m_velocity.Get(), 10.0f);
    // A range member keeps a value outside its range.
    ASSERT_TRUE(SetChainText(counter.GetTraitAttributes(), &counter, "Counter.Count", "9", changed));
    EXPECT_EQ(counter.m_count.Get(), 9);
}

TEST(TraitDeclaration, ObjectsOfDifferentClassesExchangeTheMembersOfTheirCommonBases)
{
    XExampleLight light;
    light.m_velocity = 1.5f;
    light.m_path = "Shared";
    light.m_intensity = 7.0f;
    XExampleCounter counter;
    // Four differs from the default 3, so the later check shows that the copy left the counter's
    // own member alone.
    counter.m_count = 4;
    // The destination comes first, then the source. Both chains contain the placed object's link,
    // so its velocity and path are copied; the light's intensity has no counterpart in the
    // counter.
    CopyChain(counter.GetTraitAttributes(), &counter, light.GetTraitAttributes(), &light);
    EXPECT_EQ(counter.m_velocity.Get(), 1.5f);
    EXPECT_STREQ(counter.m_path.Get().GetText(), "Shared");
    EXPECT_EQ(counter.m_count.Get(), 4);

    XExampleLight copy;
    CopyChain(copy.GetTraitAttributes(), &copy, light.GetTraitAttributes(), &light);
    EXPECT_EQ(copy.m_intensity.Get(), 7.0f);
    EXPECT_STREQ(copy.m_path.Get().GetText(), "Shared");
    // Copies take the value, never the design copy.
    light.m_intensity.SaveDesignValue();
    // The light now holds the value 8 with a design copy of 7, and copying passes on the 8 alone.
    light.m_intensity = 8.0f;
    CopyChain(copy.GetTraitAttributes(), &copy, light.GetTraitAttributes(), &light);
    copy.m_intensity.RestoreDesignValue();
    // The copy never saved a design value, so restoring gives its initial 0. It would be 7 had the
    // light's design copy come along.
    EXPECT_EQ(copy.m_intensity.Get(), 0.0f);
}

}  // namespace
