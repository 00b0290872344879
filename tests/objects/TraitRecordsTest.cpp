// The field lists of the plain records: keys in file order, defaults and stored sizes.
#include "objects/TStructTraitAttributes.h"
#include "objects/XTraitRecords.h"

#include "TraitTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins down the field tables that drive defaults, storing, copying and key lookup for plain record
// structs. One test walks each table listed in it and compares keys and stored size. The next puts
// odd values into some records before filling in defaults, so a field the defaults miss shows up.
// The last two send one record through write, read and copy, and resolve dotted keys through a
// TStructTraitAttributes. The field helpers take a table and a pointer to the record, so both must
// belong to the same struct.
struct RecordCase {
    const char* name;
    // Ends with a null pointer; the key walk relies on that, since no length is kept.
    XTraitTable fields;
    std::vector<std::string> keys;
    size_t storedSize;   // with every field at its default
};

// The defaults go in before writing because strings are stored at their own length. SPAWN_INFO
// shows it: "Any" as the position name takes 2 + 3 bytes, where an empty string would take 2.
template <class S>
size_t DefaultStoredSize()
{
    S record{};
    SetFieldDefaults(S::TraitFields(), &record);
    return Written([&](XFileBuffer& out) { WriteFields(out, S::TraitFields(), &record); }).size();
}

TEST(TraitRecords, FieldListsHoldTheirKeysInFileOrder)
{
    // The sizes add up from the stored forms. An XWaypoint is 92 bytes: 64 for the matrix, 24 for
    // scale and rotation, and 4 for the count of an empty connection list.
    const RecordCase cases[] = {
        {"RumbleValues", RumbleValues::TraitFields(), {"Light Value", "Heavy Value"}, 8},
        {"RECTEX", RECTEX::TraitFields(), {"Left", "Top", "Width", "Height"}, 16},
        {"XRectTextureDims", XRectTextureDims::TraitFields(), {"Left", "Top", "Right", "Bottom"}, 16},
        {"SCameraData", SCameraData::TraitFields(), {"Near Clip", "Far Clip"}, 8},
        {"XSoundArgs", XSoundArgs::TraitFields(), {"Decibel.Min", "Decibel.Max", "Speed.Max"}, 12},
        {"CAMERA_VIEW", CAMERA_VIEW::TraitFields(), {"Center", "At", "Front", "Up", "Right"}, 60},
        {"D3DLIGHT8EX", D3DLIGHT8EX::TraitFields(),
         {"Type", "Color.Specular", "Range", "Range.Spot.Cone.Falloff", "Falloff Curve.A0", "Falloff Curve.A1",
          "Falloff Curve.A2", "Range.Spot.Cone.Inner", "Range.Spot.Cone.Outer"},
         48},
        {"XHitEffect", XHitEffect::TraitFields(),
         {"Particle Name", "Sound Name", "Decal Name", "Decal Glow Name", "Particle Precedent", "Sound Precedent",
          "Decal Precedent"},
         20},
        {"CameraShakeInfo", CameraShakeInfo::TraitFields(),
         {"Max Shake Amount", "Min Shake Amount", "Oscillation Step", "Step Amount", "Peak Shake Time"}, 20},
        {"RANGE_DATA", RANGE_DATA::TraitFields(), {"Range.Max", "Range.Min", "Angle"}, 12},
        {"PopupScoreInfo", PopupScoreInfo::TraitFields(), {"Particle", "Points"}, 6},
        {"SPAWN_INFO", SPAWN_INFO::TraitFields(),
         {"Template Name", "Pickup Item Name", "Position Name", "Probability", "Maximum Instances"}, 17},
        {"AREA_POS_DATA", AREA_POS_DATA::TraitFields(),
         {"Name", "Position", "View.Center", "View.At", "View.Front", "View.Up", "View.Right"}, 126},
        {"XWaypoint", XWaypoint::TraitFields(), {"WptPos", "Connections"}, 92},
        {"XWaypointSimple", XWaypointSimple::TraitFields(), {"WptName", "WptScript", "WptPos", "Connections"}, 96},
    };
    // Runs parallel to cases: entry i must be for the same record type as cases[i]. A record added
    // to one list has to go into the other at the same place, or the loop compares the wrong pair
    // or reads past the end.
    const size_t sizes[] = {
        DefaultStoredSize<RumbleValues>(),   DefaultStoredSize<RECTEX>(),         DefaultStoredSize<XRectTextureDims>(),
        DefaultStoredSize<SCameraData>(),    DefaultStoredSize<XSoundArgs>(),     DefaultStoredSize<CAMERA_VIEW>(),
        DefaultStoredSize<D3DLIGHT8EX>(),    DefaultStoredSize<XHitEffect>(),     DefaultStoredSize<CameraShakeInfo>(),
        DefaultStoredSize<RANGE_DATA>(),     DefaultStoredSize<PopupScoreInfo>(), DefaultStoredSize<SPAWN_INFO>(),
        DefaultStoredSize<AREA_POS_DATA>(),  DefaultStoredSize<XWaypoint>(),      DefaultStoredSize<XWaypointSimple>(),
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const RecordCase& c = cases[i];
        std::vector<std::string> keys;
        for (XTraitTable f = c.fields; *f; ++f)
            keys.push_back((*f)->GetKey());
        // Comparing whole vectors catches a missing, extra or swapped key at once.
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(sizes[i], c.storedSize) << c.name;
    }
}

TEST(TraitRecords, FieldsStartAtTheirDefaults)
{
    D3DLIGHT8EX light{};
    // A value unlike any default, so the last check on the light can tell that the walk left this
    // member alone.
    light.diffuse = XColorFloat(3, 3, 3, 3);
    SetFieldDefaults(D3DLIGHT8EX::TraitFields(), &light);
    EXPECT_EQ(light.type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.specular, XColorFloat(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(light.range, 250.0f);
    EXPECT_EQ(light.falloff, 1.0f);
    EXPECT_EQ(light.attenuation0, 1.0f);
    EXPECT_EQ(light.attenuation1, 0.0f);
    EXPECT_EQ(light.attenuation2, 0.0004f);
    EXPECT_EQ(light.theta, 0.0f);
    // A quarter of pi: the field holds radians, so the default is 45 degrees.
    EXPECT_EQ(light.phi, 0.785398f);
    EXPECT_EQ(light.diffuse, XColorFloat(3, 3, 3, 3));   // not a listed field

    SCameraData camera{};
    SetFieldDefaults(SCameraData::TraitFields(), &camera);
    EXPECT_EQ(camera.nearClip, 0.05f);
    EXPECT_EQ(camera.farClip, 3000.0f);

    XSoundArgs sound{};
    SetFieldDefaults(XSoundArgs::TraitFields(), &sound);
    EXPECT_EQ(sound.decibelMin, -7.0f);
    EXPECT_EQ(sound.decibelMax, -3.0f);
    EXPECT_EQ(sound.speedMax, 5.0f);

    XHitEffect hit{};
    // Old text has to be there first; a string that starts empty would pass without any default
    // being applied.
    hit.soundName = "old";
    SetFieldDefaults(XHitEffect::TraitFields(), &hit);
    EXPECT_TRUE(hit.soundName.IsEmpty());
    EXPECT_EQ(hit.decalPrecedent, HIT_FX_PRECEDENT_MATERIAL);

    SPAWN_INFO spawn{};
    SetFieldDefaults(SPAWN_INFO::TraitFields(), &spawn);
    EXPECT_STREQ(spawn.positionName.GetText(), "Any");

    CameraShakeInfo shake{};
    SetFieldDefaults(CameraShakeInfo::TraitFields(), &shake);
    EXPECT_EQ(shake.maxShakeAmount, 0.2f);
    EXPECT_EQ(shake.peakShakeTime, 0.25f);

    AREA_POS_DATA area{};
    // Moved away from the default so that the comparison below fails unless the matrix is really
    // reset.
    area.position.MakeTranslation(Vec3(1, 1, 1));
    SetFieldDefaults(AREA_POS_DATA::TraitFields(), &area);
    EXPECT_EQ(area.position, Mat4());

    XWaypoint waypoint{};
    waypoint.position.scale = Vec3(3, 3, 3);
    waypoint.connections.Add(5);
    // Array fields keep their length here: the one connection goes from 5 to 0 and is not removed.
    SetFieldDefaults(XWaypoint::TraitFields(), &waypoint);
    EXPECT_EQ(waypoint.position, XPlacement());
    ASSERT_EQ(waypoint.connections.GetCount(), 1);   // the connections it holds get the default
    EXPECT_EQ(waypoint.connections[0], 0);
}

TEST(TraitRecords, AWaypointIsStoredFieldByField)
{
    XWaypointSimple waypoint{};
    waypoint.name = "W1";
    waypoint.script = "";
    waypoint.connections.Add(2);
    waypoint.connections.Add(7);
    // Spells out 102 bytes: 4 for "W1", 2 for the empty script, 88 for the placement, a 4-byte
    // count and two 2-byte connections.
    const std::string bytes = Bytes().Str("W1").Str("").DefaultPlacement().U32(2).U16(2).U16(7);
    EXPECT_EQ(Written([&](XFileBuffer& out) { WriteFields(out, XWaypointSimple::TraitFields(), &waypoint); }), bytes);

    XWaypointSimple read{};
    // This entry must be gone after reading. A read that appended would give a count of 3 instead
    // of 2.
    read.connections.Add(99);
    ReadFrom(bytes, [&](XFile& in) { ReadFields(in, XWaypointSimple::TraitFields(), &read); });
    EXPECT_STREQ(read.name.GetText(), "W1");
    ASSERT_EQ(read.connections.GetCount(), 2);
    EXPECT_EQ(read.connections[1], 7);

    XWaypointSimple copy{};
    // The destination comes before the source; swapping them would empty the record just read.
    CopyFields(XWaypointSimple::TraitFields(), &copy, &read);
    EXPECT_STREQ(copy.name.GetText(), "W1");
    EXPECT_EQ(copy.connections.GetCount(), 2);
}

// A field key may itself contain points and blanks, so the text after "Settings." has to equal a
// whole field key. "Falloff Curve.A2" does; "Range.Spot" does not, although "Range" and
// "Range.Spot.Cone.Falloff" are both listed.
TEST(TraitRecords, ARecordMemberMatchesItsKeyAPointAndAFieldKey)
{
    struct Owner {
        XTraitStruct<D3DLIGHT8EX> settings;
    };
    const TStructTraitAttributes settings{"Settings", &Owner::settings};
    const TTraitAttributes* field = nullptr;
    EXPECT_TRUE(settings.MatchKey("Settings.Falloff Curve.A2", field));
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(field->GetKey(), "Falloff Curve.A2");
    // Cleared so that the loop can also check that a failed match leaves the output pointer
    // untouched.
    field = nullptr;
    // These cover a missing field part, wrong letter case on either side of the point, a blank
    // instead of the point, a struct member that is not in the table, a prefix before the record
    // key, and empty text.
    for (const char* key : {"Settings", "settings.Range", "Settings.range", "Settings Range", "Settings.Diffuse",
                            "Settings.Range.Spot", "XSettings.Range", ""}) {
        EXPECT_FALSE(settings.MatchKey(key, field)) << key;
        EXPECT_EQ(field, nullptr) << key;
    }
}

}  // namespace
