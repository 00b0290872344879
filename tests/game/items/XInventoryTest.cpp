/*
 * Builds item stores as bytes in memory, loads them into an inventory and checks the lists, links
 * and lookups that result. StoreBytes makes the good store that most tests start from: a version,
 * then one counted section for each item kind, with a list of level names after each skill and
 * power-up. Loading turns those names into pointers and gives the levels their numbers, which the
 * lookup, lock and grant tests rely on. Failure tests load a good store first and then a bad one,
 * to show that the earlier lists stay in place.
 */
#include "game/items/XInventory.h"

#include "core/XFrameHash.h"
#include "core/XGlobalManagers.h"
#include "game/items/ItemTestSupport.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemImpactEffect.h"
#include "game/items/XItemLevels.h"

#include <gtest/gtest.h>

using namespace itemtest;

namespace {

// Makes an item whose members are set from key and value texts. It uses EXPECT and not ASSERT
// because gtest's ASSERT macros return without a value and so don't compile in a function that
// returns an item.
template <class T>
T Make(std::initializer_list<std::pair<const char*, const char*>> traits = {})
{
    T item;
    for (const auto& [key, value] : traits)
        EXPECT_TRUE(item.SetTraitText(key, value)) << key;
    return item;
}

// Writes a count and then the names, the form in which a skill or power-up lists its levels. It
// has to be called directly after that item's record, before the next record of the section.
InventoryBytes& Levels(InventoryBytes& bytes, std::initializer_list<const char*> names)
{
    bytes.Int32(static_cast<int32_t>(names.size()));
    for (const char* name : names)
        bytes.String(name);
    return bytes;
}

// One section of each kind, with two barrels of one skill and a skill whose second level name
// is unknown.
std::string StoreBytes(int32_t version = XInventory::kVersion)
{
    InventoryBytes bytes;
    bytes.Int32(version);
    bytes.Int32(2)
        .Record(TypeId::XItemPickupGame, "Medkit", Make<XItemPickupGame>({{"Pickup.Type", "Health"}, {"Pickup.Count.Max", "3"}}))
        .Record(TypeId::XItemPickup, "Key", Make<XItemPickup>());
    bytes.Int32(1).Record(TypeId::XItemAmmo, "Rounds", Make<XItemAmmo>({{"Ammo.Velocity", "200"}}));
    // Both barrels have the skill type Rocket, so a search by type has two candidates and file
    // order decides between them.
    bytes.Int32(2)
        .Record(TypeId::XItemBarrel, "Launcher", Make<XItemBarrel>({{"Barrel.Skill Type", "Rocket"}}))
        .Record(TypeId::XItemBarrel, "Spare Launcher", Make<XItemBarrel>({{"Barrel.Skill Type", "Rocket"}}));
    bytes.Int32(1).Record(TypeId::XItemHardHologram, "Decoy", Make<XItemHardHologram>());
    // There is no "Rocket 2" here although the Rocket skill below names it, which leaves a gap
    // between two levels that do exist.
    bytes.Int32(3)
        .Record(TypeId::XItemSkillLevel, "Rocket 1", Make<XItemSkillLevel>())
        .Record(TypeId::XItemSkillLevel, "Rocket 3", Make<XItemSkillLevel>())
        .Record(TypeId::XItemSkillLevel, "Bullet 1", Make<XItemSkillLevel>());
    bytes.Int32(1).Record(TypeId::XItemPowerupLevel, "Damage 1", Make<XItemPowerupLevel>());
    bytes.Int32(2).Record(TypeId::XItemSkill, "Rocket", Make<XItemSkill>({{"Skill.Type", "Rocket"}}));
    // The capitals in "ROCKET 3" check that level names are matched without regard to case while
    // the store is loaded.
    Levels(bytes, {"Rocket 1", "Rocket 2", "ROCKET 3"});
    bytes.Record(TypeId::XItemSkill, "Bullet", Make<XItemSkill>({{"Skill.Type", "Bullet"}}));
    Levels(bytes, {"Bullet 1"});
    bytes.Int32(1).Record(TypeId::XItemPowerup, "Damage", Make<XItemPowerup>({{"Powerup.Type", "Damage"}}));
    Levels(bytes, {"Damage 1"});
    bytes.Int32(1).Record(TypeId::XItemImpactEffect, "Blast", Make<XItemImpactEffect>({{"Impact.Range", "12"}}));
    return bytes.Get();
}

class InventoryLoad : public ::testing::Test {
protected:
    void SetUp() override { RegisterItemClasses(); }
    XInventory inventory;
};

}  // namespace

// The expected counts stand in section order, which is also the order of the kind numbers: 2
// pickups, 1 ammunition, 2 barrels, 1 hologram, 3 skill levels, 1 power-up level, 2 skills, 1
// power-up and 1 impact effect.
TEST_F(InventoryLoad, EverySectionFillsItsListInFileOrder)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    const int counts[XItem::KIND_COUNT] = {2, 1, 2, 1, 3, 1, 2, 1, 1};
    for (int kind = 0; kind < XItem::KIND_COUNT; ++kind) {
        ASSERT_EQ(inventory.GetList(kind).GetCount(), counts[kind]) << kind;
        for (const XItem* item : inventory.GetList(kind))
            EXPECT_EQ(item->GetKind(), kind);
    }
    EXPECT_STREQ(inventory.GetList(XItem::KIND_BARREL)[0]->GetName(), "Launcher");
    // Values that differ from one item to the next show that the records' contents were read, and
    // not just their names and types.
    EXPECT_FLOAT_EQ(inventory.FindAmmo("Rounds")->GetVelocity(), 200.0f);
    EXPECT_FLOAT_EQ(inventory.FindImpactEffect("Blast")->GetRange(), 12.0f);
    EXPECT_EQ(inventory.FindItem("Medkit")->GetMaxCount(), 3);
}

// GetLevel counts places from 0 while level numbers start at 1. "Rocket 3" is at place 2 and so
// has number 3, even though place 1 is null. Closing the gap would wrongly make it level 2, so
// callers of GetLevel must expect null inside the range.
TEST_F(InventoryLoad, AnUnknownLevelNameLeavesItsPlaceEmptyAndNumbersStayByPlace)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    const XItemSkill* rocket = inventory.FindSkill(SKILL_TYPE_ROCKET);
    ASSERT_NE(rocket, nullptr);
    ASSERT_EQ(rocket->GetLevelCount(), 3);
    XItemSkillLevel* first = inventory.FindSkillLevelByName("Rocket 1");
    XItemSkillLevel* third = inventory.FindSkillLevelByName("Rocket 3");
    EXPECT_EQ(rocket->GetLevel(0), first);
    EXPECT_EQ(rocket->GetLevel(1), nullptr);
    EXPECT_EQ(rocket->GetLevel(2), third);
    EXPECT_EQ(first->GetLevelNumber(), 1);
    EXPECT_EQ(third->GetLevelNumber(), 3);
    EXPECT_EQ(third->GetSkill(), rocket);
    EXPECT_EQ(inventory.FindPowerupLevelByName("Damage 1")->GetLevelNumber(), 1);
}

// Numbers start at 1, so 0 finds nothing. Number 2 falls on the unresolved name, 4 is past the
// end, and a type without a skill or power-up in the store has no levels; all of these give null.
TEST_F(InventoryLoad, LevelLookupsByTypeAndNumber)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    EXPECT_EQ(inventory.GetSkillLevel(SKILL_TYPE_ROCKET, 0), nullptr);
    EXPECT_EQ(inventory.GetSkillLevel(SKILL_TYPE_ROCKET, 1), inventory.FindSkillLevelByName("rocket 1"));
    EXPECT_EQ(inventory.GetSkillLevel(SKILL_TYPE_ROCKET, 2), nullptr);
    EXPECT_EQ(inventory.GetSkillLevel(SKILL_TYPE_ROCKET, 3), inventory.FindSkillLevelByName("Rocket 3"));
    EXPECT_EQ(inventory.GetSkillLevel(SKILL_TYPE_ROCKET, 4), nullptr);
    EXPECT_EQ(inventory.GetSkillLevel(SKILL_TYPE_SHOTGUN, 1), nullptr);
    EXPECT_EQ(inventory.GetPowerupLevel(POWERUP_TYPE_DAMAGE, 1), inventory.FindPowerupLevelByName("Damage 1"));
    EXPECT_EQ(inventory.GetPowerupLevel(POWERUP_TYPE_DAMAGE, 2), nullptr);
    EXPECT_EQ(inventory.GetPowerupLevel(POWERUP_TYPE_WINGS, 1), nullptr);
}

TEST_F(InventoryLoad, NamesIgnoreCaseAndKeysGiveTheFirstInFileOrder)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    EXPECT_EQ(inventory.FindItem("MEDKIT"), inventory.FindItem("medkit"));
    EXPECT_NE(inventory.FindItem("Medkit"), nullptr);
    EXPECT_EQ(inventory.FindBarrel(SKILL_TYPE_ROCKET), inventory.FindBarrelByName("launcher"));
    // The store has a Bullet skill but no barrel of that type, so having a skill doesn't mean that
    // a barrel will be found.
    EXPECT_EQ(inventory.FindBarrel(SKILL_TYPE_BULLET), nullptr);
    EXPECT_EQ(inventory.FindSkillByName("BULLET"), inventory.FindSkill(SKILL_TYPE_BULLET));
    EXPECT_EQ(inventory.FindPowerupByName("damage"), inventory.FindPowerup(POWERUP_TYPE_DAMAGE));
    EXPECT_NE(inventory.FindHardHologram("DECOY"), nullptr);
    // "Launcher" exists, but as a barrel. The search by kind looks in its own list, and a null
    // name is answered with null.
    EXPECT_EQ(inventory.FindAmmo("Launcher"), nullptr);
    EXPECT_EQ(inventory.FindAmmo(nullptr), nullptr);
    // The item search goes on into the skill and power-up levels.
    EXPECT_EQ(inventory.FindItem("rocket 3"), inventory.FindSkillLevelByName("Rocket 3"));
    EXPECT_EQ(inventory.FindItem("Damage 1"), inventory.FindPowerupLevelByName("Damage 1"));
    // The base class's search doesn't reach the level lists; the derived FindItem adds them. A
    // call through the base version therefore misses names that the derived one finds.
    EXPECT_EQ(inventory.XInventoryBase::FindItem("Damage 1"), nullptr);
}

// The same pointer must come back after the refusal. An equal name alone would not show that,
// since a reload would create a new Medkit under that name.
TEST_F(InventoryLoad, OtherVersionsAreRefusedBeforeAnyListChanges)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    const XItem* medkit = inventory.FindItem("Medkit");
    for (int32_t version : {75, 77}) {
        EXPECT_FALSE(LoadBytes(inventory, StoreBytes(version))) << version;
        EXPECT_EQ(inventory.FindItem("Medkit"), medkit);
        EXPECT_EQ(inventory.GetList(XItem::KIND_SKILL).GetCount(), 2);
    }
}

// Each of these fails the whole load and leaves the lists of the last good load.
TEST_F(InventoryLoad, ABrokenFileChangesNothing)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    const XItem* medkit = inventory.FindItem("Medkit");
    const std::string good = StoreBytes();

    // A barrel in the ammunition section would be read as ammunition.
    InventoryBytes wrongKind;
    // The zero is the empty pickup section and the one is the ammunition count, so the barrel
    // record sits where ammunition is expected.
    wrongKind.Int32(XInventory::kVersion).Int32(0).Int32(1).Record(TypeId::XItemBarrel, "Launcher", Make<XItemBarrel>());
    // The remaining sections are filled in properly, so that the wrong type is the sole reason for
    // the load to fail.
    for (int kind = XItem::KIND_BARREL; kind < XItem::KIND_COUNT; ++kind)
        wrongKind.Int32(0);
    // A skill level is a pickup by class but not of the pickup kind.
    InventoryBytes levelAsPickup;
    levelAsPickup.Int32(XInventory::kVersion).Int32(1).Record(TypeId::XItemSkillLevel, "Rocket 1", Make<XItemSkillLevel>());
    for (int kind = XItem::KIND_AMMO; kind < XItem::KIND_COUNT; ++kind)
        levelAsPickup.Int32(0);
    // Counts larger than the bytes left could hold.
    InventoryBytes hugeSection;
    // Nothing follows the count, so it has to be checked against the remaining bytes before memory
    // is reserved for it.
    hugeSection.Int32(XInventory::kVersion).Int32(0x7FFFFFFF);
    InventoryBytes negativeSection;
    // Read as unsigned, -1 would be the largest count there is, so it has to be refused as well.
    negativeSection.Int32(XInventory::kVersion).Int32(-1);
    InventoryBytes hugeLevels;
    hugeLevels.Int32(XInventory::kVersion);
    for (int kind = 0; kind < XItem::KIND_SKILL; ++kind)
        hugeLevels.Int32(0);
    // The section count of 1 is good and the bad number is the skill's own level count. Multiplied
    // by four it would wrap to 0 in 32 bits, so a size check done in that width could let it
    // through.
    hugeLevels.Int32(1).Record(TypeId::XItemSkill, "Rocket", Make<XItemSkill>()).Int32(0x40000000);
    // An unknown type id, and a file cut in the middle of the last record.
    InventoryBytes unknownType;
    unknownType.Int32(XInventory::kVersion).Int32(1).Int32(TypeId::Count + 5).String("Nothing");

    // "truncated" loses the last three bytes, so everything before the final record reads well and
    // the failure comes at the very end. This is the case that shows best that lists are not
    // replaced while reading is still going on.
    const std::pair<const char*, std::string> cases[] = {
        {"wrong kind", wrongKind.Get()},
        {"level as pickup", levelAsPickup.Get()},
        {"huge section", hugeSection.Get()},
        {"negative section", negativeSection.Get()},
        {"huge level count", hugeLevels.Get()},
        {"unknown type", unknownType.Get()},
        {"truncated", good.substr(0, good.size() - 3)},
        {"sections missing", good.substr(0, 40)},
        {"empty", std::string()},
    };
    // A store with nothing but empty sections is valid. This shows that the cases above fail
    // because of their own fault and not because of the zeros around it. It goes into a second
    // inventory so that the first keeps its good lists.
    InventoryBytes empty;
    empty.Int32(XInventory::kVersion);
    for (int kind = 0; kind < XItem::KIND_COUNT; ++kind)
        empty.Int32(0);
    XInventory other;
    EXPECT_TRUE(LoadBytes(other, empty.Get()));
    for (const auto& [what, bytes] : cases) {
        EXPECT_FALSE(LoadBytes(inventory, bytes)) << what;
        EXPECT_EQ(inventory.FindItem("Medkit"), medkit) << what;
        EXPECT_EQ(inventory.GetList(XItem::KIND_SKILL_LEVEL).GetCount(), 3) << what;
        // The skill's links to its levels must survive too, not just the lists.
        EXPECT_EQ(inventory.FindSkill(SKILL_TYPE_ROCKET)->GetLevelCount(), 3) << what;
    }
}

// "Cannon 2" names itself, an empty string and "cannon 1", of which the last alone counts. It ends
// up at index 0, so the resolved list is packed and its indexes don't match the name slots.
TEST_F(InventoryLoad, PrerequisitesSkipTheLevelItselfAndEmptyOrUnknownNames)
{
    XItemSkillLevel first;
    XItemSkillLevel second;
    second.SetPrerequisiteName(0, "Cannon 2");
    second.SetPrerequisiteName(1, "");
    second.SetPrerequisiteName(2, "cannon 1");
    XItemSkillLevel third;
    third.SetPrerequisiteName(0, "Nowhere");
    InventoryBytes bytes;
    // Four empty sections come before the skill levels and four after. No skill lists these
    // levels, so prerequisites are resolved without one.
    bytes.Int32(XInventory::kVersion).Int32(0).Int32(0).Int32(0).Int32(0).Int32(3)
        .Record(TypeId::XItemSkillLevel, "Cannon 1", first)
        .Record(TypeId::XItemSkillLevel, "Cannon 2", second)
        .Record(TypeId::XItemSkillLevel, "Cannon 3", third)
        .Int32(0).Int32(0).Int32(0).Int32(0);
    ASSERT_TRUE(LoadBytes(inventory, bytes.Get()));
    const XItemSkillLevel* level2 = inventory.FindSkillLevelByName("Cannon 2");
    ASSERT_EQ(level2->GetPrerequisites().GetCount(), 1);
    EXPECT_EQ(level2->GetPrerequisites()[0], inventory.FindSkillLevelByName("Cannon 1"));
    EXPECT_EQ(inventory.FindSkillLevelByName("Cannon 3")->GetPrerequisites().GetCount(), 0);
    EXPECT_EQ(inventory.FindSkillLevelByName("Cannon 1")->GetPrerequisites().GetCount(), 0);
}

// Levels are locked when loaded. "Rocket 1" is unlocked by hand first to show that the reset also
// locks again what was opened, while "Bullet 1" is opened as the first level of a starting skill.
TEST_F(InventoryLoad, ResetSkillLocksOpensOnlyTheFirstLevelOfTheStartingSkills)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    for (const XItem* item : inventory.GetList(XItem::KIND_SKILL_LEVEL))
        EXPECT_TRUE(static_cast<const XItemSkillLevel*>(item)->IsLocked());
    inventory.FindSkillLevelByName("Rocket 1")->Unlock();
    inventory.ResetSkillLocks();
    EXPECT_FALSE(inventory.FindSkillLevelByName("Bullet 1")->IsLocked());
    EXPECT_TRUE(inventory.FindSkillLevelByName("Rocket 1")->IsLocked());
    EXPECT_TRUE(inventory.FindSkillLevelByName("Rocket 3")->IsLocked());
}

TEST_F(InventoryLoad, AMissingFileIsRefused)
{
    // No scene folder is set up: the default one holds no store.
    EXPECT_FALSE(inventory.Load());
}

// An inventory joins the global hash when constructed and leaves it when destroyed. The global
// must therefore be set before the inner block and restored after it, so that the inventory leaves
// the same hash it joined.
TEST(InventoryFrameState, TheHeldCountsJoinTheFrameHash)
{
    RegisterItemClasses();
    XFrameStateHash hash;
    XFrameStateHash* saved = g_pFrameStateHash;
    g_pFrameStateHash = &hash;
    {
        XInventory inventory;
        EXPECT_EQ(hash.GetCount(), 1);
        ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
        const uint64_t before = hash.Compute();
        // A second Compute without a change gives the same value, so the differences below come
        // from the counts and not from repeated calls.
        EXPECT_EQ(hash.Compute(), before);
        inventory.FindItem("Medkit")->SetCount(1);
        const uint64_t medkit = hash.Compute();
        EXPECT_NE(medkit, before);
        // Levels are held too.
        inventory.FindItem("Rocket 3")->SetCount(1);
        EXPECT_NE(hash.Compute(), medkit);
    }
    EXPECT_EQ(hash.GetCount(), 0);
    g_pFrameStateHash = saved;
}

// What a taken pickup gives its collector: the type and amount, and a level item's kind, level
// and duration as the store resolved them.
TEST_F(InventoryLoad, GamePickupsSayWhatTheyGive)
{
    ASSERT_TRUE(LoadBytes(inventory, StoreBytes()));
    XPickupGrant grant;
    ASSERT_TRUE(inventory.FindItem("Medkit")->GetPickupGrant(grant));
    EXPECT_EQ(grant.type, PICKUP_TYPE_HEALTH);
    // "Key" is a plain XItemPickup and not an XItemPickupGame, so it has nothing to give and
    // answers false.
    EXPECT_FALSE(inventory.FindItem("Key")->GetPickupGrant(grant));

    ASSERT_TRUE(inventory.FindSkillLevelByName("Rocket 3")->GetPickupGrant(grant));
    EXPECT_EQ(grant.kind, SKILL_TYPE_ROCKET);
    EXPECT_EQ(grant.level, 3);
    XItemPowerupLevel* damage = inventory.FindPowerupLevelByName("Damage 1");
    ASSERT_TRUE(damage->GetPickupGrant(grant));
    EXPECT_EQ(grant.kind, POWERUP_TYPE_DAMAGE);
    EXPECT_EQ(grant.level, 1);
    EXPECT_FLOAT_EQ(grant.duration, damage->GetDuration());

    XItemSkillLevel loose;  // a level without its skill names no kind
    // The grant still holds the power-up's kind from the call before, so -1 shows that the field
    // is overwritten and not just left alone.
    ASSERT_TRUE(loose.GetPickupGrant(grant));
    EXPECT_EQ(grant.kind, -1);
}
