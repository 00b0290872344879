// The local player's values from its skills and power-ups, the damage it takes, its pickups,
// its score and experience, kill tracking, the scab-plant combo and the aerial pickup chain.

#include "WeaponTestSupport.h"
#include "../items/ItemTestSupport.h"
#include "scene/SceneTestSupport.h"

#include "game/actors/XNonCombatant.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerUser.h"
#include "game/items/XInventory.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemPickup.h"
#include "objects/XPlacedObjectGroup.h"
#include "physics/XCollidable.h"
#include "scene/XDestructible.h"
#include "scene/XPlacedItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using itemtest::InventoryBytes;

// Builds an item of any default-constructible class, applies its trait texts and returns it by
// value, so a temporary can go straight into a Record call of the inventory bytes below.
template <class T>
T Make(TraitTexts traits)
{
    T item;
    SetTraits(item, traits);
    return item;
}

// Amounts are passed as text because traits are set from text. The method decides whether an
// amount of 50 is added as 50 points or as 50 percent of the value.
XItemSkillLevel Level(const char* method, const char* amount)
{
    return Make<XItemSkillLevel>({{"Upgrade.Method", method}, {"Upgrade.Amount", amount}});
}

// Uses the same two trait names as a skill level; only the class differs, and with it the type id
// under which the record must be written.
XItemPowerupLevel Powerup(const char* method, const char* amount)
{
    return Make<XItemPowerupLevel>({{"Upgrade.Method", method}, {"Upgrade.Amount", amount}});
}

// An inventory whose Health, Energy Well, Regeneration and Replenishment levels use 'method'
// with an amount of 50; one layer of bark skin more per level (50 a layer); a score multiplier
// that doubles.
std::string InventoryWith(const char* method)
{
    // The bytes are written in the order the inventory reads them, each count ahead of its
    // records. Adding a record without raising its count would make the loader take the rest of
    // the stream for something else.
    InventoryBytes bytes;
    bytes.Int32(XInventory::kVersion);
    // The name matters as well as the traits: the bark skin test looks this item up as "BarkSkin"
    // and changes its amount.
    bytes.Int32(1).Record(TypeId::XItemPickupGame, "BarkSkin",
                          Make<XItemPickupGame>({{"Pickup.Type", "Armor"}, {"Pickup.Amount", "50"}}));
    // These zeros hold their places in the sequence; leaving one out would shift everything after
    // it.
    bytes.Int32(0).Int32(0).Int32(0);
    // Bark skin keeps "Add Value" whatever 'method' is, since its amount is a number of layers and
    // not a share of a value.
    bytes.Int32(3)
        .Record(TypeId::XItemSkillLevel, "Health 1", Level(method, "50"))
        .Record(TypeId::XItemSkillLevel, "Energy Well 1", Level(method, "50"))
        .Record(TypeId::XItemSkillLevel, "Barkskin 1", Level("Add Value", "1"));
    // The score multiplier is likewise fixed: "Add Percentage" with 100 turns 50 points into 100
    // in both fixtures.
    bytes.Int32(3)
        .Record(TypeId::XItemPowerupLevel, "Regeneration 1", Powerup(method, "50"))
        .Record(TypeId::XItemPowerupLevel, "Replenishment 1", Powerup(method, "50"))
        .Record(TypeId::XItemPowerupLevel, "Score Multiplier 1", Powerup("Add Percentage", "100"));
    // Each skill record is followed by the number of its levels and then their names. The name is
    // put together here, "Health" + " 1", and has to match the level record written above letter
    // for letter.
    bytes.Int32(3);
    for (const char* skill : {"Health", "Energy Well", "Barkskin"}) {
        bytes.Record(TypeId::XItemSkill, skill, Make<XItemSkill>({{"Skill.Type", skill}}));
        bytes.Int32(1).String(std::string(skill) + " 1");
    }
    // Power-ups follow the same pattern as the skills: record, level count, level name.
    bytes.Int32(3);
    for (const char* powerup : {"Regeneration", "Replenishment", "Score Multiplier"}) {
        bytes.Record(TypeId::XItemPowerup, powerup, Make<XItemPowerup>({{"Powerup.Type", powerup}}));
        bytes.Int32(1).String(std::string(powerup) + " 1");
    }
    bytes.Int32(0);
    return bytes.Get();
}

// Answers item lookups from a map the test fills, in place of the game's definitions. A null name
// and an unknown name both give nullptr. The host keeps ownership of what it returns, so the
// pointer is good only while the entry stays in the map.
struct PickupHost : RecordingHost {
    std::map<std::string, std::unique_ptr<XItemPickupGame>> items;
    const XPickupItemInfo* FindPickupItem(const char* name) const override
    {
        const auto it = name ? items.find(name) : items.end();
        return it == items.end() ? nullptr : it->second.get();
    }
    XItemPickupGame& Add(const char* name, TraitTexts traits)
    {
        // Adding a name a second time replaces the definition and destroys the old one, so
        // references and pointers to the earlier item end there.
        auto& item = items[name];
        item = std::make_unique<XItemPickupGame>();
        SetTraits(*item, traits);
        return *item;
    }
};

// A local player whose wings a test opens and closes, and a monster to kill.
struct TestPlayer : XPlayerUser {
    TestPlayer() : XPlayerUser(true) {}
    void SetWingsOpen(bool open) { m_wingsOpen = open; }
};

// Answers yes to IsMonster so that the kill tests can pass it to OnKill without setting up a real
// enemy.
struct TestMonster : XHumanoid {
    bool IsMonster() const override { return true; }
};

// Gives each test its own scene, clocks, inventory and local player. The inventory is installed in
// the global g_pInventory for the length of the test, because the player's values come from the
// levels loaded there; 'method' chooses how those levels raise a value.
class PlayerHealthTest : public ::testing::Test {
protected:
    explicit PlayerHealthTest(const char* method = "Add Value") : m_savedInventory(g_pInventory)
    {
        // The inventory bytes name their objects by type id, so the classes are registered before
        // anything is loaded. The load is checked with EXPECT, since a fatal assertion returns
        // from its function and can't be used in a constructor.
        itemtest::RegisterItemClasses();
        EXPECT_TRUE(itemtest::LoadBytes(inventory, InventoryWith(method)));
        g_pInventory = &inventory;
        world.scene.SetHost(&pickups);
        SetTraits(player, {{"Actor.Health Points", "80"}, {"Actor.Health Regeneration", "2"},
                           {"Combatant.Energy Points", "60"}, {"Combatant.Energy Replenishment", "10"}});
        // The hardest setting, at which raw damage is taken in full. Tests that need another
        // difficulty make their own player.
        player.SetDifficulty(2);
        // Comes after the traits and the inventory, on which the maximum depends. At skill level 0
        // it is the trait value, so the player starts with 80 health.
        player.SetHealth(player.GetMaxHealth());
        // Timers started at time 0 count as not started.
        actors.clocks.m_fRealTime = 1.0f;
    }
    // The destructor body runs before the members are destroyed, so the global is put back while
    // this inventory still exists and never points at a dead one.
    ~PlayerHealthTest() override { g_pInventory = m_savedInventory; }

    // A placed item of the named definition, activated so that it shows its definition.
    XPlacedItem& Place(const char* name, XObjectMgr* parent = nullptr)
    {
        // The item goes either to the parent or into 'loose', which owns it until the fixture
        // ends. The definition's name is set before Activate, because activation is what looks it
        // up.
        auto* item = new XPlacedItem();
        item->SetTraitText("PlacedItem.Item", name);
        if (parent)
            parent->AddChild(item);
        else
            loose.emplace_back(item);
        item->Activate();
        return *item;
    }

    // Game and real time both move.
    void Advance(float seconds)
    {
        actors.Advance(seconds);
        actors.clocks.m_fRealTime += seconds;
    }

    PickupHost pickups;   // outlives the scene that asks it
    SceneFixture world;
    ActorFixture actors;
    NullActorHost& host = actors.host;
    XInventory inventory;
    TestPlayer player;
    // Declared after the scene and the player: members are destroyed in reverse order, so these
    // items go while both still exist.
    std::vector<std::unique_ptr<XPlacedItem>> loose;

private:
    XInventory* m_savedInventory;
};

// The same setup with health, energy, regeneration and replenishment raised by a percentage. Bark
// skin and the score multiplier are unaffected, as their levels don't use 'method'.
class PercentageHealthTest : public PlayerHealthTest {
protected:
    PercentageHealthTest() : PlayerHealthTest("Add Percentage") {}
};

struct Values {
    float health, energy, regeneration, replenishment;
};

// The checks don't stop at the first mismatch, so one run shows all four values; 'what' tells
// which call failed.
void ExpectValues(XPlayerUser& player, const Values& expected, const char* what)
{
    EXPECT_FLOAT_EQ(player.GetMaxHealth(), expected.health) << what;
    EXPECT_FLOAT_EQ(player.GetMaxEnergy(), expected.energy) << what;
    EXPECT_FLOAT_EQ(player.GetHealthRegeneration(), expected.regeneration) << what;
    EXPECT_FLOAT_EQ(player.GetEnergyReplenishment(), expected.replenishment) << what;
}

// Brings both skills and both power-ups to level 1. The power-ups last 100 seconds and the callers
// don't move the clock, so they are still active when the values are read.
void RaiseEverything(XPlayerUser& player)
{
    player.SetSkillLevel(SKILL_TYPE_HEALTH, 1);
    player.SetSkillLevel(SKILL_TYPE_ENERGY_WELL, 1);
    player.ApplyPowerUp(POWERUP_TYPE_REGENERATION, 1, 100.0f);
    player.ApplyPowerUp(POWERUP_TYPE_REPLENISHMENT, 1, 100.0f);
}

}  // namespace

// ---- the value rules -------------------------------------------------------------------------

TEST_F(PlayerHealthTest, LevelZeroLeavesTheTraitsAndAddValueAddsTheAmount)
{
    // Replenishment: 10 x (1 + 0 x 0.5) without Energy Well.
    ExpectValues(player, {80.0f, 60.0f, 2.0f, 10.0f}, "level 0");
    // Each raised value gains 50: health 80 + 50 = 130, energy 60 + 50 = 110, regeneration 2 + 50
    // = 52.
    RaiseEverything(player);
    // Energy Well 1 boosts replenishment to 10 x 1.5 before the power-up adds 50.
    ExpectValues(player, {130.0f, 110.0f, 52.0f, 65.0f}, "add value");
}

TEST_F(PercentageHealthTest, AddPercentageAddsThatShareOfTheValue)
{
    // Each value grows by half: 80 to 120, 60 to 90, 2 to 3. Replenishment grows twice, first
    // through Energy Well and then through its power-up: 10 x 1.5 x 1.5 = 22.5.
    RaiseEverything(player);
    ExpectValues(player, {120.0f, 90.0f, 3.0f, 22.5f}, "add percentage");
}

TEST_F(PlayerHealthTest, BarkSkinLayersAndArmourFollowTheSkillAndTheItem)
{
    EXPECT_EQ(player.GetBarkSkinLayers(), 0);
    EXPECT_FLOAT_EQ(player.GetMaxArmor(), 0.0f);
    player.SetSkillLevel(SKILL_TYPE_BARKSKIN, 1);
    // The level adds only 1, yet the count goes from none to two: a raised skill starts from one
    // layer. Two layers of 50 give the maximum armour of 100.
    EXPECT_EQ(player.GetBarkSkinLayers(), 2);
    EXPECT_FLOAT_EQ(player.GetMaxArmor(), 100.0f);
    player.RefillBarkSkin();
    EXPECT_FLOAT_EQ(player.GetArmor(), 100.0f);
    // The armour is already full, so the extra 30 is cut off at the maximum instead of giving 130.
    player.AddArmor(30.0f);
    EXPECT_FLOAT_EQ(player.GetArmor(), 100.0f);
    // This count is worked out from the armour still held and the item's amount: 100 / 50 = 2.
    // That is why an amount of zero needs its own answer below.
    EXPECT_EQ(player.CountBarkSkinLayers(), 2);
    // A "BarkSkin" of no value counts as no bark skin: no layer, no division by it.
    inventory.FindItem("BarkSkin")->SetTraitText("Pickup.Amount", "0");
    EXPECT_EQ(player.CountBarkSkinLayers(), 0);
    EXPECT_FLOAT_EQ(player.GetMaxArmor(), 0.0f);
}

// ---- damage --------------------------------------------------------------------------------

TEST_F(PlayerHealthTest, RawDamageByDifficultyRegenerationAndTheBlockingStates)
{
    // One hit of 30 raw damage per row. Easy lets 33 percent through (9.9), medium 67 percent
    // (20.1) and hard all of it; an active regeneration power-up leaves 1 percent (0.3). A loss of
    // 0 also means that TakeDamage returns false.
    struct Case {
        const char* what;
        int difficulty;
        bool regeneration;
        bool disabled;
        bool complete;
        float lost;
    } cases[] = {
        {"easy", 0, false, false, false, 9.9f},
        {"medium", 1, false, false, false, 20.1f},
        {"hard", 2, false, false, false, 30.0f},
        {"regeneration", 2, true, false, false, 0.3f},
        {"control disabled", 2, false, true, false, 0.0f},
        {"level decided", 2, false, false, true, 0.0f},
    };
    // The decided level is read from the global party, so a local one is put in its place and the
    // old pointer restored after the loop. The loop uses only non-fatal checks, so a failed row
    // can't skip the restore.
    XParty party;
    XParty* saved = g_pParty;
    g_pParty = &party;
    for (const Case& c : cases) {
        // A new player for each row keeps health, the damage count and the rumble of one hit out
        // of the next.
        TestPlayer p;
        SetTraits(p, {{"Actor.Health Points", "100"}});
        p.SetHealth(100.0f);
        p.SetDifficulty(c.difficulty);
        if (c.regeneration)
            p.ApplyPowerUp(POWERUP_TYPE_REGENERATION, 1, 100.0f);
        if (c.disabled)
            p.EnableControl(false);
        party.SetLevelOver(c.complete);
        // With no shot given, the last argument is the damage. The tests that pass a shot leave it
        // at 0 and let the shot's own damage count.
        EXPECT_EQ(p.TakeDamage(nullptr, nullptr, 30.0f), c.lost > 0.0f) << c.what;
        EXPECT_NEAR(100.0f - p.GetHealth(), c.lost, 1e-4f) << c.what;
        if (c.lost > 0.0f) {
            EXPECT_EQ(p.GetStats().timesDamaged, 1u) << c.what;
            // The rumble follows the health actually lost, not the raw damage: 30 lost gives 0.6,
            // while 9.9 on easy gives 0.198.
            EXPECT_NEAR(p.GetRumble().left, c.lost / 50.0f, 1e-5f) << c.what;
        }
    }
    g_pParty = saved;
}

TEST_F(PlayerHealthTest, TheOwnShotDoesNothing)
{
    TestShot shot;
    // The handle ties the shot to the player it then hits. Without that match its damage of 40
    // would count; with it the call returns false and health stays at 80.
    shot.shooter = player.GetHandle();
    shot.damage = 40.0f;
    EXPECT_FALSE(player.TakeDamage(&shot, nullptr, 0.0f));
    EXPECT_FLOAT_EQ(player.GetHealth(), 80.0f);
}

TEST_F(PlayerHealthTest, ALostBarkSkinLayerPostsItsHudEvent)
{
    player.SetSkillLevel(SKILL_TYPE_BARKSKIN, 1);
    player.RefillBarkSkin();
    TestShot shot;
    // Armour drops from 100 to 40, past the 50 at which the second layer ends, so one whole layer
    // is lost and the HUD is told.
    shot.damage = 60.0f;
    player.TakeDamage(&shot, nullptr, 0.0f);
    EXPECT_FLOAT_EQ(player.GetArmor(), 40.0f);
    EXPECT_TRUE(host.Posted(17, 75));
    EXPECT_TRUE(host.hudBarkSkin);
}

// ---- pickups -------------------------------------------------------------------------------

TEST_F(PlayerHealthTest, EachPickupTypeDoesItsOwnPart)
{
    // The experience of 0.0019 has a part below a thousandth on purpose: the player keeps
    // thousandths only, so 0.001 arrives.
    pickups.Add("Medkit", {{"Pickup.Type", "Health"}, {"Pickup.Amount", "25"}, {"Pickup.Experience Points", "0.0019"}});
    pickups.Add("Battery3", {{"Pickup.Type", "Hologram"}, {"Pickup.Amount", "3"}});
    pickups.Add("Battery9", {{"Pickup.Type", "Hologram"}, {"Pickup.Amount", "9"}});
    pickups.Add("Globe", {{"Pickup.Type", "Score"}, {"Pickup.Score Points", "100"}, {"Pickup.Score Category", "Score Globe"}});
    host.maxHologramLevel = 12;
    player.SetHasHologramEmitter(true);
    // Well below the maximum of 80, so the 25 points of the medkit count in full: 40 + 25 = 65.
    player.SetHealth(40.0f);

    EXPECT_TRUE(player.CollectPickup(Place("Medkit")));
    EXPECT_FLOAT_EQ(player.GetHealth(), 65.0f);
    EXPECT_FLOAT_EQ(player.GetExperience(), 0.001f);

    EXPECT_TRUE(player.CollectPickup(Place("Battery3")));
    EXPECT_TRUE(player.HasHologramBattery(3));
    EXPECT_EQ(player.GetGrantedHologram(), 3);
    // Beyond the seven battery bytes nothing is marked; other slots read false.
    EXPECT_TRUE(player.CollectPickup(Place("Battery9")));
    EXPECT_EQ(player.GetGrantedHologram(), 3);
    for (int slot : {-1, 7, 9, 1000})
        EXPECT_FALSE(player.HasHologramBattery(slot)) << slot;

    // With a total of one, this single globe is also the last, which brings the event for a
    // complete set.
    player.GetMutableStats().essenceTotal = 1;
    EXPECT_TRUE(player.CollectPickup(Place("Globe")));
    EXPECT_EQ(player.GetStats().essenceCollected, 1u);
    EXPECT_EQ(player.GetStats().scores[SCORE_CATEGORY_SCORE_GLOBE], 100);
    EXPECT_TRUE(host.Posted(17, 32));   // every globe taken
    EXPECT_TRUE(host.Posted(17, 100));  // the points, in campaign mode
}

// A battery picked up in this life is taken back whole: its flag, the hologram level it gave
// and the grant; a replay keeps it, and so does a later life for one found before.
TEST_F(PlayerHealthTest, ClearingThePickupHologramTakesBackTheBatteryAndItsLevel)
{
    pickups.Add("Battery3", {{"Pickup.Type", "Hologram"}, {"Pickup.Amount", "3"}});
    host.maxHologramLevel = 5;
    player.SetHasHologramEmitter(true);
    // In the first row the pickup raises the level from 1 to 2 and the clear lowers it to 1 again.
    // In the last row the level is already 0 by then: the battery still goes, but the level must
    // not fall to -1.
    struct Case {
        const char* what;
        bool replay;
        int levelBefore;   // the level just before the clear
        bool kept;
        int levelAfter;
    } const cases[] = {
        {"this life", false, 2, false, 1},
        {"a replay", true, 2, true, 2},
        {"no level left to lower", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player.SetHologramLevel(1);
        player.SetReplay(c.replay);
        ASSERT_TRUE(player.CollectPickup(Place("Battery3")));
        EXPECT_EQ(player.GetHologramLevel(), 2);
        player.SetHologramLevel(c.levelBefore);
        player.ClearPickupHologram();
        EXPECT_EQ(player.HasHologramBattery(3), c.kept);
        EXPECT_EQ(player.GetHologramLevel(), c.levelAfter);
        EXPECT_EQ(player.GetGrantedHologram(), c.kept ? 3 : 0);
        // A second clear finds nothing more to take back.
        player.ClearPickupHologram();
        EXPECT_EQ(player.GetHologramLevel(), c.levelAfter);
        // The fixture's player is shared by the rows, so the replay state, a battery that was kept
        // and its grant are all removed before the next one.
        player.SetReplay(false);
        player.SetHologramFlag(3, false);
        player.ResetForSpawn();
    }

    // Dying takes it back; a battery of an earlier life survives the death.
    player.SetHologramLevel(1);
    ASSERT_TRUE(player.CollectPickup(Place("Battery3")));
    player.SetState(STATE_DEATH, true);
    EXPECT_FALSE(player.HasHologramBattery(3));
    EXPECT_EQ(player.GetHologramLevel(), 1);

    player.ResetForSpawn();
    player.SetState(STATE_IDLE, true);
    ASSERT_TRUE(player.CollectPickup(Place("Battery3")));
    // The respawn forgets the grant but leaves the battery and its level. The death that follows
    // therefore finds nothing to take back, and the level stays at 2.
    player.ResetForSpawn();
    EXPECT_EQ(player.GetGrantedHologram(), 0);
    player.SetState(STATE_DEATH, true);
    EXPECT_TRUE(player.HasHologramBattery(3));
    EXPECT_EQ(player.GetHologramLevel(), 2);
}

TEST_F(PlayerHealthTest, ThreeGlobesOfAGroupTakenInOneFlightCompleteTheChain)
{
    pickups.Add("Globe", {{"Pickup.Type", "Score"}, {"Pickup.Score Points", "10"}});
    XPlacedObjectGroup group;
    XPlacedItem* globes[3] = {&Place("Globe", &group), &Place("Globe", &group), &Place("Globe", &group)};
    // Open wings are what counts as flight here; the next test takes globes of one group with
    // closed wings and gets no chain.
    player.SetWingsOpen(true);
    for (XPlacedItem* globe : globes) {
        EXPECT_TRUE(player.CollectPickup(*globe));
        globe->Expire();
    }
    EXPECT_EQ(player.GetChainsCompleted(), 1);
    EXPECT_EQ(host.AwardCount(9), 1);
    EXPECT_TRUE(host.Posted(17, 31));
    for (int cue : {30, 31, 32, 35})
        EXPECT_NE(std::find(host.interfaceCues.begin(), host.interfaceCues.end(), cue), host.interfaceCues.end()) << cue;
    // A landing ends the chain and the run of groups, and keeps the count.
    player.Land(false);
    EXPECT_EQ(player.GetChainTaken(), 0);
    EXPECT_EQ(player.GetChainsCompleted(), 1);
}

TEST_F(PlayerHealthTest, GlobesOnTheGroundStartNoChain)
{
    pickups.Add("Globe", {{"Pickup.Type", "Score"}});
    XPlacedObjectGroup group;
    // The fixture never opens the wings, so even a complete group gives neither a chain nor the
    // award.
    for (int i = 0; i < 3; ++i)
        player.CollectPickup(Place("Globe", &group));
    EXPECT_EQ(player.GetChainsCompleted(), 0);
    EXPECT_EQ(host.AwardCount(9), 0);
}

// ---- hits on targets -----------------------------------------------------------------------

// A player whose body a test gives its last contact.
struct GroundedPlayer : TestPlayer {
    XCollidable body{this};
    // The override is const, which makes the member const inside it, while callers want a pointer
    // they can change. The cast is valid because the players in these tests are not const objects.
    XCollidable* GetCollidable() const override { return const_cast<XCollidable*>(&body); }
    // Records a contact by hand, as a collision would leave it. The normal is set before the hit
    // is recorded, and the surface has to outlive the player's use of that contact.
    void Touch(XPlacedObjectMesh& surface, const Vec3& normal)
    {
        XRayHit hit(0.0f);
        hit.m_normal = normal;
        body.RecordContact(hit, &surface);
    }
};

TEST_F(PlayerHealthTest, AHitOnTheDestructibleUnderfootLiftsThePlayerClearOfIt)
{
    struct Case {
        const char* what;
        bool destructible;
        bool touched;
        Vec3 normal;
        bool lifted;
    };
    // The first row meets all three conditions: the mesh hit is the one last touched, it has a
    // destructible part, and the contact normal points up. Each later row breaks exactly one of
    // them, so a failure shows which check is gone.
    const Case cases[] = {
        {"standing on it", true, true, {0.0f, 0.0f, 1.0f}, true},
        {"against its side", true, true, {1.0f, 0.0f, 0.0f}, false},
        {"standing on something else", true, false, {0.0f, 0.0f, 1.0f}, false},
        {"standing on a mesh without destructible parts", false, true, {0.0f, 0.0f, 1.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GroundedPlayer grounded;
        grounded.SetPosition(Vec3(1.0f, 2.0f, 3.0f), false);
        XPlacedObjectMesh crate, floor;
        crate.SetPosition(Vec3(10.0f, 20.0f, 1.0f), false);
        if (c.destructible)
            crate.AddDestructible(new XDestructible);
        grounded.Touch(c.touched ? crate : floor, c.normal);
        // The target is the crate in every row; only the recorded contact switches between crate
        // and floor.
        grounded.OnHitTarget(&crate, nullptr);
        const Vec3 at = grounded.GetPosition();
        // The lift takes the crate's x and y and goes 5 above its z: 1 + 5 = 6. In the other rows
        // the player stays where it was put.
        const Vec3 expected = c.lifted ? Vec3(10.0f, 20.0f, 6.0f) : Vec3(1.0f, 2.0f, 3.0f);
        EXPECT_FLOAT_EQ(at.x, expected.x);
        EXPECT_FLOAT_EQ(at.y, expected.y);
        EXPECT_FLOAT_EQ(at.z, expected.z);
    }
}

TEST_F(PlayerHealthTest, TimedEffectSlotsAreMirroredOnTheHud)
{
    // The times differ so that the effects run out apart: at 0.5 s both are active, and at 1.5 s
    // only the one of 1 s has ended.
    player.ApplyPowerUp(POWERUP_TYPE_REGENERATION, 1, 1.0f);
    player.ApplyPowerUp(POWERUP_TYPE_DAMAGE, 1, 3.0f);
    Advance(0.5f);
    // The call reports the type of an effect that has run out, or -1 if there is none. Each expiry
    // is reported once, which is why the second call after the next step gives -1 again.
    EXPECT_EQ(player.AllocTimedEffectSlot(), -1);
    EXPECT_TRUE(host.removedHudPowerups.empty());
    // The one whose time ran out leaves the HUD, once; the other stays.
    Advance(1.0f);
    EXPECT_EQ(player.AllocTimedEffectSlot(), POWERUP_TYPE_REGENERATION);
    EXPECT_EQ(player.AllocTimedEffectSlot(), -1);
    EXPECT_EQ(host.removedHudPowerups, std::vector<int>{POWERUP_TYPE_REGENERATION});
    // The slots are switched on by hand, including those without an effect, to show that
    // ClearTimedEffects clears all six and not just the active ones.
    for (int slot = 0; slot < 6; ++slot)
        host.hudPowerupSlots[slot] = true;
    player.ClearTimedEffects();
    EXPECT_TRUE(std::none_of(std::begin(host.hudPowerupSlots), std::end(host.hudPowerupSlots), [](bool b) { return b; }));
}

// ---- score and experience --------------------------------------------------------------------

TEST_F(PlayerHealthTest, AddScoreCapsTheInterceptCategoriesAndCountsOnlyInTheCampaign)
{
    // The cap is checked against the score before the points are added: 10000 still takes 7 and
    // becomes 10007, while 10001 takes nothing. Category 5 has no such cap, and in the network
    // game neither the score nor the HUD changes.
    struct Case {
        const char* what;
        int gameMode;
        int category;
        int before;
        bool adds;
    } cases[] = {
        {"category 12 at 10000", 1, 12, 10000, true},
        {"category 12 at 10001", 1, 12, 10001, false},
        {"category 13 at 10001", 1, 13, 10001, false},
        {"category 5 at 10001", 1, 5, 10001, true},
        {"network game", 2, 5, 0, false},
    };
    for (const Case& c : cases) {
        TestPlayer p;
        host.gameMode = c.gameMode;
        // The host is shared by the rows, so events of an earlier row would hide a missing one
        // here.
        host.hudEvents.clear();
        p.GetMutableStats().scores[c.category] = c.before;
        p.AddScore(c.category, 7, true);
        EXPECT_EQ(p.GetStats().scores[c.category], c.before + (c.adds ? 7 : 0)) << c.what;
        EXPECT_EQ(!host.hudEvents.empty(), c.adds) << c.what;
    }
}

TEST_F(PlayerHealthTest, TheScoreMultiplierAppliesAndTotalsSaturate)
{
    player.ApplyPowerUp(POWERUP_TYPE_SCORE_MULTIPLIER, 1, 100.0f);
    player.AddScore(SCORE_CATEGORY_ENEMY, 50, false);
    EXPECT_EQ(player.GetStats().scores[SCORE_CATEGORY_ENEMY], 100);
    // Only 10 below the largest 32-bit value, while the doubled score adds 100. A plain addition
    // would overflow, so the total has to stop at the maximum.
    player.GetMutableStats().totalScore = INT32_MAX - 10;
    player.AddScore(SCORE_CATEGORY_ENEMY, 50, false);
    EXPECT_EQ(player.GetStats().totalScore, INT32_MAX);
}

TEST_F(PlayerHealthTest, ExperienceIsKeptInThousandthsCutTowardZero)
{
    // Worked in thousandths: 1.9 becomes 1, and -1.9 becomes -1 rather than -2. In the third row 1
    // + 1000.5 gives 1001. The last amount is 1e33 thousandths, beyond any 64-bit integer, so its
    // expected value is computed in double.
    struct Case {
        float start, amount, expected;
    } cases[] = {
        {0.0f, 0.0019f, 0.001f},
        {0.0f, -0.0019f, -0.001f},
        {0.001f, 1.0005f, 1.001f},
        {2.5f, 1e30f, float((2500.0 + std::trunc(1e30 * 1000.0)) / 1000.0)},
    };
    for (const Case& c : cases) {
        player.SetXP(c.start);
        player.AddXP(c.amount);
        EXPECT_FLOAT_EQ(player.GetExperience(), c.expected) << c.start << " + " << c.amount;
    }
    // While replaying a completed area during play, nothing changes.
    player.SetXP(1.0f);
    player.SetReplay(true);
    // The replay flag and a running game are set together, as the rule covers replaying during
    // play.
    host.gameState = 1;
    player.AddXP(5.0f);
    EXPECT_FLOAT_EQ(player.GetExperience(), 1.0f);
}

// ---- kills ---------------------------------------------------------------------------------

TEST_F(PlayerHealthTest, TheSecondKillOfOneVolleyPostsItsEventAndTheThirdNothing)
{
    auto ammo = MakeAmmo({{"Ammo.Velocity", "10"}});
    // All three kills are credited to this one shot, which makes them one volley. The clock
    // doesn't move either, so they also fall within the ten seconds of the quick kill.
    auto shot = LaunchShot(*ammo, Vec3{}, Vec3{0.0f, 10.0f, 0.0f});
    TestMonster monsters[3];
    for (TestMonster& monster : monsters)
        player.OnKill(&monster, shot.get());
    EXPECT_EQ(std::count(host.hudEvents.begin(), host.hudEvents.end(), std::pair{17, 29}), 1);
    EXPECT_EQ(host.AwardCount(4), 1);
    // Three humanoid kills in ten seconds: the quick-kill event and award.
    EXPECT_TRUE(host.Posted(17, 26));
    EXPECT_EQ(host.AwardCount(5), 1);
    EXPECT_EQ(std::count(host.hudEvents.begin(), host.hudEvents.end(), std::pair{17, 41}), 3);
}

// Award 32 goes by the kind of ammunition, whatever the definition is called.
TEST_F(PlayerHealthTest, TwoNonCombatantsFelledByOneMultiHitShotEarnItsAward)
{
    // The second row carries the multi-hit type's text as its name but has another type. A check
    // on the name would give it the award and deny it to the first row.
    struct Case {
        const char* type;
        const char* name;
        int awards;
    } const cases[] = {
        {"Instant Multi-Hit Bullet", "Harbour Rail", 1},
        {"Instant Hit Bullet", "Instant Multi-Hit Bullet", 0},
        {"Bullet", "Rail", 0},
    };
    for (const Case& c : cases) {
        auto ammo = MakeAmmo({{"Ammo.Type", c.type}});
        ammo->SetName(c.name);
        auto shot = LaunchShot(*ammo, Vec3{}, Vec3{0.0f, 10.0f, 0.0f});
        // Awards add up on the shared host, so each row compares with the count before its own
        // kills.
        const int before = host.AwardCount(32);
        XNonCombatant felled[2];
        for (XNonCombatant& victim : felled)
            player.OnKill(&victim, shot.get());
        EXPECT_EQ(host.AwardCount(32) - before, c.awards) << c.type << " named " << c.name;
        Advance(10.0f);   // the next shot is another volley
    }
}

TEST_F(PlayerHealthTest, AirborneKillsCountInARow)
{
    player.SetWingsOpen(true);
    TestMonster monsters[5];
    for (TestMonster& monster : monsters)
        player.OnKill(&monster, nullptr);
    // Award 2 moves with every airborne kill, award 33 once for the whole run of five. The kills
    // carry no shot, so the count must not depend on one.
    EXPECT_EQ(host.AwardCount(2), 5);
    EXPECT_EQ(host.AwardCount(33), 1);
}

// ---- tracking groups and the combo ---------------------------------------------------------

TEST_F(PlayerHealthTest, TheComboPlaysItsCuesAndPostsItsLevelsByCount)
{
    // Well above the 50 hits made below, so the group is never completed during the combo.
    player.GetMutableStats().trackedTotal[TRACKING_GROUP_SCAB_PLANT] = 200;
    // At 1, 5 and 9 hits the cue is 12 plus the count, so 5 hits play 17. From 10 it is 92 and
    // from 25 it is 91. The level events come at 5, 10 and 25 themselves, not at the counts after
    // them.
    struct Step {
        int count;
        int cue;
        int level;   // 0: none
    } steps[] = {{1, 13, 0}, {5, 17, 1}, {9, 21, 0}, {10, 92, 2}, {24, 92, 0}, {25, 91, 3}, {26, 91, 0}, {50, 91, 0}};
    int n = 0;
    for (const Step& step : steps) {
        // The count runs on from step to step in a single combo. Cues and events are cleared
        // before each hit, so the checks see just what the hit that reached the step's count
        // caused.
        while (n < step.count) {
            host.interfaceCues.clear();
            host.hudEvents.clear();
            player.OnTrackDestructible(TRACKING_GROUP_SCAB_PLANT, nullptr);
            ++n;
        }
        ASSERT_FALSE(host.interfaceCues.empty()) << n;
        EXPECT_EQ(host.interfaceCues.front(), step.cue) << n;
        EXPECT_EQ(host.Posted(18, step.level), step.level != 0) << n;
    }
    EXPECT_EQ(host.AwardCount(18), 1);
    EXPECT_EQ(host.AwardCount(19), 1);
    EXPECT_EQ(player.GetStats().longestCombo, 50u);
    EXPECT_EQ(player.GetStats().trackedCount[TRACKING_GROUP_SCAB_PLANT], 50u);
}

// Award 37 wants ten combos of 25 in one life: a respawn starts the count again.
TEST_F(PlayerHealthTest, TenCombosOfTwentyFiveCountWithinOneLife)
{
    player.GetMutableStats().trackedTotal[TRACKING_GROUP_SCAB_PLANT] = 1000;
    // Ending the combo after every 25 hits makes each batch a combo of its own; otherwise the hits
    // would run on as one long combo.
    const auto combosOf25 = [&](int combos) {
        for (int combo = 0; combo < combos; ++combo) {
            for (int n = 0; n < 25; ++n)
                player.OnTrackDestructible(TRACKING_GROUP_SCAB_PLANT, nullptr);
            player.EndCombo();
        }
    };
    combosOf25(9);
    player.ResetForSpawn();
    combosOf25(1);
    EXPECT_EQ(host.AwardCount(37), 0) << "nine before the respawn and one after";
    combosOf25(9);
    EXPECT_EQ(host.AwardCount(37), 1) << "ten in the new life";
}

TEST_F(PlayerHealthTest, TheComboWarnsAndEndsAtItsLimit)
{
    EXPECT_FLOAT_EQ(player.GetComboFraction(), 0.0f);   // no combo yet
    player.OnTrackDestructible(TRACKING_GROUP_SCAB_PLANT, nullptr);
    host.interfaceCues.clear();
    Advance(4.3f);   // 0.8 s before the 5 s limit
    EXPECT_NEAR(player.GetComboFraction(), 4.3f / 5.0f, 1e-4f);
    // At 4.3 s there are 0.7 s left, inside the warning time, so cue 26 plays. The update at 4.4 s
    // must not play it again.
    player.UpdateCombo();
    Advance(0.1f);
    player.UpdateCombo();
    EXPECT_EQ(host.interfaceCues, std::vector<int>{26});
    // The time is now 5.4 s, past the limit, so the next update ends the combo: the count returns
    // to 0, cue 23 plays and the HUD display goes.
    Advance(1.0f);
    player.UpdateCombo();
    EXPECT_EQ(player.GetComboCount(), 0);
    EXPECT_EQ(host.interfaceCues.back(), 23);
    EXPECT_FALSE(host.hudCombo);
    EXPECT_FLOAT_EQ(player.GetComboFraction(), 0.0f);   // the ended combo's timer is stopped
}

TEST_F(PlayerHealthTest, TrackingGroupsAdvanceTheirAwards)
{
    player.OnTrackDestructible(TRACKING_GROUP_DAZEVAD_BOMBER, nullptr);
    EXPECT_EQ(host.AwardCount(13), 1);
    EXPECT_EQ(host.AwardCount(15), 1);
    // A total of one makes the next secret complete the group, which posts the event and advances
    // its award.
    player.GetMutableStats().trackedTotal[TRACKING_GROUP_SECRETS] = 1;
    player.OnTrackDestructible(TRACKING_GROUP_SECRETS, nullptr);
    EXPECT_TRUE(host.Posted(17, 33));
    EXPECT_EQ(host.AwardCount(23), 1);
    // Out of range: nothing counts.
    player.OnTrackDestructible(22, nullptr);
    player.OnTrackDestructible(-1, nullptr);
    EXPECT_EQ(player.GetStats().trackedCount[TRACKING_GROUP_DAZEVAD_BOMBER], 1u);
}

// A mine whose answer the test sets.
struct TrackedMine : XCombatant {
    bool defused = false;
    bool IsDefused() const override { return defused; }
};

TEST_F(PlayerHealthTest, ALandmineAdvancesTheDefuserAwardOnlyWhenDefused)
{
    TrackedMine mine;
    XPlacedObjectMesh crate;
    // No object, an object that is no combatant, and a mine not yet defused: none of these
    // advances the award, yet each raises the tracked count, which therefore ends at 4.
    player.OnTrackDestructible(TRACKING_GROUP_LANDMINE, nullptr);
    player.OnTrackDestructible(TRACKING_GROUP_LANDMINE, &crate);
    player.OnTrackDestructible(TRACKING_GROUP_LANDMINE, &mine);
    EXPECT_EQ(host.AwardCount(16), 0);
    mine.defused = true;
    player.OnTrackDestructible(TRACKING_GROUP_LANDMINE, &mine);
    EXPECT_EQ(host.AwardCount(16), 1);
    EXPECT_EQ(player.GetStats().trackedCount[TRACKING_GROUP_LANDMINE], 4u);
}

TEST_F(PlayerHealthTest, TheTrackingMessageReachesThePlayer)
{
    // The group number travels in the event's pointer argument. It is an integer cast to a pointer
    // and not an address, so the handler has to cast it back and never follow it.
    XSceneEvent event(MESSAGE_TRACK_DESTRUCTIBLE, nullptr, reinterpret_cast<void*>(intptr_t(TRACKING_GROUP_TURRET)));
    player.HandleEvent(event);
    EXPECT_EQ(player.GetStats().trackedCount[TRACKING_GROUP_TURRET], 1u);
    EXPECT_EQ(host.AwardCount(15), 1);
}

TEST_F(PlayerHealthTest, ATimePickupInAnAttackModeAreaAddsBonusTimeAndRearmsTheWarnings)
{
    pickups.Add("Stopwatch", {{"Pickup.Type", "Time"}, {"Pickup.Amount", "30"}});
    host.playMode = 2;
    EXPECT_TRUE(player.CollectPickup(Place("Stopwatch")));
    EXPECT_FLOAT_EQ(host.timeBonus, 30.0f);
    EXPECT_FLOAT_EQ(host.hudTimeBonus, 30.0f);   // single player
    // The second pickup is made in a network game: the warning cue is stopped again, hence two
    // entries of 51, but the HUD's bonus stays at 30.
    host.gameMode = 2;
    EXPECT_TRUE(player.CollectPickup(Place("Stopwatch")));
    EXPECT_FLOAT_EQ(host.hudTimeBonus, 30.0f);   // the HUD's display grows in the campaign's modes only
    EXPECT_EQ(host.stoppedInterfaceCues, (std::vector<int>{51, 51}));
    EXPECT_TRUE(host.Posted(17, 38));
}

TEST_F(PlayerHealthTest, HologramLevelsAtTheManagersMaximumAdvanceTheModderAward)
{
    // With the maximum at 2, the first level falls short and the second reaches it, so the award
    // moves only then.
    host.maxHologramLevel = 2;
    player.SetHasHologramEmitter(true);
    player.AddHologramLevel(1);
    EXPECT_EQ(host.AwardCount(14), 0);
    player.AddHologramLevel(1);
    EXPECT_EQ(host.AwardCount(14), 1);
    EXPECT_EQ(player.GetHologramLevel(), 2);
}
