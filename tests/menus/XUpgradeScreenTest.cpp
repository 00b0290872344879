#include "MenuTestSupport.h"

#include "game/items/ItemTestSupport.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "menus/XUpgradeScreen.h"

#include <gtest/gtest.h>

#include <map>

using namespace itemtest;

namespace {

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
        for (int kind = 0; kind < XItem::KIND_SKILL_LEVEL; ++kind)
            bytes.Int32(0);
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
        Levels(bytes.Record(TypeId::XItemSkill, "Sniper", Skill("Sniper Rail")), {"Sniper 1"});
        Levels(bytes.Record(TypeId::XItemSkill, "Rocket", Skill("Rocket")), {"Rocket 1", "Rocket 2"});
        Levels(bytes.Record(TypeId::XItemSkill, "Poison", Skill("Poison")), {"Poison 1"});
        for (int kind = XItem::KIND_SKILL + 1; kind < XItem::KIND_COUNT; ++kind)
            bytes.Int32(0);
        ASSERT_TRUE(LoadBytes(inventory, bytes.Get()));
        for (const char* name : {"Bullet 2", "Shotgun 1", "Sniper 1", "Rocket 1", "Rocket 2", "Poison 1"})
            inventory.FindSkillLevelByName(name)->Unlock();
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
    EXPECT_TRUE(upgrade::IsAffordable(bullet, player));
    levels[SKILL_TYPE_BULLET] = 1;
    EXPECT_FALSE(upgrade::IsOwned(bullet, player));
    EXPECT_EQ(upgrade::NextLevel(bullet, player), inventory.FindSkillLevelByName("Bullet 2"));
}

TEST_F(UpgradeRules, LockedLevelsButTheFirstBulletLevel)
{
    XItemSkillLevel* bullet1 = inventory.FindSkillLevelByName("Bullet 1");
    EXPECT_TRUE(bullet1->IsLocked());
    EXPECT_FALSE(upgrade::IsLevelLocked(*bullet1));
    EXPECT_TRUE(upgrade::IsAvailable(SkillOf(SKILL_TYPE_BULLET), player));
    inventory.FindSkillLevelByName("Poison 1")->Lock();
    EXPECT_FALSE(upgrade::IsAvailable(SkillOf(SKILL_TYPE_POISON), player));
}

TEST_F(UpgradeRules, PrerequisiteChainsTwoDeep)
{
    const XItemSkill& sniper = SkillOf(SKILL_TYPE_SNIPER_RAIL);
    const XItemSkill& shotgun = SkillOf(SKILL_TYPE_SHOTGUN);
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
        EXPECT_EQ(upgrade::IsAvailable(shotgun, player), c.shotgunAvailable) << c.bullet << c.shotgun;
        EXPECT_EQ(upgrade::IsAvailable(sniper, player), c.sniperAvailable) << c.bullet << c.shotgun;
    }
}

TEST_F(UpgradeRules, APrerequisiteLoopIsNeverMet)
{
    levels[SKILL_TYPE_ROCKET] = 5;
    XItemSkillLevel* rocket1 = inventory.FindSkillLevelByName("Rocket 1");
    EXPECT_FALSE(upgrade::ArePrerequisitesMet(*rocket1, player));
}

TEST_F(UpgradeRules, PointsEqualToTheCostSuffice)
{
    const XItemSkill& poison = SkillOf(SKILL_TYPE_POISON);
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
        float t, f;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 0.0625f / 1.5f}, {0.5f, 0.5f / 3.0f}, {1.0f, 0.5f},
                 {1.5f, 2.5f / 3.0f}, {1.75f, 1.0f - 0.0625f / 1.5f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(upgrade::EasedFraction(c.t, 2.0f, 0.5f), c.f, 1e-5f) << c.t;
    EXPECT_FLOAT_EQ(upgrade::EasedFraction(1.0f, 2.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ(upgrade::EasedFraction(0.0f, 0.0f, 0.0f), 1.0f);
}

TEST(UpgradeScreenTest, TheTreesMoveEasedToTheirPlacesAndNothingIsBoughtWithoutAPlayer)
{
    menutest::MenuWorld world;
    auto* screen = world.AddMenu(new XUpgradeScreen());
    screen->SetName("Upgrade_Screen");
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Quagmire Skills.Loc.Home.Position", "0 0 0"));
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Quagmire Skills.Loc.Zoom.Position", "10 0 0"));
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Macroterra Attacks.Loc.Home.Position", "0 4 0"));
    ASSERT_TRUE(screen->SetTraitText("Upgrade.Macroterra Attacks.Loc.Away.Position", "0 -4 0"));
    world.ui.SetCurrentScreen(screen, true);
    EXPECT_EQ(screen->GetZoomMode(), 0);
    EXPECT_TRUE(screen->IsAtRest());
    screen->Zoom(1, -1);
    EXPECT_EQ(screen->GetTree(), 0);
    EXPECT_FALSE(screen->IsAtRest());
    screen->Zoom(2, -1);   // a second zoom waits for the move to end
    EXPECT_EQ(screen->GetZoomMode(), 1);
    screen->StepMove(1.0f);   // half of 2 s: f = 0.5
    EXPECT_NEAR(screen->GetTreePosition(0).x, 5.0f, 1e-4f);
    EXPECT_NEAR(screen->GetTreePosition(1).y, 0.0f, 1e-4f);
    screen->StepMove(2.0f);
    EXPECT_TRUE(screen->IsAtRest());
    EXPECT_NEAR(screen->GetTreePosition(0).x, 10.0f, 1e-4f);
    EXPECT_NEAR(screen->GetTreePosition(1).y, -4.0f, 1e-4f);

    world.menuHost.cues.clear();
    EXPECT_FALSE(screen->Buy());
    EXPECT_EQ(world.menuHost.cues, std::vector<int>{XUpgradeScreen::kRefusalCue});
    EXPECT_FALSE(screen->HasBought());
}
