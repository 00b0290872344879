/*
 * Checks the region map screen from the outside: which region is selected, how far the row of
 * cards has scrolled, and what each card is told to play. Each test builds its own MenuWorld, adds
 * the screen with the children it needs, and only then makes it current, so activation finds them
 * in place. The selection is then changed through StepRegion or through simulated mouse frames.
 * The rows of a case table share one screen, so each row starts where the row before it left off
 * and their order matters.
 */
#include "MenuTestSupport.h"

#include "anim/XAnimId.h"
#include "hud/XHudObject.h"
#include "hud/XImageObject.h"
#include "menus/XMapScreen.h"
#include "menus/XRegionMapScreen.h"
#include "render/XMaterial.h"
#include "render/XMesh.h"
#include "render/XMeshObject.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace hudtest;
using namespace menutest;

namespace {

// A region card: one part with one material, and the animations it is asked to play.
class RecordingCard : public XHudObject {
public:
    // Keeps a pointer to the material it gives its mesh, so a test can spoil the tint through the
    // card and read it back after activation.
    RecordingCard()
    {
        auto* part = new XMesh();
        part->AddMaterial(material = new XMaterial());   // the part holds the one reference
        mesh.AddSubMesh(part);
    }
    XMeshObject* GetMeshObject() const override { return const_cast<XMeshObject*>(&mesh); }
    // Notes the request and reports success without playing anything, so the log holds the
    // requests in the order they were made.
    bool PlayAnimationId(XAnimId id) override
    {
        played.emplace_back(id.m_class, id.m_seq);
        return true;
    }
    std::vector<std::pair<ANIM_CLASS, ANIM_SEQ>> played;
    XMeshObject mesh;
    XMaterial* material = nullptr;
};

// std::array compares element by element, so one EXPECT_EQ covers all four channels.
std::array<float, 4> Rgba(const XColorFloat& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// A positive step goes to the previous region. From region 0 it wraps to 7, and the row scrolls to
// offset 4 so that region 7 stands on the fourth card: slot 7 - 4 = 3.
TEST(RegionMapScreenTest, StepsWrapAndTheSelectionIsKeptOnlyWhenAsked)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XRegionMapScreen());
    screen->SetName("Region_Map_Screen");
    auto* other = world.AddMenu(new XMenuScreen());
    other->SetName("Other");
    world.ui.SetCurrentScreen(screen, true);
    screen->StepRegion(+1);
    EXPECT_EQ(screen->GetSelection().region, 7);
    EXPECT_EQ(screen->GetSelection().offset, 4);
    EXPECT_EQ(screen->GetSelection().Slot(), 3);

    // The flag takes effect on re-entry, so it is set while the other screen is current. With it
    // set, region 7 survives the return; with it cleared, the screen starts over at region 0.
    world.ui.SetCurrentScreen(other, true);
    screen->SetKeepSelection(true);
    world.ui.SetCurrentScreen(screen, true);
    EXPECT_EQ(screen->GetSelection().region, 7);
    world.ui.SetCurrentScreen(other, true);
    screen->SetKeepSelection(false);
    world.ui.SetCurrentScreen(screen, true);
    EXPECT_EQ(screen->GetSelection().region, 0);
    // Without a map screen A opens nothing.
    EXPECT_FALSE(screen->ChooseRegion());
    EXPECT_EQ(world.ui.GetCurrentScreen(), screen);
}

// The mouse as the sample lays the screen out: an arrow either side, four card areas in a row.
TEST(RegionMapScreenTest, TheMouseStepsByTheArrowsSelectsTheCardItMovesOntoAndAClickOnTheSelectedOneOpensIt)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XRegionMapScreen());
    screen->SetName("Region_Map_Screen");
    auto* map = world.AddMenu(new XMapScreen());
    map->SetName("Map_Screen");
    world.scene.GetRegions().AddChild(new XRegion());
    auto add = [&](const char* name, int left, int top, int width, int height) {
        auto* area = new XImageObject();
        area->SetName(name);
        MenuWorld::Place(*area, left, top, width, height);
        screen->AddChild(area);
    };
    add("ScrollL", 100, 340, 40, 40);
    add("ScrollR", 1140, 340, 40, 40);
    // The card areas span x 150 to 350, 410 to 610, 670 to 870 and 930 to 1130, at y 290 to 430.
    // So x 770 falls on the third card, 250 on the first and 380 in the gap between the first two.
    for (int slot = 0; slot < 4; ++slot)
        add(("RegionMO" + std::to_string(slot + 1)).c_str(), 150 + 260 * slot, 290, 200, 140);
    world.ui.SetCurrentScreen(screen, true);
    world.controls->SetGamepadActive(false);
    auto mouse = [&](int x, int y, bool moved, bool click) { world.MouseFrame(x, y, moved, click); };
    // The region under a card is the offset plus its slot. The second click on the right arrow
    // finds region 3 on the last card, so reaching 4 moves the offset from 0 to 1. Stepping back
    // to 3 leaves the offset at 1, as 3 is still in view, and the first card then stands for
    // region 1 + 0 = 1.
    struct Case {
        const char* what;
        int x, y;
        bool moved, click;
        int region, offset;
    } cases[] = {
        {"onto the third card", 770, 360, true, false, 2, 0},
        {"the pointer resting there", 770, 360, false, false, 2, 0},
        {"a click on the right arrow: the next region", 1160, 360, false, true, 3, 0},
        {"again: the cards scroll", 1160, 360, false, true, 4, 1},
        {"a click on the left arrow: the previous one", 120, 360, false, true, 3, 1},
        {"onto the first card shown", 250, 360, true, false, 1, 1},
        {"between the cards: nothing", 380, 360, true, false, 1, 1},
    };
    for (const Case& c : cases) {
        mouse(c.x, c.y, c.moved, c.click);
        EXPECT_EQ(screen->GetSelection().region, c.region) << c.what;
        EXPECT_EQ(screen->GetSelection().offset, c.offset) << c.what;
        EXPECT_EQ(world.ui.GetCurrentScreen(), screen) << c.what;
    }
    // Back to the Harbor's card; a click on it opens its map, as A does.
    mouse(120, 360, false, true);
    // Moving onto the first card selects region 0 only if the arrow click also brought the offset
    // back from 1 to 0, so the assertion below covers the scroll as well.
    mouse(250, 360, true, false);
    ASSERT_EQ(screen->GetSelection().region, 0);
    mouse(250, 360, false, true);
    EXPECT_EQ(world.ui.GetCurrentScreen(), map);
}

// The cards' animations: on activation the selected card plays Activate and the others Idle; a
// step deactivates the card it leaves and activates the one it reaches. Activation also takes
// the first card's tint back to plain, whatever its last animation left there.
TEST(RegionMapScreenTest, EachCardPlaysItsStateAndActivationClearsTheFirstCardsTint)
{
    MenuWorld world;
    auto* screen = world.AddMenu(new XRegionMapScreen());
    screen->SetName("Region_Map_Screen");
    RecordingCard* cards[4];
    for (int slot = 0; slot < 4; ++slot) {
        cards[slot] = new RecordingCard();
        cards[slot]->SetName(("Region" + std::to_string(slot + 1)).c_str());
        screen->AddChild(cards[slot]);
    }
    // The reference stays bound to the material's shared data across the activation. Each colour
    // is held twice, as a member and inside parameters, and all four are spoiled because
    // activation has to reset both sets. Plain means black emissive and white diffuse, each with
    // alpha 1.
    XMaterialShared& tint = cards[0]->material->GetShared();
    tint.colorEmissive = XColorFloat(0.5f, 0.2f, 0.1f, 0.5f);
    tint.colorDiffuse = XColorFloat(0.3f, 0.3f, 0.3f, 0.0f);
    tint.parameters.emissive = XColorFloat(0.5f, 0.2f, 0.1f, 0.5f);
    tint.parameters.diffuse = XColorFloat(0.3f, 0.3f, 0.3f, 0.0f);
    world.ui.SetCurrentScreen(screen, true);
    const std::array<float, 4> black{0, 0, 0, 1}, white{1, 1, 1, 1};
    EXPECT_EQ(Rgba(tint.colorEmissive.Get()), black);
    EXPECT_EQ(Rgba(tint.colorDiffuse.Get()), white);
    EXPECT_EQ(Rgba(tint.parameters.emissive), black);
    EXPECT_EQ(Rgba(tint.parameters.diffuse), white);

    using Played = std::vector<std::pair<ANIM_CLASS, ANIM_SEQ>>;
    const Played activate{{ANIM_CLASS_MOVE, ANIM_SEQ_ACTIVATE}}, idle{{ANIM_CLASS_MOVE, ANIM_SEQ_IDLE}},
        deactivate{{ANIM_CLASS_MOVE, ANIM_SEQ_DEACTIVATE}}, none;
    // Hands over a card's log and leaves it empty, so each check sees only what was played since
    // the one before. Otherwise the activation's entries would turn up again in the first step's
    // check.
    auto take = [&](int slot) { return std::exchange(cards[slot]->played, {}); };
    EXPECT_EQ(take(0), activate);
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ(take(slot), idle) << slot;

    // These are card slots, not regions: stepping +1 from region 0 reaches region 7, which is
    // shown on slot 3, so card 0 deactivates and card 3 activates. A -1 matches no slot, so all
    // four logs must then be empty.
    struct Case {
        const char* what;
        int step;
        int left, reached;   // slots; -1 when no card changes
    } cases[] = {
        {"next", -1, 0, 1},
        {"previous", +1, 1, 0},
        {"previous from the first region: the last, on the last card", +1, 0, 3},
        {"no step", 0, -1, -1},
        {"next from the last: the first again", -1, 3, 0},
    };
    for (const Case& c : cases) {
        screen->StepRegion(c.step);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(take(slot), slot == c.left ? deactivate : slot == c.reached ? activate : none)
                << c.what << ", card " << slot;
    }
}
