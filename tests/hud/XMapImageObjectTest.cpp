// Map icons over a scene of two regions and 26 areas and a local player's completion flags:
// locked without a player, unlocked by their prerequisites, the icon that is its own first
// prerequisite, a prerequisite that names no area, and fades through transparency.
#include "HudTestSupport.h"

#include "game/flow/ProgressOwnerDouble.h"
#include "hud/XMapImageObject.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <string>

using namespace hudtest;

namespace {

// Areas are numbered across regions in the order they are added, so the number in a name such as
// A21 is also the index that icons and completion flags use.
class MapWorld : public ::testing::Test {
protected:
    MapWorld()
    {
        // Region "North" holds A0..A19, region "South" A20..A25.
        XRegion* region = nullptr;
        for (int i = 0; i < 26; ++i) {
            // A new region starts at 0 and at 20, and the areas that follow go into the latest
            // one.
            if (i == 0 || i == 20) {
                region = new XRegion;
                region->SetName(i == 0 ? "North" : "South");
                world.scene.GetRegions().AddChild(region);
            }
            auto* area = new XArea;
            area->SetName(("A" + std::to_string(i)).c_str());
            region->AddChild(area);
        }
        menu = world.AddMenu(new MenuScreen("Map"));
    }
    ~MapWorld() override { world.scene.GetRegions().ClearChildren(); }

    // The traits are set before Activate, so the names are in place when the icon becomes active.
    // The menu takes the icon as a child, and an empty prerequisite name means none.
    XMapImageObject* Icon(const char* area, const char* first = "", const char* second = "")
    {
        auto* icon = new XMapImageObject;
        menu->AddChild(icon);
        EXPECT_TRUE(icon->SetTraitText("Map.Area", area));
        EXPECT_TRUE(icon->SetTraitText("Map.Prerequisite Area 1", first));
        EXPECT_TRUE(icon->SetTraitText("Map.Prerequisite Area 2", second));
        icon->Activate();
        return icon;
    }

    InterfaceWorld world;
    MenuScreen* menu = nullptr;
    ProgressOwnerDouble progress;
};

} // namespace

TEST_F(MapWorld, IconsAreLockedUntilThereIsAPlayer)
{
    XMapImageObject* icon = Icon("A21", "A3");
    // A21 is the second area of its region but has index 21, counted over both; the region index
    // is 1 for "South".
    EXPECT_EQ(icon->GetAreaIndex(0), 21);
    EXPECT_EQ(icon->GetRegionIndex(), 1);
    EXPECT_EQ(icon->GetPlacement().width, 64);
    EXPECT_EQ(icon->GetAreaState(), XMapImageObject::STATE_LOCKED);
    // A player alone is not enough: area 3 is still open, so the icon stays locked until that flag
    // is set.
    world.uiHost.progress = &progress;
    EXPECT_EQ(icon->GetAreaState(), XMapImageObject::STATE_LOCKED);
    progress.completed[3] = true;
    EXPECT_EQ(icon->GetAreaState(), XMapImageObject::STATE_UNLOCKED);
    progress.completed[21] = true;
    EXPECT_EQ(icon->GetAreaState(), XMapImageObject::STATE_COMPLETE);
}

TEST_F(MapWorld, PrerequisitesThatNameNoAreaAreMet)
{
    world.uiHost.progress = &progress;
    XMapImageObject* icon = Icon("A5", "Nowhere", "A2");
    // An unknown name gives -1 and holds nothing back, which leaves A2 as the only condition.
    EXPECT_EQ(icon->GetAreaIndex(1), -1);
    EXPECT_FALSE(icon->IsAreaUnlocked());   // A2 still open
    progress.completed[2] = true;
    EXPECT_TRUE(icon->IsAreaUnlocked());
    // Indices past the progress's areas count as met too.
    EXPECT_FALSE(icon->IsAreaComplete(40));
}

TEST_F(MapWorld, AnIconThatIsItsOwnPrerequisiteWaitsForTheWholeCampaign)
{
    world.uiHost.progress = &progress;
    // Naming itself first switches the rule from single prerequisites to every campaign area.
    XMapImageObject* finale = Icon("A10", "A10");
    for (int area = 0; area <= XMapImageObject::kLastCampaignArea; ++area) {
        // Area 10 is the icon's own and must not count against it; area 22 is the one real gap,
        // filled further down to unlock the icon.
        if (area != 10 && area != 22)
            progress.completed[area] = true;
    }
    EXPECT_FALSE(finale->IsAreaUnlocked());
    progress.completed[22] = true;
    EXPECT_TRUE(finale->IsAreaUnlocked());   // itself excepted
    // Unlocked and not complete, since the flag of area 10 itself was never set.
    EXPECT_EQ(finale->GetAreaState(), XMapImageObject::STATE_UNLOCKED);
}

TEST_F(MapWorld, IconsFadeThroughTransparency)
{
    XMapImageObject* icon = Icon("A1");
    icon->Fade(false, 1.0f, false);
    world.Advance(0.5f);
    icon->UpdateFade();
    // Unlike a plain image, the icon keeps its white and only the alpha falls, to about 127 of 255
    // halfway.
    EXPECT_EQ(icon->GetDrawColor() & 0x00FFFFFFu, 0x00FFFFFFu);
    EXPECT_NEAR(static_cast<int>(icon->GetDrawColor() >> 24), 127, 1);
    // 1.1 seconds have passed, beyond the 1 second fade, so the alpha rests at 0.
    world.Advance(0.6f);
    icon->UpdateFade();
    EXPECT_EQ(icon->GetDrawColor(), 0x00FFFFFFu);
    // Zero length takes effect without an update and brings the icon back to fully opaque.
    icon->Fade(true, 0.0f, true);
    EXPECT_EQ(icon->GetDrawColor(), 0xFFFFFFFFu);
}
