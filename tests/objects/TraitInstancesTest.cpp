// Every trait instance the program declares members with builds, starts at its record's
// defaults where it has a record kind, and reads back what it writes.
#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XTraitCollection.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "objects/XTraitVector.h"

#include "TraitTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// The expected size is a plain number given by the caller, so a field added to or dropped from a
// record's list shows up here. Comparing bytes instead of values lets one helper serve kinds that
// have no comparison of their own.
template <class Trait>
void ExpectRoundTrip(const Trait& trait, size_t size)
{
    const std::string bytes = Written([&](XFileBuffer& out) { trait.Write(out); });
    EXPECT_EQ(bytes.size(), size);
    Trait read;
    EXPECT_EQ(ReadFrom(bytes, [&](XFile& in) { read.Read(in); }), 0u);
    EXPECT_EQ(Written([&](XFileBuffer& out) { read.Write(out); }), bytes);
}

// A fixed array of records with every field at its default.
template <class S, int N>
XTraitStructArrayFixed<S, N> Defaulted()
{
    // A new array's records start out zeroed, not at their defaults, so each one is filled through
    // its type's field list.
    XTraitStructArrayFixed<S, N> array;
    for (int i = 0; i < N; ++i)
        SetFieldDefaults(S::TraitFields(), &array[i]);
    return array;
}

template <class S>
XTraitStruct<S> DefaultedRecord()
{
    XTraitStruct<S> trait;
    // The field list works on the bare record, hence the address of what the trait holds and not
    // of the trait.
    SetFieldDefaults(S::TraitFields(), &trait.Get());
    return trait;
}

TEST(TraitInstances, RecordMembers)
{
    ExpectRoundTrip(DefaultedRecord<RumbleValues>(), 8);
    ExpectRoundTrip(DefaultedRecord<RECTEX>(), 16);
    ExpectRoundTrip(DefaultedRecord<XRectTextureDims>(), 16);
    ExpectRoundTrip(DefaultedRecord<SCameraData>(), 8);
    ExpectRoundTrip(DefaultedRecord<CAMERA_VIEW>(), 60);
    // Smaller than the struct in memory, because only listed fields are written.
    ExpectRoundTrip(DefaultedRecord<D3DLIGHT8EX>(), 48);
    ExpectRoundTrip(DefaultedRecord<XSoundArgs>(), 12);
}

TEST(TraitInstances, FixedArrays)
{
    // An empty string is just its two length bytes, so these sizes are twice the element count.
    ExpectRoundTrip(XTraitStringArrayFixed<3>(), 6);
    ExpectRoundTrip(XTraitStringArrayFixed<4>(), 8);
    ExpectRoundTrip(XTraitStringArrayFixed<5>(), 10);
    ExpectRoundTrip(XTraitStringArrayFixed<8>(), 16);
    ExpectRoundTrip(XTraitStringArrayFixed<12>(), 24);
    ExpectRoundTrip(XTraitStringArrayFixed<14>(), 28);
    ExpectRoundTrip(XTraitFloatArrayFixed<4>(), 16);
    ExpectRoundTrip(XTraitFloatArrayFixed<8>(), 32);
    ExpectRoundTrip(XTraitFloatArrayFixed<10>(), 40);
    ExpectRoundTrip(XTraitIntArrayFixed<5>(), 20);
    ExpectRoundTrip(XTraitColorArrayFixed<4>(), 16);
    // Enumerators take 4 bytes each whatever their type: 8 give 32 and 13 give 52.
    ExpectRoundTrip(XTraitEnumArrayFixed<AMMO_FILTER, 8>(), 32);
    ExpectRoundTrip(XTraitEnumArrayFixed<XGAMEPAD_CONTROL, 13>(), 52);
    // Records are written without padding: a popup takes 6 bytes (an empty string and a 32-bit
    // number) and a spawn an odd 17, so three spawns make 51.
    ExpectRoundTrip(Defaulted<CameraShakeInfo, 3>(), 60);
    ExpectRoundTrip(Defaulted<PopupScoreInfo, 4>(), 24);
    ExpectRoundTrip(Defaulted<RANGE_DATA, 2>(), 24);
    ExpectRoundTrip(Defaulted<SPAWN_INFO, 3>(), 51);
    // A different array type from the one Defaulted returns, so its records are filled here by
    // hand.
    XTraitStructArrayFixedNoList<XHitEffect, 13> hits;
    for (int i = 0; i < 13; ++i)
        SetFieldDefaults(XHitEffect::TraitFields(), &hits[i]);
    ExpectRoundTrip(hits, 13 * 20);
}

TEST(TraitInstances, GrowableArrays)
{
    XTraitArray<Vec3> points;
    points.Get().Add(Vec3(1, 2, 3));
    ExpectRoundTrip(points, 4 + 12);
    XTraitArray<uint16_t> indices;
    indices.Get().Add(9);
    ExpectRoundTrip(indices, 4 + 2);
    XTraitArray<XWaypoint> waypoints;
    // 88 bytes of placement and 4 for the count of an empty connection array make the 92.
    waypoints.Get().AddZeroed();
    ExpectRoundTrip(waypoints, 4 + 92);
    XTraitArray<XWaypointSimple> simple;
    // The one-letter name accounts for 3 of the 97 bytes: two of length and one character.
    simple.Get().AddZeroed()->name = "W";
    ExpectRoundTrip(simple, 4 + 97);
    XTraitArray<AREA_POS_DATA> positions;
    SetFieldDefaults(AREA_POS_DATA::TraitFields(), positions.Get().AddZeroed());
    ExpectRoundTrip(positions, 4 + 126);
}

TEST(TraitInstances, ValueMembers)
{
    ExpectRoundTrip(XTraitInt(), 4);
    ExpectRoundTrip(XTraitUInt(), 4);
    ExpectRoundTrip(XTraitFloat(), 4);
    ExpectRoundTrip(XTraitAngle(), 4);
    // A bool is the one value here that is stored in a single byte.
    ExpectRoundTrip(XTraitbool(), 1);
    ExpectRoundTrip(XTraitString(), 2);
    ExpectRoundTrip(XTraitEnum<HUD_EVENT>(), 4);
    ExpectRoundTrip(XTraitVec2(), 8);
    ExpectRoundTrip(XTraitVec3(), 12);
    ExpectRoundTrip(XTraitVec3Angle(), 12);
    ExpectRoundTrip(XTraitColorDWord(), 4);
    ExpectRoundTrip(XTraitColorFloat(), 16);
    ExpectRoundTrip(Holding<XTraitPlacement>(XPlacement()), 88);
}

}  // namespace
