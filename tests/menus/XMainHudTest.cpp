/*
 * Tests the main HUD on two levels. The rule tests call static functions with plain numbers and
 * check cuts, bounds and zero maximums. The fixture tests build a HUD in a menu world, add named
 * children, start it, then change fields of a view the test owns. ResetHud, ApplyView or an update
 * carries the change into the children, and the test reads them back.
 */
#include "MenuTestSupport.h"

#include "game/items/XItemLevels.h"
#include "hud/XClockTextObjects.h"
#include "hud/XHudObject.h"
#include "hud/XImageObject.h"
#include "menus/XMainHud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace hudtest;
using namespace menutest;

namespace {

// The main HUD, noting the HUD events that reach it.
class RecordingMainHud : public XMainHud {
public:
    // Records the event without passing it to the base class, so it has no further effect here.
    void HandleHudEvent(int event, int argument) override { events.emplace_back(event, argument); }
    std::vector<std::pair<int, int>> events;
};

// Keeps the low byte of each UTF-16 unit, so the result is faithful for ASCII text only; null
// gives an empty string.
std::string Narrow(const char16_t* text)
{
    std::string out;
    for (const char16_t* c = text; c && *c; ++c)
        out.push_back(char(*c));
    return out;
}

// Each test gets a fresh world, HUD and view, and SetUp points the global g_pMainHud at the new
// HUD.
class MainHudTest : public testing::Test {
protected:
    void SetUp() override
    {
        hud = world.AddHud(new RecordingMainHud());
        hud->SetName("MainHud");
        g_pMainHud = hud;
    }

    template <class T>
    T* Add(const char* name)
    {
        auto* child = new T();
        child->SetName(name);
        hud->AddChild(child);
        return child;
    }
    void AddEnemyGauges(int count)
    {
        for (int i = 1; i <= count; ++i)
            Add<XHudObject>(("EnemyHealth" + std::to_string(i)).c_str());
    }
    // The HUD's gauge count can exceed the gauges a test added, so a null gauge is skipped and
    // counts as hidden.
    int VisibleEnemyGauges() const
    {
        int visible = 0;
        for (int i = 0; i < hud->GetEnemyGaugeCount(); ++i)
            if (XHudObject* gauge = hud->GetEnemyGauge(i); gauge && gauge->IsVisible())
                ++visible;
        return visible;
    }
    // Call this after adding the children. The HUD gets the address of view, so later edits reach
    // calls that take no view, such as ResetHud and UpdateWeaponDisplay.
    void Start()
    {
        hud->Activate();
        hud->SetViewOverride(&view);
    }

    MenuWorld world;
    RecordingMainHud* hud = nullptr;
    XMainHudView view;
};

}  // namespace

// The length counts letters, not characters: a spaced text has a blank after each letter, so
// length 2 keeps four characters of "A B C " before the mark. Text of exactly the length gets no
// mark.
TEST(MainHudRules, CriticalEnemyLettersAreCutAfterTheLengthWithAnAt)
{
    struct Case {
        const char* letters;
        bool spaced;
        int length;
        const char* shown;
    } cases[] = {
        {"ABC", false, 2, "AB@"},
        {"A B C ", true, 2, "A B @"},
        {"AB", false, 2, "AB"},
        {"A B ", true, 2, "A B "},
        {"ABC", false, 5, "ABC"},
        {"", false, 5, ""},
        {"ABC", false, 0, "@"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMainHud::CutCriticalLetters(c.letters, c.spaced, c.length), c.shown) << c.letters << " " << c.length;
}

TEST(MainHudRules, TheTimeStarNeedsStrictlyMoreThanHalf)
{
    EXPECT_FALSE(XMainHud::TimeStarHolds(false, 50000, 100000));
    EXPECT_TRUE(XMainHud::TimeStarHolds(false, 50001, 100000));
    EXPECT_FALSE(XMainHud::TimeStarHolds(true, 90000, 100000));
    // Integer halving: half of 7 is 3, so 4 holds.
    EXPECT_TRUE(XMainHud::TimeStarHolds(false, 4, 7));
    // This bar takes the plain share of the points, so half gives 0.5; a total of 0 gives 0.5 too.
    EXPECT_FLOAT_EQ(XMainHud::TimeBonusBarOffset(100000, 100000), 1.0f);
    EXPECT_FLOAT_EQ(XMainHud::TimeBonusBarOffset(50000, 100000), 0.5f);
    EXPECT_FLOAT_EQ(XMainHud::TimeBonusBarOffset(5, 0), 0.5f);
}

// The offset runs from 0.5 for empty to 1 for full: 50 of 100 gives 0.5 + 0.5 / 2 = 0.75. A zero
// maximum gives the empty end, even with a value of 10.
TEST(MainHudRules, GaugesOfAZeroMaximumShowEmpty)
{
    EXPECT_FLOAT_EQ(XMainHud::GaugeOffset(50.0f, 100.0f), 0.75f);
    EXPECT_FLOAT_EQ(XMainHud::GaugeOffset(100.0f, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ(XMainHud::GaugeOffset(10.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(XMainHud::GaugeOffset(0.0f, 0.0f), 0.5f);
    // Negative zero compares equal to zero, but dividing 0 by it would give NaN.
    EXPECT_FALSE(std::isnan(XMainHud::GaugeOffset(0.0f, -0.0f)));
}

// The arguments are the look direction, the direction to the enemy and the right hand, each as x
// and y. The sign of the enemy's dot product with the right hand picks the side: (-1, 1) gives -1,
// so 45 stands; (1, 1) gives 1, so the result is 360 - 45 = 315.
TEST(MainHudRules, CompassTurnsByTheAngleOnTheNegativeSideAndTheRestOnThePositive)
{
    // Looking along +y with the right hand along +x.
    EXPECT_NEAR(XMainHud::CompassDegrees(0, 1, -1, 1, 1, 0), 45.0f, 1e-3f);   // left
    EXPECT_NEAR(XMainHud::CompassDegrees(0, 1, 1, 1, 1, 0), 315.0f, 1e-3f);   // right
    // The dot product is 0 here and counts as the positive side, hence 360 and not 0.
    EXPECT_NEAR(XMainHud::CompassDegrees(0, 1, 0, 1, 1, 0), 360.0f, 1e-3f);   // ahead
    EXPECT_NEAR(XMainHud::CompassDegrees(0, 1, 0, -1, 1, 0), 180.0f, 1e-3f);  // behind
    // An enemy standing on the player gives a finite angle.
    EXPECT_FALSE(std::isnan(XMainHud::CompassDegrees(0, 1, 0, 0, 1, 0)));
}

TEST(MainHudRules, TheChainAndItsBands)
{
    struct Case {
        int chain;
        int band;
    } bands[] = {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {10, 2}, {24, 2}, {25, 3}, {400, 3}};
    for (const Case& c : bands)
        EXPECT_EQ(XMainHud::ScabBand(c.chain), c.band) << c.chain;
    // Small values are cut to 0, though 0.04 / 0.95 would be about 0.042. Larger ones are divided
    // by 0.95 and capped: 0.98 would give 1.03 and reads 1.
    EXPECT_FLOAT_EQ(XMainHud::ScabChainFraction(0.04f), 0.0f);
    EXPECT_FLOAT_EQ(XMainHud::ScabChainFraction(0.98f), 1.0f);
    EXPECT_FLOAT_EQ(XMainHud::ScabChainFraction(0.5f), 0.5f / 0.95f);
    EXPECT_FLOAT_EQ(XMainHud::ScabChainFraction(0.0f), 0.0f);
}

// The marker moves left from 640 by the cost's share of a range of 120: 25 of 100 is 30, so it
// stands at 610.
TEST(MainHudRules, AmmunitionCostMarker)
{
    // 640 for nothing, 520 for the whole bar.
    EXPECT_EQ(XMainHud::AmmoCostMarkerX(640, 520, 0.0f, 100.0f, false, 0, 0.0f), 640);
    EXPECT_EQ(XMainHud::AmmoCostMarkerX(640, 520, 100.0f, 100.0f, false, 0, 0.0f), 520);
    EXPECT_EQ(XMainHud::AmmoCostMarkerX(640, 520, 25.0f, 100.0f, false, 0, 0.0f), 610);
    // Add Value widens the range by the value, Add Percentage by that share of it.
    EXPECT_EQ(XMainHud::AmmoCostMarkerX(640, 520, 50.0f, 100.0f, true, UPGRADE_METHOD_ADD_VALUE, -20.0f), 570);
    // The value -20 above makes the range 140, and half of that gives 640 - 70 = 570. Here 50
    // percent makes it 180, and half gives 640 - 90 = 550.
    EXPECT_EQ(XMainHud::AmmoCostMarkerX(640, 520, 50.0f, 100.0f, true, UPGRADE_METHOD_ADD_PERCENTAGE, 50.0f), 550);
    EXPECT_EQ(XMainHud::AmmoCostMarkerX(640, 520, 50.0f, 0.0f, false, 0, 0.0f), 640);
    EXPECT_EQ(XMainHud::ArmorIconCount(0.0f, 25.0f), 0);
    EXPECT_EQ(XMainHud::ArmorIconCount(26.0f, 25.0f), 2);
    EXPECT_EQ(XMainHud::ArmorIconCount(50.0f, 25.0f), 2);
}

TEST_F(MainHudTest, AHudWithoutNamedChildrenRunsEveryRule)
{
    Add<XTextObject>("Unrelated");
    Start();
    view.hasArea = true;
    view.criticalLetters = "AB";
    view.criticalCount = 2;
    view.hasCompassTarget = true;
    hud->ResetHud();
    for (bool campaign : {true, false}) {
        view.campaign = campaign;
        view.playMode = campaign ? 0 : 2;
        hud->ApplyView(view);
    }
    hud->UpdateCrosshair();
    hud->UpdateStance();
    hud->UpdateSnapDirection();
    hud->UpdateWeaponDisplay(true);
    hud->UpdateWeaponDisplay(false);
    hud->UpdateCriticalEnemies();
    hud->ShowScabCounter(true);
    hud->ShowDamage(false);
    hud->AddTimerSeconds(10);
    hud->PauseTimer(true);
    hud->StartBonusTimer();
    hud->RemovePowerup(POWERUP_TYPE_DAMAGE, false);
    EXPECT_FALSE(hud->IsTimerRunning());
    EXPECT_EQ(hud->GetGauge(XMainHud::Health), nullptr);
    // The count is the configured length, not the number of gauges found: 5 with no gauge child at
    // all.
    EXPECT_EQ(hud->GetEnemyGaugeCount(), 5);
}

TEST_F(MainHudTest, GaugesAreMatchedByNameWithoutCaseAndForgottenWhenDestroyed)
{
    XHudObject* health = Add<XHudObject>("HEALTH");
    Add<XHudObject>("health");
    XHudObject* energy = Add<XHudObject>("Energy");
    Start();
    EXPECT_EQ(hud->GetGauge(XMainHud::Health), health);
    EXPECT_EQ(hud->GetGauge(XMainHud::Energy), energy);
    hud->DestroyChild(health);
    // The slot becomes null and does not fall back to the second child of that name.
    EXPECT_EQ(hud->GetGauge(XMainHud::Health), nullptr);
    EXPECT_EQ(hud->GetGauge(XMainHud::Energy), energy);
}

// The visible gauges follow the characters of the text, up to the configured length, and the cut
// mark adds none. "ABC" at length 2 shows "AB@" but two gauges; "A B C " at length 5 has six
// characters and shows five.
TEST_F(MainHudTest, TheCriticalEnemyTextAndTheVisibleGauges)
{
    XTextObject* letters = Add<XTextObject>("criticalenemies");
    AddEnemyGauges(5);
    struct Case {
        bool spaced;
        int length;
        const char* built;
        const char* shown;
        int visible;
    } cases[] = {
        {false, 2, "ABC", "AB@", 2},
        {true, 2, "A B C ", "A B @", 2},
        {false, 5, "ABC", "ABC", 3},
        // Spaced: the blanks count, capped by the gauges.
        {true, 5, "A B ", "A B ", 4},
        {true, 5, "A B C ", "A B C ", 5},
        {false, 5, "", "", 0},
    };
    for (const Case& c : cases) {
        hud->SetTraitText("Main HUD.Critical Enemy.Spaced", c.spaced ? "true" : "false");
        hud->SetTraitText("Main HUD.Critical Enemy.Length", std::to_string(c.length).c_str());
        Start();
        view.criticalLetters = c.built;
        view.criticalCount = int(std::string(c.built).size()) / (c.spaced ? 2 : 1);
        hud->ApplyView(view);
        EXPECT_EQ(Narrow(letters->GetText()), c.shown) << c.built;
        EXPECT_EQ(VisibleEnemyGauges(), c.visible) << c.built << " length " << c.length;
        EXPECT_EQ(hud->GetEnemyGaugeCount(), c.length);
    }
}

TEST_F(MainHudTest, WithoutTheLettersTextEveryEnemyGaugeHides)
{
    AddEnemyGauges(3);
    Start();
    view.criticalLetters = "ABC";
    view.criticalCount = 3;
    hud->ApplyView(view);
    EXPECT_EQ(VisibleEnemyGauges(), 0);
}

TEST_F(MainHudTest, LosingTheTimeStarAtExactlyHalfIsReportedOnce)
{
    auto* star = Add<XImageObject>("TimeStar");
    auto* bonus = Add<XTextObject>("TimeBonus");
    Start();
    view.hasArea = true;
    view.timeBonusPoints = 100000;
    view.timeBonus = 50001;
    hud->ResetHud();
    hud->ApplyView(view);
    EXPECT_TRUE(star->IsVisible());
    EXPECT_EQ(Narrow(bonus->GetText()), "50,001");
    EXPECT_EQ(bonus->GetDrawColor() & 0xFFFFFFu, 0x00FF00u);
    EXPECT_TRUE(hud->events.empty());

    hud->SetTraitText("Main HUD.Critical Enemy.Length", "5");
    world.ui.ShowMainHudOnly();
    view.timeBonus = 50000;
    view.clockFrozen = true;
    hud->ApplyView(view);
    hud->ApplyView(view);
    EXPECT_FALSE(star->IsVisible());
    EXPECT_EQ(Narrow(bonus->GetText()), "50,000[LK]");
    EXPECT_EQ(bonus->GetDrawColor() & 0xFFFFFFu, 0xFF0000u);
    // Counts this exact event and argument, so other events do not disturb the check that two
    // calls report one loss.
    EXPECT_EQ(std::count(hud->events.begin(), hud->events.end(), std::make_pair(int(HUD_EVENT_CUSTOM_SCRIPT), 71)), 1);
    EXPECT_TRUE(hud->IsTimeStarLostReported());
    // A reset arms it again.
    hud->ResetHud();
    EXPECT_FALSE(hud->IsTimeStarLostReported());
}

// Time runs from the last accepted hit. The hit at 0.3 s is refused and leaves the timer alone, so
// the next, at 0.3 + 0.31 = 0.61 s, is accepted. If refused hits restarted the timer, rapid hits
// could hold the flash back.
TEST_F(MainHudTest, ASecondHitWithinTheRepeatTimeGivesNoFlashAndKeepsTheTimer)
{
    Start();
    hud->ShowDamage(false);
    EXPECT_EQ(hud->GetDamageFlashCount(), 1);
    world.Advance(0.3f);
    hud->ShowDamage(true);
    EXPECT_EQ(hud->GetDamageFlashCount(), 1);
    EXPECT_EQ(hud->GetArmorFlashCount(), 0);
    EXPECT_NEAR(hud->GetDamageTimer().GetElapsed(), 0.3f, 1e-4f);
    world.Advance(0.31f);
    hud->ShowDamage(true);
    EXPECT_EQ(hud->GetArmorFlashCount(), 1);
    EXPECT_NEAR(hud->GetDamageTimer().GetElapsed(), 0.0f, 1e-4f);
    // The repeat time is the player's.
    hud->SetDamageRepeatTime(0.1f);
    // 0.11 s is enough only for the new repeat time; under the old one even 0.3 s was refused.
    world.Advance(0.11f);
    hud->ShowDamage(false);
    EXPECT_EQ(hud->GetDamageFlashCount(), 2);
}

// Slots fill in order and hold pointers to levels. A level whose type already has a slot replaces
// the level there, so the type does not take a second slot.
TEST_F(MainHudTest, PowerupSlotsKeepOneLevelPerTypeAndRunOut)
{
    XImageObject* images[XMainHud::kPowerupSlots];
    for (int i = 0; i < XMainHud::kPowerupSlots; ++i)
        images[i] = Add<XImageObject>(("PowerupImg" + std::to_string(i + 1)).c_str());
    Start();
    hud->ResetHud();
    XItemPowerup powerups[XMainHud::kPowerupSlots];
    XItemPowerupLevel levels[XMainHud::kPowerupSlots];
    XItemPowerupLevel second;
    for (int i = 0; i < XMainHud::kPowerupSlots; ++i) {
        // Each power-up gets the type of its index, so adding them in order puts type i in slot i.
        powerups[i].SetTraitText("Powerup.Type", TEnumNames<POWERUP_TYPE>::names[i]);
        levels[i].SetPowerup(&powerups[i]);
    }
    second.SetPowerup(&powerups[0]);

    hud->AddPowerup(&levels[0]);
    EXPECT_TRUE(hud->IsSlotUsed(0));
    EXPECT_TRUE(images[0]->IsVisible());
    hud->AddPowerup(&levels[0]);   // the same level again: nothing changes
    EXPECT_EQ(hud->GetSlotLevel(0), &levels[0]);
    EXPECT_FALSE(hud->IsSlotUsed(1));
    hud->AddPowerup(&second);      // another level of the same type takes its slot
    EXPECT_EQ(hud->GetSlotLevel(0), &second);
    EXPECT_FALSE(hud->IsSlotUsed(1));

    for (int i = 1; i < XMainHud::kPowerupSlots; ++i)
        hud->AddPowerup(&levels[i]);
    for (int i = 0; i < XMainHud::kPowerupSlots; ++i)
        EXPECT_TRUE(hud->IsSlotUsed(i)) << i;
    // There are six power-up types, so every type has its slot.

    hud->RemovePowerup(2, true);
    EXPECT_FALSE(hud->IsSlotUsed(2));
    EXPECT_FALSE(images[2]->IsVisible());
    hud->AddPowerup(&levels[2]);   // the first free slot
    EXPECT_EQ(hud->GetSlotLevel(2), &levels[2]);
    // The levels live on this test's stack and the HUD outlives them, so this reset also drops the
    // slots' pointers before the levels go out of scope.
    hud->ResetHud();
    for (int i = 0; i < XMainHud::kPowerupSlots; ++i)
        EXPECT_FALSE(hud->IsSlotUsed(i));
}

// One HUD goes from the campaign to an attack mode, so ResetHud must hide the elements of the old
// mode as well as show those of the new one.
TEST_F(MainHudTest, ResetShowsTheCampaignOrTheAttackElements)
{
    auto* score = Add<XCounterTextObject>("Score");
    auto* stopwatch = Add<XTimeTextObject>("AttackStopwatch");
    auto* limit = Add<XImageObject>("TimeLimitFrame");
    auto* goal = Add<XImageObject>("current_goal");
    auto* helix = Add<XImageObject>("goal_helix");
    helix->SetTraitText("Image.File Name", "helix.png");
    XImageObject* plugs[5];
    for (int i = 0; i < 5; ++i)
        plugs[i] = Add<XImageObject>(("BarkskinPlug" + std::to_string(i + 1)).c_str());
    Start();
    view.hasArea = true;
    view.barkSkinCapacity = 3;
    hud->ResetHud();
    EXPECT_TRUE(score->IsVisible());
    EXPECT_FALSE(stopwatch->IsVisible());
    EXPECT_FALSE(limit->IsVisible());
    EXPECT_FALSE(goal->IsVisible());
    // A plug stands for a place beyond the capacity: with 3, plugs 1 to 3 are hidden and 4 and 5
    // shown.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(plugs[i]->IsVisible(), i + 1 > 3) << i;

    view.campaign = false;
    view.playMode = 2;
    view.gameTime = 75.5f;
    hud->ResetHud();
    hud->ApplyView(view);
    EXPECT_FALSE(score->IsVisible());
    EXPECT_TRUE(stopwatch->IsVisible());
    EXPECT_TRUE(limit->IsVisible());
    EXPECT_TRUE(goal->IsVisible());
    EXPECT_EQ(Narrow(stopwatch->GetText()), "1:15.500");
}

TEST_F(MainHudTest, EachHandsCostMarkerStandsAtItsOwnAmmunitionsCost)
{
    auto* primary = Add<XImageObject>("primaryammocost");
    auto* secondary = Add<XImageObject>("secondaryammocost");
    Start();
    view.maxEnergy = 100.0f;
    view.hands[0].energyCost = 25.0f;
    view.hands[1].energyCost = 50.0f;
    // The reset places both, each at its hand's cost (640 for nothing, 520 for the whole bar).
    hud->ResetHud();
    EXPECT_EQ(primary->GetPlacement().left, 610);
    EXPECT_EQ(secondary->GetPlacement().left, 580);
    // A change of one hand's ammunition moves only that hand's marker.
    view.hands[0].energyCost = 100.0f;
    // Both costs have changed, but only the first hand is updated next, so the second marker keeps
    // 580 until UpdateWeaponDisplay(false) reads its new cost.
    view.hands[1].energyCost = 0.0f;
    hud->UpdateWeaponDisplay(true);
    EXPECT_EQ(primary->GetPlacement().left, 520);
    EXPECT_EQ(secondary->GetPlacement().left, 580);
    hud->UpdateWeaponDisplay(false);
    EXPECT_EQ(secondary->GetPlacement().left, 640);
}

TEST_F(MainHudTest, TheScoreCounterCountsTowardsTheTotal)
{
    auto* score = Add<XCounterTextObject>("Score");
    Start();
    view.totalScore = 0;
    hud->ApplyView(view);
    EXPECT_EQ(score->GetShownValue(), 0);
    view.totalScore = 1200;
    hud->ApplyView(view);
    // The new total becomes the target at once, while the shown value still has to count up to it.
    EXPECT_EQ(score->GetTarget(), 1200);
    EXPECT_TRUE(score->IsCounting());
}

TEST_F(MainHudTest, OutsideTheCampaignTheTimeBonusBoxStaysHiddenEvenWhenTheResetHadNoArea)
{
    auto* frame = Add<XImageObject>("TimeBonusFrame");
    auto* label = Add<XTextObject>("TimeBonusLabel");
    auto* bonus = Add<XTextObject>("TimeBonus");
    Start();
    // A network match: the reset came before the area was entered, so it left the box alone.
    view.campaign = false;
    view.networkGame = true;
    hud->ResetHud();
    view.hasArea = true;
    hud->ApplyView(view);
    for (XMenuObject* element : {static_cast<XMenuObject*>(frame), static_cast<XMenuObject*>(label),
                                 static_cast<XMenuObject*>(bonus)})
        EXPECT_FALSE(element->IsVisible()) << element->GetName();
}

TEST_F(MainHudTest, TheTitleAndTheNoticeTakeTheCurrentAreasStrings)
{
    auto* title = Add<XTextObject>("Title");
    auto* notice = Add<XTextObject>("Notice");
    Start();
    struct Case {
        const char* area;
        const char* title;   // "" when the table has no such string: hidden
        const char* notice;
    };
    // The string key is the area name followed by Title or Notice. There is no PierNotice, so the
    // notice must empty and hide; the return to Dock checks that it comes back.
    const Case cases[] = {
        {"Dock", "THE DOCK", "Ships unload"},
        {"Pier", "THE PIER", ""},
        {"Dock", "THE DOCK", "Ships unload"},
    };
    world.uiHost.hudTexts["DockTitle"] = u"THE DOCK";
    world.uiHost.hudTexts["DockNotice"] = u"Ships unload";
    world.uiHost.hudTexts["PierTitle"] = u"THE PIER";
    view.hasArea = true;
    for (const Case& c : cases) {
        view.areaName = c.area;
        hud->ApplyView(view);
        EXPECT_EQ(Narrow(title->GetText()), c.title) << c.area;
        EXPECT_EQ(title->IsVisible(), *c.title != 0) << c.area;
        EXPECT_EQ(Narrow(notice->GetText()), c.notice) << c.area;
        EXPECT_EQ(notice->IsVisible(), *c.notice != 0) << c.area;
    }
}
