// The member walks of file objects over a real chain: defaults, copies between classes and
// setting members from text, with the change notifications owners rely on.
#include "ObjectModelTestClasses.h"

#include <gtest/gtest.h>

namespace {

using XFileObjectWalks = XObjectModelTest;

// No default is set by hand here: construction alone has to cover the mesh's own members and those
// of its base. The two speeds share the key "Placed.Speed", yet each gets the default of its own
// class, 7 and 2.5.
TEST_F(XFileObjectWalks, ConstructionGivesEveryMemberOfTheChainItsDefault)
{
    XTestMesh mesh;
    EXPECT_EQ(mesh.m_lod.Get(), 3);
    EXPECT_EQ(mesh.m_meshSpeed.Get(), 7.0f);
    EXPECT_EQ(mesh.m_speed.Get(), 2.5f);
    EXPECT_STREQ(mesh.m_label.Get().GetText(), "none");
    EXPECT_TRUE(mesh.IsVisible());
    EXPECT_FALSE(mesh.HasBehavior());
}

TEST_F(XFileObjectWalks, CopiesBetweenClassesExchangeOnlyTheMembersOfTheirCommonBases)
{
    XTestMesh mesh;
    mesh.m_speed = 4.0f;
    mesh.m_label = "steel";
    // Only the mesh has this member, so the copy has to pass over it.
    mesh.m_lod = 9;
    mesh.SetName("mesh");
    XTestLight light;
    // Only the light has this one; it must survive the copy unchanged.
    light.m_blend = BLEND_MODE_ONE;
    light.CopyTraitsFrom(mesh);
    EXPECT_EQ(light.m_speed.Get(), 4.0f);
    EXPECT_STREQ(light.m_label.Get().GetText(), "steel");
    EXPECT_EQ(light.m_blend.Get(), BLEND_MODE_ONE);
    EXPECT_STREQ(light.GetName(), "");   // names are not members
    EXPECT_TRUE(light.m_changed.empty());

    light.CopyAndNotify(mesh);
    // The notifying copy reports once, with a null pointer, because no single value stands for the
    // whole change.
    EXPECT_EQ(light.m_changed, std::vector<void*>{nullptr});
}

TEST_F(XFileObjectWalks, SettingAMemberFromTextReportsTheChangedValue)
{
    XTestMesh mesh;
    // The key both classes declare reaches the most derived class's member.
    EXPECT_TRUE(mesh.SetTraitText("Placed.Speed", "1.25"));
    EXPECT_EQ(mesh.m_meshSpeed.Get(), 1.25f);
    EXPECT_EQ(mesh.m_speed.Get(), 2.5f);
    EXPECT_TRUE(mesh.SetTraitText("Placed.Label", "glass"));
    EXPECT_STREQ(mesh.m_label.Get().GetText(), "glass");
    ASSERT_EQ(mesh.m_changed.size(), 2u);
    // The report carries the address of the value inside the member, which lets an owner tell
    // members apart by comparing pointers.
    EXPECT_EQ(mesh.m_changed[0], &mesh.m_meshSpeed.Get());
    EXPECT_EQ(mesh.m_changed[1], &mesh.m_label.Get());

    // Unknown keys, and keys in other letter case, change nothing and report nothing.
    EXPECT_FALSE(mesh.SetTraitText("Placed.Missing", "1"));
    EXPECT_FALSE(mesh.SetTraitText("placed.label", "x"));
    EXPECT_EQ(mesh.m_changed.size(), 2u);
}

TEST_F(XFileObjectWalks, AnEnumerationTextThatNamesNoValueChangesNothingAndReportsNothing)
{
    XTestLight light;
    EXPECT_TRUE(light.SetTraitText("Light.Blend", "subtractive"));
    EXPECT_EQ(light.m_blend.Get(), BLEND_MODE_SUBTRACTIVE);
    EXPECT_EQ(light.m_changed.size(), 1u);
    // The result says that the key was found, not that the value changed. Callers that need to
    // know about a change have to rely on the notification, which stays at one.
    EXPECT_TRUE(light.SetTraitText("Light.Blend", "3"));
    EXPECT_EQ(light.m_blend.Get(), BLEND_MODE_SUBTRACTIVE);
    EXPECT_EQ(light.m_changed.size(), 1u);
}

TEST_F(XFileObjectWalks, RestoringDefaultsResetsMembersAndState)
{
    XTestLight light;
    light.m_speed = 0.0f;
    light.SetHasBehavior(true);
    light.PushState(STATE_ATTACK);
    // Leaves a delayed event waiting, so the reset has something to drop.
    light.RaiseEventOnSelf(MESSAGE_MOVE, nullptr, false, nullptr, 5.0f);
    light.RestoreDefaults();
    EXPECT_EQ(light.m_speed.Get(), 2.5f);
    EXPECT_FALSE(light.HasBehavior());
    EXPECT_EQ(light.GetCurrentState(), STATE_IDLE);
    EXPECT_EQ(light.GetDelayedEventCount(), 0);
    // One null report covers the whole reset; there is none per member.
    EXPECT_EQ(light.m_changed, std::vector<void*>{nullptr});
}

// Levels count from the root down, the opposite of the way the chain links: 0 is the root's empty
// table, 1 the placed base, 2 the mesh itself. A level beyond the end gives null.
TEST_F(XFileObjectWalks, TablesAreFoundByLevelFromTheRoot)
{
    const XTraitAttributeLink& chain = XTestMesh::ClassTraits();
    EXPECT_EQ(XFileObject::GetTraitTableFromBase(chain, 0), XTraitAttributeLink::Empty().table);
    EXPECT_EQ(XFileObject::GetTraitTableFromBase(chain, 1), XTestPlaced::ClassTraits().table);
    EXPECT_EQ(XFileObject::GetTraitTableFromBase(chain, 2), chain.table);
    EXPECT_EQ(XFileObject::GetTraitTableFromBase(chain, 3), nullptr);
}

}  // namespace
