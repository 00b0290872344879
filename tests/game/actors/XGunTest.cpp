/*
 * The tests run the gun's static helpers, the simple gun with one muzzle and the complex gun with
 * barrels, mostly as tables of cases against a clock moved by hand. A gun needs an owner first,
 * which gives it its muzzle or its barrels, and then ammunition; firing puts shots into the
 * fixture's manager and starts the hand's timer, which later CanFire calls are measured against.
 * The complex gun draws on three sources: the inventory behind g_pInventory, the meshes attached
 * to the player, and the player's skill levels. Hand 1 is the primary and hand 0 the secondary,
 * but the index of a selected barrel is read the other way round.
 */
#include "WeaponTestSupport.h"
#include "../items/ItemTestSupport.h"

#include "game/actors/XCombatant.h"
#include "game/items/XItemBarrel.h"
#include "scene/XPlacedObjectMesh.h"
#include "scene/XPosition.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

using itemtest::InventoryBytes;

class GunTest : public ::testing::Test, protected WeaponFixture {};

TEST_F(GunTest, JitterStaysWithinItsBoundsAndLeavesAnAccurateAimAlone)
{
    const Vec3 origin(1, 2, 3);
    Vec3 aim(1, 102, 3);
    // An accuracy of 1 or more leaves the aim exactly as it was, hence the comparison without a
    // tolerance.
    XGun::ApplyAimJitter(1.0f, origin, aim);
    EXPECT_EQ(aim, Vec3(1, 102, 3));
    XGun::ApplyAimJitter(1.5f, origin, aim);
    EXPECT_EQ(aim, Vec3(1, 102, 3));
    float largest = 0.0f;
    // At accuracy 0 an axis may stray by 0.03 of the distance: 100 units to the aim allow 3. With
    // 1500 samples it is very unlikely that none passes 2.5 unless the spread is too narrow.
    for (int i = 0; i < 500; ++i) {
        Vec3 jittered(1, 102, 3);
        XGun::ApplyAimJitter(0.0f, origin, jittered);
        const Vec3 offset = jittered - Vec3(1, 102, 3);
        for (float axis : {offset.x, offset.y, offset.z}) {
            EXPECT_LE(std::fabs(axis), 0.03f * 100.0f + 1e-4f);
            largest = std::fmax(largest, std::fabs(axis));
        }
    }
    EXPECT_GT(largest, 2.5f) << "the bound is reached, not just respected";
}

TEST_F(GunTest, RadialVolleysFlyTheirFirstShotStraightAndSpreadTheRest)
{
    auto radial = MakeAmmo({{"Trajectory.Type", "Radial"}, {"Ammo.Projectile Count", "3"}});
    for (int round = 0; round < 50; ++round) {
        const float turn = XGun::kTwoPi;
        // The bounds are fractions of a full turn. The first shot is forced to fly straight, and
        // -1 leaves the others the ammunition's own type. Those two share the circle: one starts
        // near 0, the other half a turn on, give or take a tenth.
        struct Expect {
            int trajectory;
            float low, high;
        } const expected[] = {{XGuidanceSystem::LINEAR, 0.0f, 0.1f}, {-1, 0.0f, 0.1f}, {-1, 0.4f, 0.6f}};
        for (uint32_t i = 0; i < 3; ++i) {
            int trajectory;
            float angle;
            XGun::SpreadOf(*radial, i, trajectory, angle);
            EXPECT_EQ(trajectory, expected[i].trajectory) << i;
            EXPECT_GE(angle, expected[i].low * turn - 1e-5f) << i;
            EXPECT_LE(angle, expected[i].high * turn + 1e-5f) << i;
        }
    }
    auto swarm = MakeAmmo({{"Trajectory.Type", "Heat Seeking"}});
    // The generator's state is global, so comparing it before and after shows whether a number was
    // drawn.
    const uint32_t state = FastRandom::s_state;
    int trajectory;
    float angle;
    XGun::SpreadOf(*swarm, 0, trajectory, angle);
    EXPECT_EQ(trajectory, -1);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(FastRandom::s_state, state) << "no draw for a single shot";
}

TEST_F(GunTest, TracersFollowTheFrequencyAndTheResetPeriod)
{
    XGunSimple gun;
    struct Case {
        const char* frequency;
        const char* pattern;   // after a long pause
    } const cases[] = {{"0", "TTTTTTT"}, {"2", "TPPTPPT"}};
    for (const Case& c : cases) {
        auto bullet = MakeAmmo({{"Ammo.Type", "Instant Hit Bullet"}, {"Tracer.Frequency", c.frequency}});
        gun.SetAmmunition(bullet.get());
        // Starting the timer and waiting 2 seconds makes the first query see a long pause, which
        // restarts the pattern. Without it, the second case would go on from the count the first
        // one left.
        gun.FireTimer(1).Start();
        Advance(2.0f);
        std::string pattern;
        for (int i = 0; i < 7; ++i) {
            // The query comes before the timer restarts, as it depends on the time since the
            // previous shot: 2 seconds for the first and 0.1 for the others. A frequency of 2 puts
            // two plain shots between tracers.
            pattern += gun.ShouldShowTracer(1) ? 'T' : 'P';
            gun.FireTimer(1).Start();
            Advance(0.1f);
        }
        EXPECT_EQ(pattern, c.pattern) << c.frequency;
    }
    auto plasma = MakeAmmo({{"Ammo.Type", "Plasma"}});
    // Plasma shows no tracer, and the count left over from the bullets is back at 0.
    gun.SetAmmunition(plasma.get());
    EXPECT_FALSE(gun.ShouldShowTracer(1));
    EXPECT_EQ(gun.GetTracerCounter(), 0u);
}

TEST_F(GunTest, CanFireFollowsEnergyTheIntervalAndTheUpgrade)
{
    auto ammo = MakeAmmo({{"Ammo.Energy Cost", "10"}, {"Ammo.Fire Rate", "1"}});
    auto automatic = MakeAmmo({{"Ammo.Fire Rate", "1"}, {"Ammo.Fire Rate.Automatic", "0.2"}});
    struct Case {
        XItemAmmo* ammo;
        float energy;
        float elapsed;   // < 0: the fire timer never ran
        bool upgrade;
        int method;
        float value;
        // Both limits are inclusive: energy 10 pays a cost of 10, and an elapsed 1.0 meets an
        // interval of 1. Upgrades change the interval: 1 - 0.6 = 0.4 is met by 0.5, and minus 50
        // percent gives 0.5, which 0.4 misses. With an automatic rate the upgrade's value does not
        // count: the interval becomes 0.2, so 0.3 is enough although the upgrade adds 5.
        bool can;
    } const cases[] = {
        {nullptr, 100, -1, false, 0, 0, false},
        {ammo.get(), 5, -1, false, 0, 0, false},
        {ammo.get(), 10, -1, false, 0, 0, true},
        {ammo.get(), 100, 0.5f, false, 0, 0, false},
        {ammo.get(), 100, 1.0f, false, 0, 0, true},
        {ammo.get(), 100, 0.5f, true, XUpgradeValue::kAddValue, -0.6f, true},
        {ammo.get(), 100, 0.4f, true, XUpgradeValue::kAddPercentage, -50.0f, false},
        {ammo.get(), 100, 0.5f, true, XUpgradeValue::kAddPercentage, -50.0f, true},
        {automatic.get(), 100, 0.3f, true, XUpgradeValue::kAddValue, 5.0f, true},
        {automatic.get(), 100, 0.3f, false, 0, 0, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A new owner and gun for each case, so no timer or energy carries over.
        XCombatant owner;
        owner.SetEnergy(c.energy);
        XGunSimple gun;
        gun.SetOwner(&owner, true);
        gun.SetAmmunition(c.ammo);
        // Without a start the timer has never run, and the interval does not hold back the first
        // shot.
        if (c.elapsed >= 0.0f) {
            gun.FireTimer(1).Start();
            Advance(c.elapsed);
        }
        const XUpgradeValue upgrade{c.method, c.value};
        EXPECT_EQ(gun.CanFire(1, c.upgrade ? &upgrade : nullptr), c.can) << "case " << index;
        ++index;
    }
}

TEST_F(GunTest, TheSimpleGunFiresItsCountFromTheOwnersTip)
{
    XCombatant owner;
    auto* tip = new XPosition();
    tip->SetName("weapon_tip");
    tip->AttachTo(&owner, nullptr);
    auto scatter = MakeAmmo({{"Ammo.Projectile Count", "4"}, {"Ammo.Velocity", "10"}});
    XGunSimple gun;
    // Fire reports how many shots it launched, so 0 stands for a refusal. The refusals are tried
    // in the order the gun is set up: no muzzle, then no ammunition.
    EXPECT_EQ(gun.Fire(0, 10, 0, 1), 0) << "no muzzle yet";
    gun.SetOwner(&owner, true);
    // The muzzle is found through the name "weapon_tip" among the owner's attached objects, so the
    // tip has to be attached before SetOwner.
    EXPECT_EQ(gun.GetMuzzleObject(), tip);
    EXPECT_EQ(gun.Fire(0, 10, 0, 1), 0) << "no ammunition";
    gun.SetAmmunition(scatter.get());
    EXPECT_EQ(gun.Fire(0, 10, 0, 1), 4);
    EXPECT_EQ(mgr->GetCount(), 4);
    EXPECT_EQ(mgr->GetShot(0)->ResolveShooter(), &owner);
    EXPECT_TRUE(gun.FireTimer(1).IsRunning());
    mgr->Clear();

    // a count from data that would exhaust memory is cut
    ASSERT_TRUE(scatter->SetTraitText("Ammo.Projectile Count", "4294967295"));
    // Puts the timer back to its state before the first fire, so the two fires start alike.
    gun.FireTimer(1).Reset();
    EXPECT_EQ(gun.Fire(0, 10, 0, 1), int(XGun::kMaxProjectileCount));
    // The shots refer to the owner, a local of this test, while the manager belongs to the fixture
    // and outlives it. They are cleared before the owner goes.
    mgr->Clear();
    delete tip;
}

// A player with its gun mesh carrying the barrels of a small inventory.
class ComplexGunTest : public GunTest {
protected:
    // Builds the world in the order the gun will read it: the inventory is loaded and made global,
    // then the player gets its gun mesh and barrels, then its skills. The gun itself waits for
    // Equip.
    ComplexGunTest() : m_savedInventory(g_pInventory)
    {
        itemtest::RegisterItemClasses();
        InventoryBytes bytes;
        bytes.Int32(XInventory::kVersion).Int32(0);
        // The count stands before its records and has to match them: five Rifle levels, one Pistol
        // and one Shell.
        bytes.Int32(7);
        for (int level = 1; level <= 5; ++level)
            bytes.Record(TypeId::XItemAmmo, "Rifle " + std::to_string(level),
                         Ammo({{"Ammo.Velocity", "10"}, {"Ammo.Energy Cost", "5"}, {"Ammo.Projectile Count", "3"}}));
        bytes.Record(TypeId::XItemAmmo, "Pistol 1", Ammo({{"Ammo.Velocity", "10"}}));
        bytes.Record(TypeId::XItemAmmo, "Shell 1", Ammo({{"Ammo.Velocity", "10"}, {"Ammo.Automatic Fire Mode", "true"}}));
        // Ghost is the item for which no mesh is attached below. Launcher is the one secondary
        // barrel, and its tip count of 4000000000 does not fit a signed 32-bit integer.
        bytes.Int32(5)
            .Record(TypeId::XItemBarrel, "Rifle", Barrel("Bullet", true, "2", "Rifle"))
            .Record(TypeId::XItemBarrel, "Scatter", Barrel("Shotgun", true, "1", "Scatter"))
            .Record(TypeId::XItemBarrel, "Pistol", Barrel("Sniper Rail", true, "1", "Pistol"))
            .Record(TypeId::XItemBarrel, "Ghost", Barrel("Rocket", true, "1", "Ghost"))
            .Record(TypeId::XItemBarrel, "Launcher", Barrel("Poison", false, "4000000000", "Shell"));
        bytes.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
        EXPECT_TRUE(itemtest::LoadBytes(inventory, bytes.Get()));
        g_pInventory = &inventory;

        player = new GunTestPlayer();
        gunMesh = Attach<XPlacedObjectMesh>(player, player->GetGunAttachName());
        Attach<XPosition>(gunMesh, "Base");
        // Every mesh gets two tips, whatever its item asks for: Scatter asks for one and Launcher
        // for far more than two.
        for (const char* name : {"Rifle", "Scatter", "Pistol", "Launcher"}) {
            XPlacedObjectMesh* barrel = Attach<XPlacedObjectMesh>(gunMesh, name);
            Attach<XPosition>(barrel, "weapon_tip0");
            Attach<XPosition>(barrel, "weapon_tip1");
            Attach<XPlacedObjectMesh>(barrel, "Charger");
        }
        // A barrel is owned through its skill's level. These three make Rifle, Pistol and Launcher
        // owned and leave Scatter locked.
        player->ApplySkillLevel(SKILL_TYPE_BULLET, 1);
        player->ApplySkillLevel(SKILL_TYPE_SNIPER_RAIL, 1);
        player->ApplySkillLevel(SKILL_TYPE_POISON, 1);
    }
    // The gun goes first, since its barrels point at the attached objects. Those are deleted in
    // reverse order of creation, children before the parents they hang from, and the player last.
    ~ComplexGunTest() override
    {
        gun.reset();
        for (auto it = objects.rbegin(); it != objects.rend(); ++it)
            delete *it;
        delete player;
        g_pInventory = m_savedInventory;
    }

    static XItemAmmo Ammo(TraitTexts traits)
    {
        XItemAmmo ammo;
        SetTraits(ammo, traits);
        return ammo;
    }
    static XItemBarrel Barrel(const char* skill, bool primary, const char* tips, const std::string& ammoBase)
    {
        XItemBarrel barrel;
        SetTraits(barrel, {{"Barrel.Skill Type", skill}, {"Barrel.Primary", primary ? "true" : "false"}, {"Barrel.Num Weapon Tips", tips}});
        // Ammunition names count from 1 and the slots from 0, so slot 0 of Rifle holds "Rifle 1".
        // Slots may name items the inventory does not have, such as "Pistol 2".
        for (int level = 0; level < XItemBarrel::kAmmoLevelCount; ++level)
            barrel.SetAmmoName(level, (ammoBase + " " + std::to_string(level + 1)).c_str());
        return barrel;
    }
    // Objects are recorded in the order they are made, which the teardown relies on. A parent
    // therefore has to be attached before its children.
    template <class T>
    T* Attach(XPlacedObject* parent, const char* name)
    {
        auto* object = new T();
        object->SetName(name);
        object->AttachTo(parent, nullptr);
        objects.push_back(object);
        return object;
    }
    // SetOwner makes the gun collect its barrels, so it has to follow the loading of the inventory
    // and the attaching of the meshes.
    void Equip()
    {
        gun = std::make_unique<XGunComplex>();
        gun->SetOwner(player, true);
    }

    XInventory inventory;
    GunTestPlayer* player;
    XPlacedObjectMesh* gunMesh;
    std::vector<XPlacedObject*> objects;
    std::unique_ptr<XGunComplex> gun;

private:
    XInventory* m_savedInventory;
};

TEST_F(ComplexGunTest, BarrelListsComeFromTheInventoryAndTheGunMesh)
{
    Equip();
    const auto& primary = gun->GetBarrels(1);
    const auto& secondary = gun->GetBarrels(0);
    ASSERT_EQ(primary.GetCount(), 3) << "the item without a mesh gets no barrel";
    ASSERT_EQ(secondary.GetCount(), 1);
    // The list keeps the inventory's order: Rifle, Scatter, Pistol. The indices 0 to 2 in the
    // other tests rest on it.
    EXPECT_STREQ(primary[0]->GetDefinition()->GetName(), "Rifle");
    EXPECT_STREQ(primary[2]->GetDefinition()->GetName(), "Pistol");
    EXPECT_EQ(primary[0]->GetMuzzleCount(), 2);
    EXPECT_EQ(primary[1]->GetMuzzleCount(), 1);
    // a huge tip count from data is cut, and only markers that exist are kept
    EXPECT_EQ(secondary[0]->GetMuzzleCount(), 2);
    EXPECT_NE(primary[0]->GetCharger(), nullptr);
    EXPECT_TRUE(primary[0]->IsOwned());
    EXPECT_FALSE(primary[1]->IsOwned());
    EXPECT_EQ(gun->GetOwnedCount(1), 2);
    EXPECT_EQ(gun->GetOwnedCount(0), 1);
    EXPECT_EQ(gun->CountOwnedBarrels(1), 2);
    EXPECT_NE(gun->GetBaseMarker(), nullptr);
    EXPECT_EQ(gun->GetAmmunition(1), inventory.FindAmmo("Rifle 1"));
    EXPECT_EQ(gun->GetAmmunition(0), inventory.FindAmmo("Shell 1"));
}

TEST_F(ComplexGunTest, AmmunitionFollowsTheSkillLevel)
{
    Equip();
    struct Case {
        int level;
        const char* ammo;   // null: none; "keep": the previous
    } const cases[] = {{1, "Rifle 1"}, {0, "keep"}, {3, "Rifle 3"}, {5, "Rifle 5"}, {6, nullptr}};
    // The cases share one gun and their order matters: level 0 keeps "Rifle 1" from the case
    // before. Level 6 is beyond the five Rifle items and leaves the hand without ammunition,
    // instead of staying at the highest.
    for (const Case& c : cases) {
        XItemAmmo* before = gun->GetAmmunition(1);
        player->SetItemLevel(SKILL_TYPE_BULLET, c.level);
        gun->RefreshHandAmmunition(1);
        if (c.ammo && std::string(c.ammo) == "keep")
            EXPECT_EQ(gun->GetAmmunition(1), before) << c.level;
        else
            EXPECT_EQ(gun->GetAmmunition(1), c.ammo ? inventory.FindAmmo(c.ammo) : nullptr) << c.level;
    }
}

TEST_F(ComplexGunTest, CyclingSkipsUnownedBarrelsAndSelectionIgnoresBadIndices)
{
    Equip();
    gun->CycleBarrel(1, true);
    // The primary's selection is read with index 0 although it was cycled as hand 1; the
    // secondary's is read with 1.
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 2) << "Scatter is not owned";
    EXPECT_EQ(gun->GetAmmunition(1), inventory.FindAmmo("Pistol 1"));
    // From the last barrel the cycle wraps to the first, and backwards from the first to the last.
    gun->CycleBarrel(1, true);
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 0);
    gun->CycleBarrel(1, false);
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 2);
    gun->CycleBarrel(0, true);
    EXPECT_EQ(gun->GetSelectedBarrelIndex(1), 0) << "one owned barrel does not cycle";

    // The index 3 is one past the end of the primary list. A rejected index leaves the selection
    // where it was.
    for (int bad : {-1, 3, 1000})
        gun->SelectBarrel(1, bad);
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 2);
    gun->SelectBarrel(1, 0);
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 0);

    // Unlocking also selects the barrel: Scatter, at index 1, becomes the current one and the
    // third owned.
    gun->UnlockBarrel(SKILL_TYPE_SHOTGUN);
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 1);
    EXPECT_EQ(gun->GetOwnedCount(1), 3);
}

TEST_F(ComplexGunTest, WeaponKeysAndTheCycleControlsGoThroughThePlayer)
{
    Equip();
    player->weaponKey = 2;   // primary index 2
    gun->Update();
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 2);
    player->weaponKey = 1;   // not owned
    gun->Update();
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 2);
    // The keys from 4 on belong to the secondary, so key 7 is its index 3, while its list has one
    // barrel.
    player->weaponKey = 7;   // secondary index 3: beyond the list
    gun->Update();
    EXPECT_EQ(gun->GetSelectedBarrelIndex(1), 0);
    // With -1 no weapon key is pressed, which leaves the update to the cycle control. Going
    // forward from index 2 wraps to 0.
    player->weaponKey = -1;
    player->cyclePair = 0;
    player->cycleForward = true;
    gun->Update();
    EXPECT_EQ(gun->GetSelectedBarrelIndex(0), 0) << "the first pair cycles the primary with hand swap set";
}

TEST_F(ComplexGunTest, CanFireAsATable)
{
    Equip();
    struct Case {
        bool held;
        bool upgrade;
        int hand;
        float energy;
        bool can;
    } const cases[] = {
        {false, false, 1, 100, true},
        {true, false, 1, 100, false},   // one shot per press
        {true, true, 1, 100, true},     // a fire-rate upgrade makes it automatic
        {true, false, 0, 100, true},    // the secondary's ammunition is automatic
        {false, false, 1, 2, false},    // energy below the cost
    };
    int index = 0;
    for (const Case& c : cases) {
        player->SetEnergy(c.energy);
        gun->SetTriggerHeld(c.held, c.hand);
        host.interfaceCues.clear();
        // The upgrade adds 0, so the interval stays the same; its mere presence is what lets a
        // held trigger fire again.
        const XUpgradeValue upgrade{XUpgradeValue::kAddValue, 0.0f};
        EXPECT_EQ(gun->CanFire(c.hand, c.upgrade ? &upgrade : nullptr), c.can) << "case " << index;
        // The cue sounds for missing energy alone, 5 being the Rifle's cost. The shot refused
        // because the trigger is held makes no sound.
        EXPECT_EQ(host.interfaceCues.size(), c.energy < 5 ? 1u : 0u) << "case " << index;
        // Releases the trigger so that the next case starts from its own setting.
        gun->SetTriggerHeld(false, c.hand);
        ++index;
    }
}

TEST_F(ComplexGunTest, AFirePaysTheEnergyOnceAndCountsEveryShot)
{
    Equip();
    player->SetEnergy(100.0f);
    const int launched = gun->Fire(0, 10, 0, 1);
    EXPECT_EQ(launched, 6) << "two muzzles of three shots";
    EXPECT_EQ(mgr->GetCount(), 6);
    // One cost of 5 for the whole fire: paying per muzzle would leave 90, and per shot 70.
    EXPECT_FLOAT_EQ(player->GetEnergy(), 95.0f);
    EXPECT_EQ(player->shots.size(), 6u);
    EXPECT_EQ(player->rumbles, 1);
    // The trigger is not held and the energy is ample, so the timer started by the fire is the
    // reason left for the refusal.
    EXPECT_FALSE(gun->CanFire(1, nullptr)) << "the interval runs from the fire";
    mgr->Clear();
}

} // namespace
