// The two detection ranges: enabled by their maxima, switched by name, stored as six floats
// inside the owner's body, defaulted and copied through the owner's member.
#include "../objects/TraitTestSupport.h"

#include "objects/TTraitTable.h"
#include "objects/XTraitObjectAttributes.h"
#include "scene/XRanges.h"

#include <gtest/gtest.h>

namespace {

class XTestTarget : public XFileObject {
public:
    XTestTarget() { SetTraitDefaults(); }

    static const XTraitAttributeLink& ClassTraits()
    {
        using C = XTestTarget;
        static const TTraitTable traits{XFileObject::ClassTraits(),
            XTraitRangesAttributes{"Ranges", &C::m_ranges},
        };
        return traits.Link();
    }
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    XRanges m_ranges;
};

const std::string kBody = Bytes().Floats(100, 0, 1.5707964f, 0, 0, 0);

// The ranges read from their members' bytes, then told that their members changed.
void SetMaxima(XRanges& ranges, float sight, float interact)
{
    ReadFrom(Bytes().Floats(sight, 0, 0, interact, 0, 0), [&](XFile& in) { ranges.LoadTraits(in); });
    ranges.OnAllTraitsChanged();
}

TEST(XRanges, ARangeIsEnabledWhileItsMaximumIsNotZero)
{
    XRanges ranges;
    EXPECT_EQ(ranges.GetEnableMask(), 0);
    SetMaxima(ranges, 40, 60);
    EXPECT_EQ(ranges.GetEnableMask(), 3);
    EXPECT_EQ(ranges.GetLargestRange(), 60.0f);
    EXPECT_EQ(ranges.GetRangeMax(0), 40.0f);

    ranges.EnableRange("INTERACT", false);
    EXPECT_EQ(ranges.GetRangeMax(1), 0.0f);
    EXPECT_EQ(ranges.GetEnableMask(), 1);
    ranges.EnableRange("Hearing", false);
    EXPECT_EQ(ranges.GetEnableMask(), 1);
    EXPECT_EQ(ranges.GetRangeMax(2), 0.0f);

    SetMaxima(ranges, 0, 60);
    EXPECT_EQ(ranges.GetEnableMask(), 2);   // recomputed from the maxima
    EXPECT_EQ(ranges.GetLargestRange(), 60.0f);
}

TEST(XRanges, TheOwnersBodyHoldsTheRangesMembersOnly)
{
    XTestTarget target;
    const size_t left = ReadFrom(kBody, [&](XFile& in) { target.LoadTraits(in); });
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(target.m_ranges.GetRange(0).rangeMax, 100.0f);
    EXPECT_EQ(target.m_ranges.GetRange(0).angle, 1.5707964f);
    EXPECT_EQ(Written([&](XFileBuffer& out) { target.SaveTraits(out); }), kBody);
}

TEST(XRanges, DefaultingTheOwnerClearsTheEnabledRangesAndCopyingCopiesTheRanges)
{
    XTestTarget target;
    SetMaxima(target.m_ranges, 40, 0);
    XTestTarget copy;
    copy.CopyTraitsFrom(target);
    EXPECT_EQ(copy.m_ranges.GetRange(0).rangeMax, 40.0f);

    target.SetTraitDefaults();
    EXPECT_EQ(target.m_ranges.GetRange(0).rangeMax, 0.0f);
    EXPECT_EQ(target.m_ranges.GetEnableMask(), 0);
    EXPECT_EQ(target.m_ranges.GetLargestRange(), 0.0f);
}

}  // namespace
