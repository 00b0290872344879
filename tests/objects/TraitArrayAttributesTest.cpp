// Attribute records of fixed and growable arrays: defaults, copies and element keys.
#include "objects/XElementKeyTraitAttribs.h"

#include "TraitTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One member for each array kind under test. The attribute records hold a pointer to member, not
// an object, so one record serves every Owner handed to it.
struct Owner {
    XTraitStringArrayFixed<4> names;
    XTraitIntArrayFixed<5> counts;
    XTraitArray<Vec3> points;
    XTraitArray<uint16_t> indices;
    XTraitColorArrayFixed<4> colours;
    XTraitStructArrayFixed<CameraShakeInfo, 3> shake;
    XTraitStructArrayFixed<RANGE_DATA, 2> ranges;
    XTraitStructArrayFixed<PopupScoreInfo, 4> popups;
    XTraitStructArrayFixed<SPAWN_INFO, 3> spawns;
    XTraitStructArrayFixedNoList<XHitEffect, 13> hits;
    XTraitArray<XWaypoint> waypoints;
};

TEST(TraitArrayAttributes, FixedArraysDefaultEveryElementAndCopyAllOfThem)
{
    Owner owner;
    const XUIMusicNamesTraitAttrib names{"UI Music", &Owner::names, "Theme"};
    names.SetDefault(&owner);
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(owner.names[i].GetText(), "Theme");
    // Only the element at the given index goes back to the default, so the changed one is put
    // right without a full SetDefault.
    owner.names[1] = "x";
    names.SetElementDefault(&owner, 1);
    EXPECT_STREQ(owner.names[1].GetText(), "Theme");
    names.SetElementDefault(&owner, 4);    // outside the array: nothing
    names.SetElementDefault(&owner, -1);

    // A copy takes all four strings, the empty ones too.
    Owner other;
    // The target still holds "Theme" in all four places, so elements 1 and 2 can only become empty
    // if empty strings are copied as well.
    other.names[0] = "a";
    other.names[3] = "d";
    names.CopyValue(&owner, &other);
    EXPECT_STREQ(owner.names[0].GetText(), "a");
    EXPECT_STREQ(owner.names[1].GetText(), "");
    EXPECT_STREQ(owner.names[2].GetText(), "");
    EXPECT_STREQ(owner.names[3].GetText(), "d");

    const TArrayRangeTraitAttributes counts{"Counts", &Owner::counts, 7, 0, 10};
    counts.SetDefault(&owner);
    EXPECT_EQ(owner.counts[4], 7);
}

TEST(TraitArrayAttributes, GrowableArraysDefaultTheElementsTheyHold)
{
    Owner owner;
    const TArrayTraitAttributes points{"Points", &Owner::points, Vec3(1, 2, 3)};
    // Defaults fill the elements an array already holds and add none: a count of 0 stays 0, and
    // three added elements all become (1, 2, 3).
    points.SetDefault(&owner);
    EXPECT_EQ(owner.points.Get().GetCount(), 0);
    for (int i = 0; i < 3; ++i)
        owner.points.Get().Add(Vec3());
    points.SetDefault(&owner);
    ASSERT_EQ(owner.points.Get().GetCount(), 3);
    for (const Vec3& p : owner.points.Get())
        EXPECT_EQ(p, Vec3(1, 2, 3));
    owner.points.Get()[1] = Vec3();
    points.SetElementDefault(&owner, 1);
    EXPECT_EQ(owner.points.Get()[1], Vec3(1, 2, 3));
    points.SetElementDefault(&owner, 3);   // past the count: nothing
    EXPECT_EQ(owner.points.Get().GetCount(), 3);

    Owner copy;
    // The target starts with one element and the source has three, so the copy has to take over
    // the count as well as the values.
    copy.points.Get().Add(Vec3(9, 9, 9));
    points.CopyValue(&copy, &owner);
    EXPECT_EQ(copy.points.Get().GetCount(), 3);

    const TArrayTraitAttributes indices{"Indices", &Owner::indices, uint16_t(0)};
    // A 32-bit count comes first, then each index in 16 bits: six bytes for this single element.
    owner.indices.Get().Add(4);
    EXPECT_EQ(Written([&](XFileBuffer& out) { indices.Write(out, &owner); }), Bytes().U32(1).U16(4).str());
}

TEST(TraitArrayAttributes, RecordArraysDefaultAndCopyFieldByField)
{
    Owner owner;
    const XCameraShakeInfoTraitAttrib shake{"Shake", &Owner::shake};
    shake.SetDefault(&owner);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(owner.shake[i].maxShakeAmount, 0.2f);
        EXPECT_EQ(owner.shake[i].stepAmount, 2.5f);
    }
    Owner other;
    // This owner was never given defaults, so its maxShakeAmount is 0 and must replace the 0.2 set
    // above. The 4 in the last record shows that the copy reaches the end of the array.
    other.shake[2].minShakeAmount = 4;
    shake.CopyValue(&owner, &other);
    EXPECT_EQ(owner.shake[2].minShakeAmount, 4.0f);
    EXPECT_EQ(owner.shake[0].maxShakeAmount, 0.0f);

    const XHitEffectsTraitAttrib hits{"Default Hit Effects", &Owner::hits};
    hits.SetDefault(&owner);
    EXPECT_EQ(owner.hits[12].soundPrecedent, HIT_FX_PRECEDENT_MATERIAL);
    // The NoList array kind reports itself as not listed, while the other kinds checked here do.
    EXPECT_FALSE(owner.hits.IsListed());
    EXPECT_TRUE(owner.shake.IsListed());
    EXPECT_TRUE(owner.names.IsListed());
    EXPECT_TRUE(owner.points.IsListed());

    const TArrayStructTraitAttributes waypoints{"Waypoints", &Owner::waypoints};
    // A scale of 2 makes the new waypoint differ from a default placement, so the check below
    // cannot pass unless SetDefault changed it.
    owner.waypoints.Get().AddZeroed()->position.scale = Vec3(2, 2, 2);
    waypoints.SetDefault(&owner);
    EXPECT_EQ(owner.waypoints.Get()[0].position, XPlacement());
}

TEST(TraitArrayAttributes, ElementKeysNameOrNumberEachElement)
{
    const XUIColorsTraitAttrib colours{"UI Colors", &Owner::colours};
    const XCameraShakeInfoTraitAttrib shake{"Shake", &Owner::shake};
    const XRangesTraitAttrib ranges{"Ranges", &Owner::ranges};
    const XPopupScoreInfoTraitAttrib popups{"Popup", &Owner::popups};
    const XSpawnInfoTraitAttrib spawns{"Spawn", &Owner::spawns};
    const XHitEffectsTraitAttrib hits{"Hit", &Owner::hits};
    struct Case {
        // A std::string, because all the calls below write into the same buffer. Each key has to
        // be copied out before the next call overwrites it.
        std::string key;
        const char* expected;
    };
    char b[64];
    // Some kinds add a dot and the element's name. Popups and spawns add a number counted from
    // one, so index 3 gives "Popup 4" and index 2 gives "Spawn3", the latter without a space.
    const Case cases[] = {
        {colours.GetElementKey(b, sizeof b, "UI Colors", 2), "UI Colors.Selected"},
        {colours.GetElementKey(b, sizeof b, "UI Colors", 0), "UI Colors.None"},
        {shake.GetElementKey(b, sizeof b, "Shake", 1), "Shake.Side-Side"},
        {ranges.GetElementKey(b, sizeof b, "Ranges", 1), "Ranges.Interact"},
        {popups.GetElementKey(b, sizeof b, "Popup", 0), "Popup 1"},
        {popups.GetElementKey(b, sizeof b, "Popup", 3), "Popup 4"},
        {spawns.GetElementKey(b, sizeof b, "Spawn", 2), "Spawn3"},
        {hits.GetElementKey(b, sizeof b, "Hit", 12), "Hit.Body"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.key, c.expected);
    // An index outside the array, at either end, gives a null pointer and not a numbered key.
    EXPECT_EQ(colours.GetElementKey(b, sizeof b, "UI Colors", 4), nullptr);
    EXPECT_EQ(popups.GetElementKey(b, sizeof b, "Popup", -1), nullptr);
    EXPECT_EQ(hits.GetElementKey(b, sizeof b, "Hit", 13), nullptr);
    // A key that does not fit is cut short and still terminated: six bytes hold "UI Co" and the
    // zero.
    char small[6];
    EXPECT_STREQ(colours.GetElementKey(small, sizeof small, "UI Colors", 1), "UI Co");

    Owner owner;
    colours.SetDefault(&owner);
    EXPECT_EQ(owner.colours[3].value, 0xFF000000u);
}

TEST(TraitArrayAttributes, BareArrayFieldsOfRecords)
{
    // The field is a bare array and not a trait, so the array kind is spelled out here. The Raw
    // calls then work on the field inside the record.
    const TArrayTraitAttributes<XTraitArray<uint16_t>> connections{"Connections", &XWaypoint::connections, 0};
    XWaypoint a{};
    a.connections.Add(1);
    a.connections.Add(2);
    EXPECT_EQ(Written([&](XFileBuffer& out) { connections.WriteRaw(out, &a); }), Bytes().U32(2).U16(1).U16(2).str());
    XWaypoint b{};
    // The two bare forms match those of the traits: a count and 16-bit elements.
    ReadFrom(Bytes().U32(1).U16(9), [&](XFile& in) { connections.ReadRaw(in, &b); });
    ASSERT_EQ(b.connections.GetCount(), 1);
    EXPECT_EQ(b.connections[0], 9);
    // The target holds one element and takes both of the source's, so its count grows to 2.
    connections.CopyRaw(&b, &a);
    EXPECT_EQ(b.connections.GetCount(), 2);
    connections.SetDefaultRaw(&b);
    EXPECT_EQ(b.connections[1], 0);

    struct Fixed {
        float values[3];
    } f{{1, 2, 3}};
    const TArrayTraitAttributes<XTraitFloatArrayFixed<3>> values{"Values", &Fixed::values, 0.5f};
    // A fixed array writes no count, since its length is part of its type: three floats, 12 bytes.
    EXPECT_EQ(Written([&](XFileBuffer& out) { values.WriteRaw(out, &f); }), Bytes().Floats(1, 2, 3).str());
    values.SetDefaultRaw(&f);
    EXPECT_EQ(f.values[2], 0.5f);
}

}  // namespace
