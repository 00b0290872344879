// The design copy of a member, and copies of whole trait objects.
#include "objects/XTraitVector.h"

#include <gtest/gtest.h>

namespace {

TEST(TraitDesignValue, OnlySaveAndRestoreMoveTheDesignCopy)
{
    XTraitFloat speed;
    speed = 4.0f;
    // Nothing sets the design copy but SaveDesignValue: restoring first gives its empty value.
    speed.RestoreDesignValue();
    EXPECT_EQ(speed.Get(), 0.0f);

    speed = 4.0f;
    speed.SaveDesignValue();
    speed = 9.0f;
    speed.SetText("11");
    EXPECT_EQ(speed.GetDesignValue(), 4.0f);
    speed.RestoreDesignValue();
    EXPECT_EQ(speed.Get(), 4.0f);

    XTraitPlacement placement;
    placement.Set(XPlacement(Vec3(1, 2, 3)));
    placement.SaveDesignValue();
    placement.SetText("(7 7 7)");
    placement.RestoreDesignValue();
    EXPECT_EQ(placement.Get().GetPosition(), Vec3(1, 2, 3));
}

TEST(TraitDesignValue, AssigningATraitCopiesTheValueAndTheDesignCopy)
{
    XTraitColorFloat a;
    a = XColorFloat(1, 0, 0, 1);
    a.SaveDesignValue();
    a = XColorFloat(0, 1, 0, 1);
    XTraitColorFloat b;
    b = a;
    EXPECT_EQ(b.Get(), XColorFloat(0, 1, 0, 1));
    EXPECT_EQ(b.GetDesignValue(), XColorFloat(1, 0, 0, 1));
    // Still a colour trait with its own operations.
    char text[32];
    EXPECT_STREQ(static_cast<ITrait&>(b).GetText(text, sizeof(text)), "0 1 0 1");

    XTraitString source;
    source = "design";
    source.SaveDesignValue();
    source = "value";
    XTraitString copy;
    copy.CopyFrom(source);
    EXPECT_STREQ(copy.Get().GetText(), "value");
    copy.RestoreDesignValue();
    EXPECT_STREQ(copy.Get().GetText(), "design");
}

}  // namespace
