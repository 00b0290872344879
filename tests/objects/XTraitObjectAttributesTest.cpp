// Members that are whole objects: an owned sky box, an embedded camera, embedded templates and an
// embedded set of ranges, read from bytes spelled out here, written back, defaulted and copied,
// and refused when a record is of another kind, leaving no object behind.
#include "ObjectModelTestClasses.h"
#include "TraitTestSupport.h"

#include "objects/TArrayTraitAttributes.h"
#include "objects/TTraitTable.h"
#include "objects/XElementKeyTraitAttribs.h"
#include "objects/XTraitObjectAttributes.h"

#include "support/ExceptionKind.h"

#include <gtest/gtest.h>

namespace {

// A placed object under the sky box's type id, with no members added, so its record is just that
// of its base.
class XTestSky : public XTestPlaced {
    QDV_DECLARE_TYPE(XTestSky, TypeId::XSkyBox)
};

// Declared ahead because the templates point at their area while the area holds them by value.
// That is also why XTestTemplates::PostLoad is defined only after XTestArea is complete.
class XTestArea;

// Embedded templates: sees whether its owner was told that templates are loading.
class XTestTemplates : public XTestLight {
public:
    void PostLoad() override;

    // Not owned. The area's constructor sets it, and PostLoad follows it without a null check.
    XTestArea* area = nullptr;
    bool loadedAsTemplates = false;
};

// Ranges: members only, with run-time state that defaulting clears.
class XTestRanges : public XFileObject {
public:
    // Within this constructor's body the virtual GetTraitAttributes already answers this class's
    // table, so the ranges get their defaults here.
    XTestRanges() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits()
    {
        using C = XTestRanges;
        static const TTraitTable traits{XFileObject::ClassTraits(),
            XRangesTraitAttrib{"Range", &C::m_range},
        };
        return traits.Link();
    }
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void PostLoad() override { ++postLoads; }
    // enableMask is not a declared trait, so trait defaults alone would not touch it; defaulting
    // the area must still bring it back to 0.
    void ClearRuntimeState() { enableMask = 0; }

    XTraitStructArrayFixed<RANGE_DATA, 2> m_range;
    int enableMask = 0;
    // Counts the calls, so that a load which runs PostLoad twice or not at all is noticed.
    int postLoads = 0;
};

class XTestArea : public XObjectMgr {
public:
    XTestArea()
    {
        m_templates.area = this;
        SetTraitDefaults();
    }

    static const XTraitAttributeLink& ClassTraits()
    {
        using C = XTestArea;
        // The order here is the byte order that AreaBody spells out: sky box, camera, templates,
        // ranges, and then the base's child count. A member moved in one place has to move in the
        // other.
        static const TTraitTable traits{XObjectMgr::ClassTraits(),
            XTraitPtrAttributes{"SkyBox", &C::m_skyBox, TypeId::XSkyBox},
            XTraitTypedAttributes{"Main Camera", &C::m_camera},
            XTraitTemplatesAttributes{"", &C::m_templates},
            XTraitRangesAttributes{"Ranges", &C::m_ranges},
        };
        return traits.Link();
    }
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }
    void SetLoadingTemplates(bool loading) { loadingTemplates = loading; }

    // The static type would admit any placed object, a light included; the type id given in the
    // table is what narrows it to a sky box.
    XTraitPtr<XTestPlaced> m_skyBox;
    XTestLight m_camera;
    XTestTemplates m_templates;
    XTestRanges m_ranges;
    // Up only while the templates load. It must be down again afterwards, also when a load fails.
    bool loadingTemplates = false;
};

void XTestTemplates::PostLoad()
{
    XTestLight::PostLoad();
    // The flag is sampled at this moment because it is lowered again by the time the load returns,
    // when a test could no longer see it.
    loadedAsTemplates = area->loadingTemplates;
}

// A light record: its own blend mode, then its base's members.
Bytes& LightRecord(Bytes& bytes, int32_t id, const char* name, int32_t blend, float speed)
{
    return bytes.I32(id).Str(name).I32(blend).U8(1).U8(0).F32(speed).Str("lit");
}

// An area body: the sky box (or none), the camera, the templates, the ranges, no children.
std::string AreaBody(bool withSky, int32_t skyId = TypeId::XSkyBox, int32_t cameraId = TypeId::XLight)
{
    Bytes bytes;
    bytes.U8(withSky ? 1 : 0);
    // The sky box record has the same tail as a light's but no blend mode, since XTestSky derives
    // from the placed object directly.
    if (withSky)
        bytes.I32(skyId).Str("Sky").U8(1).U8(0).F32(4.0f).Str("stars");
    LightRecord(bytes, cameraId, "Cam", 2, 6.0f);
    LightRecord(bytes, TypeId::XLight, "Tpl", 1, 8.0f);
    // Two ranges of three floats each: the first has rangeMax 100 and angle 1.5, the second is all
    // zero.
    bytes.Floats(100, 0, 1.5f, 0, 0, 0);
    bytes.U32(0);
    return bytes;
}

class XTraitObjectAttributes : public XObjectModelTest {
protected:
    void SetUp() override
    {
        XObjectModelTest::SetUp();
        // With the type registered, a sky box id in the file can be turned into an object; one
        // test below takes this registration away again.
        XRuntimeType::Register<XTestSky>();
    }

    // Reads an area body; returns the exception kind, -1 for none.
    int Read(XTestArea& area, const std::string& bytes)
    {
        return ExceptionKindOf([&] {
            ReadFrom(bytes, [&](XFile& in) {
                // Error boxes quote this name, and the failure tests look for it in their text.
                in.SetFileName("area.bin");
                area.LoadTraits(in);
            });
        });
    }
};

TEST_F(XTraitObjectAttributes, AnAreaBodyLoadsIntoItsObjectMembersAndSavesTheSameBytes)
{
    XTestArea area;
    ASSERT_EQ(Read(area, AreaBody(true)), -1);

    ASSERT_TRUE(area.m_skyBox);
    EXPECT_EQ(area.m_skyBox->GetTypeId(), TypeId::XSkyBox);
    EXPECT_STREQ(area.m_skyBox->GetName(), "Sky");
    EXPECT_EQ(area.m_skyBox->m_speed.Get(), 4.0f);
    EXPECT_EQ(area.m_skyBox->GetParentMgr(), &area);

    EXPECT_STREQ(area.m_camera.GetName(), "Cam");
    EXPECT_EQ(area.m_camera.m_blend.Get(), BLEND_MODE(2));
    EXPECT_EQ(area.m_camera.m_speed.Get(), 6.0f);

    EXPECT_STREQ(area.m_templates.GetName(), "Tpl");
    EXPECT_TRUE(area.m_templates.loadedAsTemplates);
    EXPECT_FALSE(area.loadingTemplates);

    EXPECT_EQ(area.m_ranges.m_range[0].rangeMax, 100.0f);
    EXPECT_EQ(area.m_ranges.m_range[0].angle, 1.5f);
    EXPECT_EQ(area.m_ranges.postLoads, 1);

    // Comparing whole bytes also catches a member that is read and written in the same wrong
    // place, as AreaBody is spelled out independently of the table.
    EXPECT_EQ(Written([&](XFileBuffer& out) { area.SaveTraits(out); }), AreaBody(true));
}

TEST_F(XTraitObjectAttributes, AnAbsentOwnedObjectIsTheSingleByteZero)
{
    XTestArea area;
    const std::string body = AreaBody(false);
    EXPECT_EQ(body[0], '\0');
    ASSERT_EQ(Read(area, body), -1);
    EXPECT_FALSE(area.m_skyBox);
    EXPECT_EQ(Written([&](XFileBuffer& out) { area.SaveTraits(out); }), body);
}

TEST_F(XTraitObjectAttributes, ReadingAnOwnedObjectAgainReplacesTheOneHeld)
{
    XTestArea area;
    ASSERT_EQ(Read(area, AreaBody(true)), -1);
    // This load has to destroy the first sky box, or the live count below would be 4 instead of 3.
    ASSERT_EQ(Read(area, AreaBody(true)), -1);
    EXPECT_EQ(XTestPlaced::s_live, 1 + 2);   // the sky box and the area's two embedded lights
}

TEST_F(XTraitObjectAttributes, ARecordOfAnotherKindFailsWithTheFileErrorAndLeavesNothing)
{
    struct Case {
        const char* what;
        int32_t skyId;
        int32_t cameraId;
    };
    const Case cases[] = {
        {"sky box stored as a light", TypeId::XLight, TypeId::XLight},
        {"sky box stored under an invalid id", 9999, TypeId::XLight},
        {"camera stored as a sky box", TypeId::XSkyBox, TypeId::XSkyBox},
    };
    for (const Case& c : cases) {
        const int liveBefore = XTestPlaced::s_live;
        {
            // The area lives in an inner scope so that its embedded lights, and any sky box it
            // took, are gone before the live count is compared.
            XTestArea area;
            EXPECT_EQ(Read(area, AreaBody(true, c.skyId, c.cameraId)), QDV_EXCEPTION_FILE_ERROR) << c.what;
            EXPECT_FALSE(area.loadingTemplates) << c.what;
            // In the camera row the sky box was read in full before the failure, so only rows with
            // a wrong sky box id must leave the member empty.
            if (c.skyId != TypeId::XSkyBox) {
                EXPECT_FALSE(area.m_skyBox) << c.what;
            }
        }
        EXPECT_EQ(XTestPlaced::s_live, liveBefore) << c.what;
        ASSERT_FALSE(m_sink.Boxes().empty());
        EXPECT_NE(m_sink.Boxes().back().text.find("in file \"area.bin\""), std::string::npos) << c.what;
    }
}

TEST_F(XTraitObjectAttributes, AnOwnedObjectThatFailsToLoadIsDestroyedAndTheMemberKeepsWhatItHeld)
{
    XTestArea area;
    ASSERT_EQ(Read(area, AreaBody(true)), -1);
    XTestPlaced* held = area.m_skyBox.Get().Get();
    // Twelve bytes cover the presence byte, the 4-byte type id and 7 bytes more, so the id is
    // whole and the data ends later in the record.
    const std::string whole = AreaBody(true);
    // Cut inside the second sky box's record.
    EXPECT_EQ(Read(area, whole.substr(0, 12)), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_EQ(area.m_skyBox.Get().Get(), held);
    // The half-read second sky box must be gone, leaving the held one and the two embedded lights.
    EXPECT_EQ(XTestPlaced::s_live, 1 + 2);
}

TEST_F(XTraitObjectAttributes, AnOwnedObjectOfAClassNotBuiltFailsAsAnInvalidId)
{
    // The registry is refilled without XTestSky, so id 33 is a proper type id that has no class
    // behind it to construct.
    XRuntimeType::UnregisterAll();
    RegisterObjectModelTypes();
    XRuntimeType::Register<XTestLight>();
    XTestArea area;
    EXPECT_EQ(Read(area, AreaBody(true)), QDV_EXCEPTION_FILE_ERROR);
    EXPECT_FALSE(area.m_skyBox);
    ASSERT_FALSE(m_sink.Boxes().empty());
    EXPECT_EQ(m_sink.Boxes().back().text,
              "Invalid object type (33) in file \"area.bin\"!\nUpgrade to new engine.");
}

TEST_F(XTraitObjectAttributes, DefaultsReachEmbeddedObjectsAndCopiesCopyTheRanges)
{
    XTestArea area;
    ASSERT_EQ(Read(area, AreaBody(true)), -1);
    // Made non-zero so that its clearing by SetTraitDefaults can be seen at the end.
    area.m_ranges.enableMask = 3;

    XTestArea copy;
    copy.CopyTraitsFrom(area);
    EXPECT_EQ(copy.m_ranges.m_range[0].rangeMax, 100.0f);
    EXPECT_EQ(copy.m_ranges.m_range[0].angle, 1.5f);
    EXPECT_FALSE(copy.m_skyBox);                     // owned objects are not copied
    EXPECT_STREQ(copy.m_camera.GetName(), "");   // nor are embedded typed objects

    // The camera goes from speed 6 back to 2.5 and the first range from 100 to 0, while the owned
    // sky box has to survive.
    area.SetTraitDefaults();
    EXPECT_EQ(area.m_camera.m_blend.Get(), BLEND_MODE_ADDITIVE);
    EXPECT_EQ(area.m_camera.m_speed.Get(), 2.5f);
    EXPECT_EQ(area.m_templates.m_speed.Get(), 8.0f);   // templates keep what they loaded
    EXPECT_EQ(area.m_ranges.m_range[0].rangeMax, 0.0f);
    EXPECT_EQ(area.m_ranges.enableMask, 0);
    EXPECT_TRUE(area.m_skyBox);
}

}  // namespace
