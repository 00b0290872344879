/*
 * Tests how skills are bought with experience, at two levels. The UpgradeRules tests call the
 * functions in the upgrade namespace with a PlayerView whose level callback reads a map, so they
 * need no screen. The UpgradeScreenPlayer tests run an XUpgradeScreen with a player, an inventory
 * and a menu world, and drive it by direct calls, keys and mouse. Both fixtures write the
 * inventory as a byte stream and load it, so the order of kinds and the counts in that stream must
 * be right. Opening a tree starts a timed move, which the tests step to its end before they work
 * inside the tree.
 */
#include "MenuTestSupport.h"

#include "game/items/ItemTestSupport.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "hud/XImageObject.h"
#include "hud/XMenuObject.h"
#include "menus/XUpgradeScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>

using namespace itemtest;
using menutest::MenuWorld;

namespace {

// Prerequisites fill the name slots from 0 in list order. They are only names at this point, so
// two levels can name each other, as Rocket 1 and Rocket 2 do.
XItemSkillLevel Level(unsigned cost, std::initializer_list<const char*> prerequisites = {})
{
    XItemSkillLevel level;
    EXPECT_TRUE(level.SetTraitText("Upgrade.Cost", std::to_string(cost).c_str()));
    int i = 0;
    for (const char* name : prerequisites)
        level.SetPrerequisiteName(i++, name);
    return level;
}

XItemSkill Skill(const char* type)
{
    XItemSkill skill;
    EXPECT_TRUE(skill.SetTraitText("Skill.Type", type));
    return skill;
}

// Writes the number of names and then the names, so {"Bullet 1", "Bullet 2"} becomes 2 followed by
// two strings. It belongs directly after the record of the skill that owns the levels, and the
// order of the names is the order in which the levels are gained.
InventoryBytes& Levels(InventoryBytes& bytes, std::initializer_list<const char*> names)
{
    bytes.Int32(static_cast<int32_t>(names.size()));
    for (const char* name : names)
        bytes.String(name);
    return bytes;
}

// Bullet 1-2, Shotgun 1 (needs Bullet 2), Sniper 1 (needs Shotgun 1: a chain two deep), Rocket
// 1 and 2 that need each other, and Poison 1.
class UpgradeRules : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterItemClasses();
        InventoryBytes bytes;
        bytes.Int32(XInventory::kVersion);
        // The stream holds a count for every kind in the order of the kind numbers, so an empty
        // kind still needs its zero. Leaving one out would shift everything after it.
        for (int kind = 0; kind < XItem::KIND_SKILL_LEVEL; ++kind)
            bytes.Int32(0);
        // The count must equal the number of records chained below it; a new level needs both
        // changed.
        bytes.Int32(7)
            .Record(TypeId::XItemSkillLevel, "Bullet 1", Level(100))
            .Record(TypeId::XItemSkillLevel, "Bullet 2", Level(200))
            .Record(TypeId::XItemSkillLevel, "Shotgun 1", Level(300, {"Bullet 2"}))
            .Record(TypeId::XItemSkillLevel, "Sniper 1", Level(400, {"Shotgun 1"}))
            .Record(TypeId::XItemSkillLevel, "Rocket 1", Level(10, {"Rocket 2"}))
            .Record(TypeId::XItemSkillLevel, "Rocket 2", Level(10, {"Rocket 1"}))
            .Record(TypeId::XItemSkillLevel, "Poison 1", Level(50));
        for (int kind = XItem::KIND_SKILL_LEVEL + 1; kind < XItem::KIND_SKILL; ++kind)
            bytes.Int32(0);
        bytes.Int32(5);
        Levels(bytes.Record(TypeId::XItemSkill, "Bullet", Skill("Bullet")), {"Bullet 1", "Bullet 2"});
        Levels(bytes.Record(TypeId::XItemSkill, "Shotgun", Skill("Shotgun")), {"Shotgun 1"});
        // The item is named "Sniper" but its type text is "Sniper Rail". SkillOf finds it by the
        // type, not by the item name.
        Levels(bytes.Record(TypeId::XItemSkill, "Sniper", Skill("Sniper Rail")), {"Sniper 1"});
        Levels(bytes.Record(TypeId::XItemSkill, "Rocket", Skill("Rocket")), {"Rocket 1", "Rocket 2"});
        Levels(bytes.Record(TypeId::XItemSkill, "Poison", Skill("Poison")), {"Poison 1"});
        for (int kind = XItem::KIND_SKILL + 1; kind < XItem::KIND_COUNT; ++kind)
            bytes.Int32(0);
        ASSERT_TRUE(LoadBytes(inventory, bytes.Get()));
        // Loaded levels start out locked. "Bullet 1" is left out here and so stays locked, which
        // LockedLevelsButTheFirstBulletLevel relies on.
        for (const char* name : {"Bullet 2", "Shotgun 1", "Sniper 1", "Rocket 1", "Rocket 2", "Poison 1"})
            inventory.FindSkillLevelByName(name)->Unlock();
        // The callback reads the map at each call, so a test can change levels between two checks.
        // A type that was never set is inserted as 0, which means the skill is not held.
        player.level = [this](int type) { return levels[type]; };
    }
    const XItemSkill& SkillOf(SKILL_TYPE type) { return *inventory.FindSkill(type); }

    XInventory inventory;
    std::map<int, int> levels;
    upgrade::PlayerView player;
};

}  // namespace

TEST_F(UpgradeRules, OwnedSkillsHaveNoNextLevelAndAreAffordable)
{
    const XItemSkill& bullet = SkillOf(SKILL_TYPE_BULLET);
    levels[SKILL_TYPE_BULLET] = 2;
    EXPECT_TRUE(upgrade::IsOwned(bullet, player));
    EXPECT_EQ(upgrade::NextLevel(bullet, player), nullptr);
    EXPECT_FALSE(upgrade::IsAvailable(bullet, player));
    // With both levels held there is nothing left to pay for, so this is true although the test
    // sets no experience.
    EXPECT_TRUE(upgrade::IsAffordable(bullet, player));
    levels[SKILL_TYPE_BULLET] = 1;
    EXPECT_FALSE(upgrade::IsOwned(bullet, player));
    // The number of levels held is also the index of the next one: 1 held leads to index 1, the
    // second name in the skill's list.
    EXPECT_EQ(upgrade::NextLevel(bullet, player), inventory.FindSkillLevelByName("Bullet 2"));
}

TEST_F(UpgradeRules, LockedLevelsButTheFirstBulletLevel)
{
    XItemSkillLevel* bullet1 = inventory.FindSkillLevelByName("Bullet 1");
    EXPECT_TRUE(bullet1->IsLocked());
    EXPECT_FALSE(upgrade::IsLevelLocked(*bullet1));
    // No level is held, so the next one is Bullet 1, and its exemption from the lock carries
    // through to IsAvailable.
    EXPECT_TRUE(upgrade::IsAvailable(SkillOf(SKILL_TYPE_BULLET), player));
    // Undoes the unlock from SetUp. Poison has no exemption, so its locked first level makes the
    // skill unavailable.
    inventory.FindSkillLevelByName("Poison 1")->Lock();
    EXPECT_FALSE(upgrade::IsAvailable(SkillOf(SKILL_TYPE_POISON), player));
}

TEST_F(UpgradeRules, PrerequisiteChainsTwoDeep)
{
    const XItemSkill& sniper = SkillOf(SKILL_TYPE_SNIPER_RAIL);
    const XItemSkill& shotgun = SkillOf(SKILL_TYPE_SHOTGUN);
    // The check follows a prerequisite's own prerequisites: Sniper 1 needs Shotgun 1 held, and
    // Shotgun 1 needs Bullet 2 held. At 2 and 0 the shotgun can be bought while the sniper still
    // waits for it. At 2 and 1 the shotgun is unavailable because its only level is already owned.
    struct Case {
        int bullet, shotgun;
        bool shotgunAvailable, sniperAvailable;
    } cases[] = {
        {0, 0, false, false},
        {1, 0, false, false},
        {2, 0, true, false},
        {2, 1, false, true},   // the shotgun owned; the sniper's chain is met
        {1, 1, false, false},  // the shotgun held but its own prerequisite is not
    };
    for (const Case& c : cases) {
        levels[SKILL_TYPE_BULLET] = c.bullet;
        levels[SKILL_TYPE_SHOTGUN] = c.shotgun;
        // The two levels print side by side on failure, so "21" means bullet 2 and shotgun 1.
        EXPECT_EQ(upgrade::IsAvailable(shotgun, player), c.shotgunAvailable) << c.bullet << c.shotgun;
        EXPECT_EQ(upgrade::IsAvailable(sniper, player), c.sniperAvailable) << c.bullet << c.shotgun;
    }
}

TEST_F(UpgradeRules, APrerequisiteLoopIsNeverMet)
{
    // Level 5 is more than either rocket level asks for, so the failure comes from the loop and
    // not from a level that is missing. The check also has to end instead of following the two
    // names round for ever.
    levels[SKILL_TYPE_ROCKET] = 5;
    XItemSkillLevel* rocket1 = inventory.FindSkillLevelByName("Rocket 1");
    EXPECT_FALSE(upgrade::ArePrerequisitesMet(*rocket1, player));
}

TEST_F(UpgradeRules, PointsEqualToTheCostSuffice)
{
    const XItemSkill& poison = SkillOf(SKILL_TYPE_POISON);
    // Poison 1 costs 50, so 49 is one short and 50 is just enough.
    player.experience = 49.0f;
    EXPECT_FALSE(upgrade::IsAffordable(poison, player));
    player.experience = 50.0f;
    EXPECT_TRUE(upgrade::IsAffordable(poison, player));
    EXPECT_TRUE(upgrade::IsSecondaryWeapon(SKILL_TYPE_POISON));
    EXPECT_FALSE(upgrade::IsSecondaryWeapon(SKILL_TYPE_ROCKET));
}

TEST(UpgradeMove, EasedFractionAtItsJoints)
{
    // T = 2, A = 0.5, D = 3.
    struct Case {
        // The values fit a speed that rises over the first A seconds, holds, and falls over the
        // last A, with a top speed of 1 / (T - A) = 2/3. At t = 0.25 that gives 2/3 * 0.0625 =
        // 0.0417, and at t = 1 it gives 2/3 * (1 - 0.25) = 0.5. Past T the result stays at 1.
        float t, f;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.0625f / 1.5f}, {0.5f, 0.5f / 3.0f}, {1.0f, 0.5f},
                 {1.5f, 2.5f / 3.0f}, {1.75f, 1.0f - 0.0625f / 1.5f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(upgrade::EasedFraction(c.t, 2.0f, 0.5f), c.f, 1e-5f) << c.t;
    // With no ramp the motion is linear, so 1 s of 2 s is one half. A move of zero length counts
    // as finished at once.
    EXPECT_FLOAT_EQ(upgrade::EasedFraction(1.0f, 2.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(upgrade::EasedFraction(0.0f, 0.0f, 0.0f), 1.0f);
}

TEST(UpgradeScreenTest, TheTreesMoveEasedToTheirPlacesAndNothingIsBoughtWithoutAPlayer)
{
    menutest::MenuWorld world;
    auto* screen = world.AddMenu(new XUpgradeScreen());
    screen->SetName("Upgrade_Screen");
    // Tree 0 reads the "Quagmire Skills" places and tree 1 the "Macroterra Attacks" ones. Opening
    // a tree sends it from Home to Zoom and the other from Home to Away, so only those places are
    // given here.
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Quagmire Skills.Loc.Home.Position", "0 0 0"));
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Quagmire Skills.Loc.Zoom.Position", "10 0 0"));
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Macroterra Attacks.Loc.Home.Position", "0 4 0"));
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Macroterra Attacks.Loc.Away.Position", "0 -4 0"));
    world.ui.SetCurrentScreen(screen, true);
    EXPECT_EQ(screen->GetZoomMode(), 0);
    EXPECT_TRUE(screen->IsAtRest());
    // The zoom mode is the tree index plus one, with 0 for the overview: mode 1 opens tree 0. The
    // -1 means that no skill is picked.
    screen->Zoom(1, -1);
    EXPECT_EQ(screen->GetTree(), 0);
    EXPECT_FALSE(screen->IsAtRest());
    screen->Zoom(2, -1);   // a second zoom waits for the move to end
    EXPECT_EQ(screen->GetZoomMode(), 1);
    screen->StepMove(1.0f);   // half of 2 s: f = 0.5
    EXPECT_NEAR(screen->GetTreePosition(0).x, 5.0f, 1e-4f);
    // Tree 1 goes from 4 to -4, so halfway it is at 4 + 0.5 * (-8) = 0.
    EXPECT_NEAR(screen->GetTreePosition(1).y, 0.0f, 1e-4f);
    // The steps add up to 3 s for a 2 s move; the surplus must leave the trees exactly at their
    // end places.
    screen->StepMove(2.0f);
    EXPECT_TRUE(screen->IsAtRest());
    EXPECT_NEAR(screen->GetTreePosition(0).x, 10.0f, 1e-4f);
    EXPECT_NEAR(screen->GetTreePosition(1).y, -4.0f, 1e-4f);

    // Cues from opening and zooming are dropped, so the list holds only what Buy asks for.
    world.menuHost.cues.clear();
    EXPECT_FALSE(screen->Buy());
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XUpgradeScreen::kRefusalCue});
    EXPECT_FALSE(screen->HasBought());
}

// ---- the screen with a player and its skills --------------------------------------------------

namespace {

XItemAmmo Ammo(unsigned energy, float fireRate, float range, float damage, float splash, float malfunction,
               unsigned projectiles)
{
    XItemAmmo ammo;
    // The numbers are kept as std::string so that the c_str() pointers stay valid while the loop
    // hands them over. A refused trait fails the test with its key in the message.
    const std::pair<const char*, std::string> traits[] = {
        {"Ammo.Energy Cost", std::to_string(energy)},
        {"Ammo.Fire Rate", std::to_string(fireRate)},
        {"Ammo.Range", std::to_string(range)},
        {"Damage.Maximum Amount", std::to_string(damage)},
        {"Damage.Radius Range", std::to_string(splash)},
        {"Trajectory.Malfuction.Rate", std::to_string(malfunction)},
        {"Ammo.Projectile Count", std::to_string(projectiles)},
    };
    for (const auto& [key, value] : traits)
        EXPECT_TRUE(ammo.SetTraitText(key, value.c_str())) << key;
    return ammo;
}

// The ammo slot is the skill level counted from 0, so the first name is the ammo of the skill's
// first level.
XItemBarrel Barrel(const char* skill, std::initializer_list<const char*> ammo)
{
    XItemBarrel barrel;
    EXPECT_TRUE(barrel.SetTraitText("Barrel.Skill Type", skill));
    int level = 0;
    for (const char* name : ammo)
        barrel.SetAmmoName(level++, name);
    return barrel;
}

XItemSkill NamedSkill(const char* type, const char* description, const char* icon)
{
    XItemSkill skill = Skill(type);
    EXPECT_TRUE(skill.SetTraitText("Skill.Text.Description", description));
    EXPECT_TRUE(skill.SetTraitText("Skill.Icon", icon));
    return skill;
}

// Goes through Level without prerequisites, so in this fixture only locks and points can hold a
// purchase back.
XItemSkillLevel TitledLevel(unsigned cost, const char* title, const char* description)
{
    XItemSkillLevel level = Level(cost);
    EXPECT_TRUE(level.SetTraitText("Upgrade.Text.Title", title));
    EXPECT_TRUE(level.SetTraitText("Upgrade.Text.Description", description));
    return level;
}

// The weapons' tree holds Bullet (three levels, the third locked), Poison and Napalm; the
// character tree Health. The player holds 250 points and no level.
class UpgradeScreenPlayer : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterItemClasses();
        InventoryBytes bytes;
        // The counts below follow the kind order, with the empty kinds named beside their zeros.
        // The loop at the end fills in the kinds after skills.
        bytes.Int32(XInventory::kVersion);
        bytes.Int32(0);  // pickups
        // Pellet 1 and Pellet 2 differ by 1 in energy and 2 in projectiles, the changes the panel
        // tests expect. Changing a figure here changes those strings too.
        bytes.Int32(3)
            .Record(TypeId::XItemAmmo, "Pellet 1", Ammo(2, 0.5f, 20.0f, 10.0f, 0.0f, 0.0f, 1))
            .Record(TypeId::XItemAmmo, "Pellet 2", Ammo(3, 0.25f, 25.4f, 10.2f, 2.0f, 0.05f, 3))
            .Record(TypeId::XItemAmmo, "Pellet 3", Ammo(3, 0.25f, 25.0f, 12.0f, 2.0f, 0.05f, 3));
        // This is the only barrel, so Bullet is the one skill here with ammo figures for its
        // levels.
        bytes.Int32(1).Record(TypeId::XItemBarrel, "Pellet Barrel", Barrel("Bullet", {"Pellet 1", "Pellet 2", "Pellet 3"}));
        bytes.Int32(0);  // hard holograms
        bytes.Int32(6)
            .Record(TypeId::XItemSkillLevel, "Bullet 1", TitledLevel(100, "b1_title", "b1_desc"))
            .Record(TypeId::XItemSkillLevel, "Bullet 2", TitledLevel(100, "b2_title", "b2_desc"))
            .Record(TypeId::XItemSkillLevel, "Bullet 3", TitledLevel(100, "b3_title", "b3_desc"))
            .Record(TypeId::XItemSkillLevel, "Poison 1", TitledLevel(50, "p1_title", "p1_desc"))
            .Record(TypeId::XItemSkillLevel, "Napalm 1", TitledLevel(50, "n1_title", "n1_desc"))
            .Record(TypeId::XItemSkillLevel, "Health 1", TitledLevel(10, "h1_title", "h1_desc"));
        bytes.Int32(0);  // powerup levels
        bytes.Int32(4);
        Levels(bytes.Record(TypeId::XItemSkill, "Bullet", NamedSkill("Bullet", "bullet_desc", "icon_bullet")),
               {"Bullet 1", "Bullet 2", "Bullet 3"});
        Levels(bytes.Record(TypeId::XItemSkill, "Poison", NamedSkill("Poison", "poison_desc", "icon_poison")),
               {"Poison 1"});
        Levels(bytes.Record(TypeId::XItemSkill, "Napalm", NamedSkill("Napalm", "napalm_desc", "icon_napalm")),
               {"Napalm 1"});
        Levels(bytes.Record(TypeId::XItemSkill, "Health", NamedSkill("Health", "health_desc", "icon_health")),
               {"Health 1"});
        for (int kind = XItem::KIND_SKILL + 1; kind < XItem::KIND_COUNT; ++kind)
            bytes.Int32(0);
        ASSERT_TRUE(LoadBytes(inventory, bytes.Get()));
        // Bullet 1 and Bullet 3 stay locked. Bullet 1 can be bought all the same, being the first
        // bullet level, while Bullet 3 serves as the locked third level.
        for (const char* name : {"Bullet 2", "Poison 1", "Napalm 1", "Health 1"})
            inventory.FindSkillLevelByName(name)->Unlock();
        // The globals are pointed at the fixture's own objects below, so the old values are kept
        // for TearDown.
        savedInventory = g_pInventory;
        savedParty = g_pParty;
        g_pInventory = &inventory;
        player = new XPlayerUser(true);
        party.AddPlayer(player);
        g_pParty = &party;
        player->SetExperience(250.0f);
        player->SetHologramLevel(2);

        // Each description's text is its own key, widened character by character, so the SkillData
        // text shows which descriptions were joined and in what order.
        for (const char* key : {"bullet_desc", "b1_desc", "b2_desc", "b3_desc"})
            world.uiHost.hudTexts[key] = std::u16string(key, key + std::strlen(key));
        world.uiHost.hudTexts["upg_secondary_info_wild"] = u"Fire with %s";

        screen = world.AddMenu(new XUpgradeScreen());
        screen->SetName("Upgrade_Screen");
        // The list has eight places divided by seven commas, and a blank is an empty place. The
        // position in the list is the skill index that Highlight and GetSkillItem use.
        ASSERT_TRUE(screen->SetTraitText("Upgrade.Quagmire Skills.Skill.Item", "Health, , , , , , ,"));
        ASSERT_TRUE(screen->SetTraitText("Upgrade.Macroterra Attacks.Skill.Item", "Bullet, Poison, Napalm, , , , ,"));
        // The screen finds its parts by name, so these names must match the ones it looks for. The
        // map keeps plain pointers for reading the texts back.
        for (const char* name : {"WeaponHeader", "CharacterHeader", "SkillHeader", "SkillData", "TreeReturnPrompt",
                                 "Prompt", "ExperiencePoints", "TreeXP", "Cost", "InsufficientFunds", "Energy", "Rate",
                                 "Range", "Damage", "Splash", "Malfunction", "Projectiles", "SecondaryText"})
            texts[name] = MenuWorld::AddText(*screen, name);
        for (const char* name : {"SkillInfo", "AmmoInfo", "HologramInfo", "SecondaryPopup"}) {
            auto* group = new XMenuGroup();
            group->SetName(name);
            screen->AddChild(group);
        }
        for (const char* name : {"SecondaryIcon", "Lock1", "Lock2", "Lock3", "Lock4", "Lock5"}) {
            auto* image = new XImageObject();
            image->SetName(name);
            screen->AddChild(image);
        }
        // Mouse areas: the two trees side by side, the weapons' skills in a row under them.
        AddArea("CharacterMO", 0, 0, 600, 300);
        AddArea("WeaponsMO", 640, 0, 600, 300);
        // The areas start at x = 100, 300 and 500 and are 150 wide, with gaps of 50. So (150, 450)
        // lies in skill 0 and (350, 450) in skill 1.
        for (int i = 0; i < 3; ++i)
            AddArea(("WeaponsSkillMO" + std::to_string(i)).c_str(), 100 + 200 * i, 400, 150, 100);
        // This message screen records the numbers it is asked to show. It is in the world before
        // InitMessageScreen runs, and the upgrade screen becomes current only after that, with its
        // children, player and points in place.
        auto* messages = world.AddMenu(new hudtest::TestScreen<TypeId::XMessageScreen>("Messages"));
        messageBox = messages;
        world.ui.InitMessageScreen();
        world.ui.SetCurrentScreen(screen, true);
    }
    void TearDown() override
    {
        // The inventory and the party die with the fixture, so leaving the globals on them would
        // hand the next test dangling pointers.
        g_pParty = savedParty;
        g_pInventory = savedInventory;
    }
    void AddArea(const char* name, int left, int top, int width, int height)
    {
        auto* area = new XImageObject();
        area->SetName(name);
        MenuWorld::Place(*area, left, top, width, height);
        screen->AddChild(area);
    }
    // Asking for XSceneObject makes this work for texts, groups and images alike. The name must be
    // one that SetUp added, as the result is used unchecked.
    bool Shown(const char* name) const { return screen->FindChild(name, TypeId::XSceneObject)->IsVisible(); }
    // A missing text reads as empty. Only names from the SetUp list may be asked for, because the
    // map would insert a null pointer for another name.
    std::u16string Text(const char* name) { return texts[name]->GetText() ? texts[name]->GetText() : u""; }
    // Into the weapons' tree, at rest.
    void EnterWeapons()
    {
        screen->Zoom(2, -1);
        // Ten seconds is far beyond the length of the move, so one step finishes it.
        screen->StepMove(10.0f);
    }
    // One frame of the screen with 'control' pressed, then one with nothing pressed.
    void Key(int control)
    {
        XControllerState& state = world.controls->GetGlobalState();
        // The control is given both as held and as this frame's event, and both are cleared before
        // the second Update. That idle frame ends the press, so two calls with the same control
        // count as two presses and not as one long one.
        state.SetControl(control, true);
        state.controlEvent = control;
        screen->Update();
        state.SetControl(control, false);
        state.controlEvent = 0;
        screen->Update();
    }
    // The mouse to (x, y), moved from elsewhere, with or without a click, for one frame.
    void Mouse(int x, int y, bool click)
    {
        world.controls->SetGamepadActive(false);
        // The previous position is set one pixel off, so the frame counts as a mouse move even
        // when the pointer was already at (x, y).
        world.ui.m_nPrevMouseX = x + 1;
        world.ui.m_nPrevMouseY = y + 1;
        world.ui.m_nMouseX = x;
        world.ui.m_nMouseY = y;
        world.controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = click;
        screen->Update();
        // A click lasts one frame; left set, it would act again at the next Update.
        world.controls->m_bMouseClick[MOUSE_BUTTON_LEFT] = false;
    }

    MenuWorld world;
    XInventory inventory;
    XParty party;
    XPlayerUser* player = nullptr;
    XUpgradeScreen* screen = nullptr;
    // Its messages list shows which questions the screen asked; tests clear it between steps.
    hudtest::TestScreen<TypeId::XMessageScreen>* messageBox = nullptr;
    std::map<std::string, XTextObject*> texts;
    XInventory* savedInventory = nullptr;
    XParty* savedParty = nullptr;
};

}  // namespace

TEST(UpgradeAmmoFigures, EachFigureShowsItsChangeOnlyWhenItDiffers)
{
    const XItemAmmo first = Ammo(2, 0.5f, 20.0f, 10.0f, 0.0f, 0.0f, 1);
    const XItemAmmo second = Ammo(3, 0.25f, 25.4f, 10.2f, 2.0f, 0.05f, 3);
    // The rate is shown as shots per second, the inverse of the trait: 1 / 0.25 = 4 against 1 /
    // 0.5 = 2 gives "4.0  (+2.0)". The malfunction 0.05 is shown as 5%. A figure whose shown value
    // stays the same gets no bracket.
    struct Case {
        const char* name;
        std::u16string alone, changed;
        bool differs;
    } cases[] = {
        {"Energy", u"3", u"3  (+1)", true},
        {"Rate", u"4", u"4.0  (+2.0)", true},
        {"Range", u"25", u"25  (+5)", true},
        {"Damage", u"10", u"10", false},   // 10.2 rounds to the same figure
        {"Splash", u"2", u"2  (+2)", true},
        {"Malfunction", u"5%", u"5%  (+5%)", true},
        {"Projectiles", u"3", u"3  (+2)", true},
    };
    const auto alone = upgrade::AmmoFigures(second, nullptr);
    const auto changed = upgrade::AmmoFigures(second, &first);
    // The sizes are asserted because the loop below indexes both results by the case number.
    ASSERT_EQ(alone.size(), std::size(cases));
    ASSERT_EQ(changed.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_STREQ(alone[i].name, cases[i].name);
        EXPECT_EQ(alone[i].text, cases[i].alone) << cases[i].name;
        EXPECT_FALSE(alone[i].changed) << cases[i].name;
        EXPECT_EQ(changed[i].text, cases[i].changed) << cases[i].name;
        EXPECT_EQ(changed[i].changed, cases[i].differs) << cases[i].name;
    }
    // Going down shows the sign.
    EXPECT_EQ(upgrade::AmmoFigures(first, &second)[0].text, u"2  (-1)");
}

TEST_F(UpgradeScreenPlayer, TheOverviewShowsTheLocksAboveTheHologramLevelAndTheHeadersOnATree)
{
    // The player's hologram level is 2, so locks 1 and 2 are open and 3 to 5 remain.
    for (const char* lock : {"Lock1", "Lock2"})
        EXPECT_FALSE(Shown(lock)) << lock;
    for (const char* lock : {"Lock3", "Lock4", "Lock5"})
        EXPECT_TRUE(Shown(lock)) << lock;
    EXPECT_FALSE(Shown("WeaponHeader"));
    EXPECT_FALSE(Shown("HologramInfo"));
    // Tree 1 with no skill picked: both headers appear, whichever tree is highlighted, but no
    // skill header.
    screen->Highlight(1, -1);
    EXPECT_TRUE(Shown("WeaponHeader"));
    EXPECT_TRUE(Shown("CharacterHeader"));
    EXPECT_TRUE(Shown("HologramInfo"));
    EXPECT_FALSE(Shown("SkillHeader"));
    // Inside a tree the locks, the headers and the hologram panel go.
    EnterWeapons();
    EXPECT_FALSE(Shown("WeaponHeader"));
    EXPECT_FALSE(Shown("HologramInfo"));
    EXPECT_FALSE(Shown("Lock5"));
}

TEST_F(UpgradeScreenPlayer, AWeaponSkillShowsItsNextLevelsFiguresDescriptionAndPrompt)
{
    EnterWeapons();
    screen->Highlight(1, 0);
    EXPECT_TRUE(Shown("SkillInfo"));
    EXPECT_TRUE(Shown("AmmoInfo"));
    EXPECT_EQ(Text("SkillData"), u"bullet_desc\nb1_desc");
    EXPECT_EQ(Text("Energy"), u"2");   // the first level: no level before it
    EXPECT_EQ(texts["Energy"]->GetTextColor(), 0xFFFFFFFFu);
    EXPECT_TRUE(Shown("Prompt"));
    EXPECT_FALSE(Shown("InsufficientFunds"));

    // Highlighting the same skill again brings the panel up to date with the new level. The next
    // level is now Bullet 2, so Pellet 2 is compared with Pellet 1: energy 3 against 2.
    player->SetItemLevel(SKILL_TYPE_BULLET, 1);
    screen->Highlight(1, 0);
    EXPECT_EQ(Text("SkillData"), u"bullet_desc\nb2_desc");
    EXPECT_EQ(Text("Energy"), u"3  (+1)");
    EXPECT_EQ(texts["Energy"]->GetTextColor(), 0xFF00C000u);
    EXPECT_EQ(Text("Projectiles"), u"3  (+2)");

    // The third level is locked: its lock text and no prompt.
    player->SetItemLevel(SKILL_TYPE_BULLET, 2);
    // The 250 points would cover the cost of 100, so it is the lock that stops the purchase here.
    screen->Highlight(1, 0);
    EXPECT_TRUE(Shown("InsufficientFunds"));
    EXPECT_STREQ(texts["InsufficientFunds"]->GetStringId(), "upg_lock");
    EXPECT_FALSE(Shown("Prompt"));

    // Every level owned: the last level with "upg_owned" in green, no prompt.
    player->SetItemLevel(SKILL_TYPE_BULLET, 3);
    screen->Highlight(1, 0);
    EXPECT_EQ(Text("SkillData"), u"bullet_desc\nb3_desc");
    EXPECT_STREQ(texts["Cost"]->GetStringId(), "upg_owned");
    EXPECT_EQ(texts["Cost"]->GetColor(), 0xFF00C000u);
    EXPECT_FALSE(Shown("Prompt"));

    // Without the points: "upg_nsf".
    player->SetExperience(20.0f);
    // Poison 1 is unlocked and costs 50, so with 20 points only the price stands in the way.
    screen->Highlight(1, 1);
    EXPECT_STREQ(texts["InsufficientFunds"]->GetStringId(), "upg_nsf");
    EXPECT_FALSE(Shown("Prompt"));
}

TEST_F(UpgradeScreenPlayer, TheLevelPartsShowOwnedLockedAndOpenOffsets)
{
    player->SetItemLevel(SKILL_TYPE_BULLET, 1);
    const XItemSkill* bullet = screen->GetSkillItem(1, 0);
    ASSERT_NE(bullet, nullptr);
    // The part index counts levels from 0. With one level held, part 0 is owned, part 1 is the
    // next to buy, and part 2 is Bullet 3, which is still locked.
    EXPECT_FLOAT_EQ(screen->PartOffset(*bullet, 0), 0.25f);   // owned
    EXPECT_FLOAT_EQ(screen->PartOffset(*bullet, 1), 0.0f);    // open
    EXPECT_FLOAT_EQ(screen->PartOffset(*bullet, 2), 0.5f);    // locked
    EXPECT_STREQ(upgrade::SkillPartPrefix(SKILL_TYPE_BULLET), "Bullet");
    // The prefixes have their own spelling and cannot be made from the skill type's text. An
    // unknown type gives an empty string, not null.
    EXPECT_STREQ(upgrade::SkillPartPrefix(SKILL_TYPE_SHOTGUN), "ShotGun");
    EXPECT_STREQ(upgrade::SkillPartPrefix(SKILL_TYPE_ABSORPTION), "Absorb");
    EXPECT_STREQ(upgrade::SkillPartPrefix(99), "");
}

TEST_F(UpgradeScreenPlayer, APurchaseByMouseAsksFirstThenCommitsThePoints)
{
    // The overview: hovering the weapons' area highlights that tree; a click enters it.
    Mouse(700, 100, false);
    EXPECT_EQ(screen->GetTree(), 1);
    Mouse(700, 100, true);
    EXPECT_EQ(screen->GetZoomMode(), 2);
    screen->StepMove(10.0f);

    // Hover the first skill, click it: message 19 asks.
    Mouse(150, 450, false);
    EXPECT_EQ(screen->GetSkill(), 0);
    Mouse(150, 450, true);
    EXPECT_EQ(messageBox->messages, std::vector<int>{XUpgradeScreen::kBuyMessage});
    // The click has only asked so far; the level and the points change when the answer arrives.
    EXPECT_EQ(player->GetSkillLevel(SKILL_TYPE_BULLET), 0);

    // Answer 1 goes through with the purchase: 250 - 100 leaves 150, and the spawn experience
    // follows so that the points do not come back on a retry.
    screen->OnMessageBoxResult(XUpgradeScreen::kBuyMessage, 1);
    EXPECT_EQ(player->GetSkillLevel(SKILL_TYPE_BULLET), 1);
    EXPECT_FLOAT_EQ(player->GetExperience(), 150.0f);
    EXPECT_FLOAT_EQ(player->GetSpawnExperience(), 150.0f);   // a retry keeps the purchase
    EXPECT_TRUE(screen->HasBought());
    EXPECT_EQ(Text("Energy"), u"3  (+1)");   // the panel shows the level after it

    // A skill the player cannot pay for refuses the click without asking.
    player->SetExperience(10.0f);
    messageBox->messages.clear();
    world.menuHost.cues.clear();
    // This point lies over Poison, which costs 50 against the 10 points held.
    Mouse(350, 450, false);
    Mouse(350, 450, true);
    EXPECT_TRUE(messageBox->messages.empty());
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XUpgradeScreen::kRefusalCue});
}

// By keys alone (the D-pad's Left and Right, as the keyboard's arrows give them): Left and
// Right pick a tree as the stick does, A opens it, Left and Right walk its skills (skipping the
// empty places, wrapping), A buys.
TEST_F(UpgradeScreenPlayer, APurchaseByKeysPicksTheTreeTheSkillAndBuysIt)
{
    Key(XGAMEPAD_CONTROL_DPAD_LEFT);
    EXPECT_EQ(screen->GetTree(), 0);
    Key(XGAMEPAD_CONTROL_DPAD_RIGHT);
    EXPECT_EQ(screen->GetTree(), 1);
    Key(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(screen->GetZoomMode(), 2);
    screen->StepMove(10.0f);
    struct Case {
        int key;
        int skill;
    } cases[] = {
        {XGAMEPAD_CONTROL_DPAD_RIGHT, 0}, {XGAMEPAD_CONTROL_DPAD_RIGHT, 1}, {XGAMEPAD_CONTROL_DPAD_RIGHT, 2},
        {XGAMEPAD_CONTROL_DPAD_RIGHT, 0}, {XGAMEPAD_CONTROL_DPAD_LEFT, 2}, {XGAMEPAD_CONTROL_DPAD_LEFT, 1},
        {XGAMEPAD_CONTROL_DPAD_LEFT, 0},
    };
    // From no skill, Right goes 0, 1, 2 and then passes the five empty places back to 0. Left from
    // 0 wraps to 2 and walks down again.
    for (const Case& c : cases) {
        Key(c.key);
        EXPECT_EQ(screen->GetTree(), 1);
        EXPECT_EQ(screen->GetSkill(), c.skill);
    }
    // By key the purchase goes through without the question a mouse click brings up.
    Key(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(player->GetSkillLevel(SKILL_TYPE_BULLET), 1);
    EXPECT_FLOAT_EQ(player->GetExperience(), 150.0f);
    EXPECT_TRUE(screen->HasBought());
}

// A tree opened from the keyboard has no skill picked: Return picks the first one and buys
// nothing; the next Return buys it.
TEST_F(UpgradeScreenPlayer, TheFirstReturnInAnOpenedTreePicksItsFirstSkill)
{
    Key(XGAMEPAD_CONTROL_DPAD_RIGHT);
    Key(XGAMEPAD_CONTROL_A);
    screen->StepMove(10.0f);
    // Nothing may be picked yet, or the next press would buy instead of pick.
    ASSERT_EQ(screen->GetSkill(), -1);
    Key(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(screen->GetTree(), 1);
    EXPECT_EQ(screen->GetSkill(), 0);
    EXPECT_FALSE(screen->HasBought());
    Key(XGAMEPAD_CONTROL_A);
    EXPECT_EQ(player->GetSkillLevel(SKILL_TYPE_BULLET), 1);
    EXPECT_TRUE(screen->HasBought());
}

TEST_F(UpgradeScreenPlayer, TheFirstSecondaryWeaponShowsThePopupWithItsIconAndKey)
{
    // With the gamepad inactive the popup names a key. Which key that is is left open: rfind at
    // position 0 only tests that the text starts with "Fire with ".
    world.controls->SetGamepadActive(false);
    EnterWeapons();
    screen->Highlight(1, 1);
    ASSERT_TRUE(screen->Buy());
    EXPECT_TRUE(screen->IsSecondaryPopupShown());
    EXPECT_TRUE(Shown("SecondaryPopup"));
    EXPECT_STREQ(XCast<XImageObject>(screen->FindChild("SecondaryIcon", TypeId::XImageObject))->GetImageName(),
                 "icon_poison");
    EXPECT_EQ(Text("SecondaryText").rfind(u"Fire with ", 0), 0u);

    // A hides the popup; a second secondary weapon does not show it again.
    world.Press(XGAMEPAD_CONTROL_A);
    EXPECT_FALSE(screen->IsSecondaryPopupShown());
    EXPECT_FALSE(Shown("SecondaryPopup"));
    EXPECT_EQ(player->GetSkillLevel(SKILL_TYPE_POISON), 1);   // A only closed the popup
    screen->Highlight(1, 2);
    // Delivers the answer directly, without a click and a question. Poison is already held, so
    // Napalm is not the first secondary weapon.
    screen->OnMessageBoxResult(XUpgradeScreen::kBuyMessage, 1);
    EXPECT_EQ(player->GetSkillLevel(SKILL_TYPE_NAPALM), 1);
    EXPECT_FALSE(screen->IsSecondaryPopupShown());
}

TEST_F(UpgradeScreenPlayer, LeavingWithUnspentPointsAsksOnceAndAPurchaseSavesFirst)
{
    player->SetUpgradePrompt(true);
    // Leaving with points unspent asks and also clears the player's prompt flag, so the question
    // comes up once.
    screen->Continue();
    EXPECT_EQ(messageBox->messages, std::vector<int>{XUpgradeScreen::kLeaveMessage});
    EXPECT_FALSE(player->GetUpgradePrompt());

    // Bought something: Y saves, then the region map opens; no question.
    messageBox->messages.clear();
    // The flag is set again, so a missing question is due to the purchase and not to the flag
    // cleared above.
    player->SetUpgradePrompt(true);
    EnterWeapons();
    screen->Highlight(1, 0);
    ASSERT_TRUE(screen->Buy());
    screen->Continue();
    EXPECT_TRUE(messageBox->messages.empty());
    EXPECT_EQ(world.menuHost.progressSaves, 1);
    EXPECT_FALSE(player->GetUpgradePrompt());
}
