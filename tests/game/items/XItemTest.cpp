/*
 * Checks single items outside a loaded store: held counts and their script messages, upgrade
 * arithmetic, impact falloff and camera shake, default values, accessors and the record format.
 * The HeldCounts fixture records script calls, so that its tests can compare a change in the count
 * with what the owner was told. The other tests mostly set members from text under their trait
 * keys and read them back through getters. The record test goes further, saving and recreating
 * objects of each listed class and reading their texts with TraitText.
 */
#include "camera/XCameraFixed.h"
#include "game/items/ItemTestSupport.h"
#include "game/items/XItemAmmo.h"
#include "game/items/XItemBarrel.h"
#include "game/items/XItemImpactEffect.h"
#include "game/items/XItemLevels.h"
#include "game/items/XItemPickup.h"
#include "scene/SceneTestSupport.h"
#include "scene/XArea.h"
#include "scene/XRegion.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

using namespace itemtest;

namespace {

using Calls = std::vector<std::pair<std::string, std::string>>;

// The text of the member named 'key', or "" when no member of the chain has that key.
std::string TraitText(const XFileObject& object, const char* key)
{
    // Each link covers one class and 'base' leads to its parent, so inherited members are found as
    // well. A table ends with a null entry, and a link may have no table at all. Entries without a
    // key are passed over, since strcmp can't take null.
    for (const XTraitAttributeLink* link = &object.GetTraitAttributes(); link; link = link->base)
        for (XTraitTable entry = link->table; entry && *entry; ++entry)
            if ((*entry)->GetKey() && std::strcmp((*entry)->GetKey(), key) == 0) {
                char buffer[256] = {};
                (*entry)->GetText(&object, buffer, sizeof buffer);
                return buffer;
            }
    return "";
}

// A scene with a current area, and an owner object with a recording script.
class HeldCounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterItemClasses();
        owner.SetName("Player");
        // The script writes into 'calls' as name and argument pairs, which is how the tests see
        // whether and with what the owner was notified.
        owner.SetScript(new RecordingScript(&calls));
        item.SetName("Medkit");
        ASSERT_TRUE(item.SetTraitText("Pickup.Count.Max", "3"));
    }
    // Kept out of SetUp because whether there is a current area decides if adding tells the
    // script, and one test needs to run without it.
    void EnterArea()
    {
        auto* region = new XRegion;
        region->SetName("Harbor");
        auto* area = new XArea;
        area->SetName("Dock");
        region->AddChild(area);
        fixture.scene.GetRegions().AddChild(region);
        ASSERT_TRUE(fixture.scene.SetCurrentArea(area, 0));
    }

    SceneFixture fixture;
    XSceneObject owner;
    Calls calls;
    XItemPickupGame item;
};

}  // namespace

// The count stays between 0 and the maximum of 3, while -1 stands for unlimited and is left as it
// is. INT_MAX added to 2 would overflow an int, so the limit has to be applied without forming
// that sum. Adding -5 to 1 ends at 0 and not at -4, which would otherwise look like a special
// value.
TEST_F(HeldCounts, AddingAndRemovingKeepTheCountInItsLimits)
{
    EnterArea();
    struct Case {
        const char* what;
        int start;
        bool add;
        int n;
        int expected;
        bool notifies;
    };
    const Case cases[] = {
        {"add within the maximum", 1, true, 1, 2, true},
        {"add at the maximum", 3, true, 1, 3, true},
        {"add far beyond", 2, true, INT_MAX, 3, true},
        {"add a negative amount", 1, true, -5, 0, true},
        {"unlimited stays unlimited on add", -1, true, 2, -1, true},
        {"add nothing", 2, true, 0, 2, false},
        {"remove", 3, false, 1, 2, true},
        {"remove more than held", 2, false, 5, 0, true},
        {"unlimited stays unlimited on remove", -1, false, 1, -1, true},
        {"remove nothing", 2, false, 0, 2, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        item.SetCount(c.start);
        if (c.add)
            item.AddToInventory(c.n, &owner);
        else
            item.RemoveFromInventory(c.n, &owner);
        EXPECT_EQ(item.GetCount(), c.expected) << c.what;
        // The script is told whenever the amount isn't zero, even if the count didn't move, as
        // when adding at the maximum. Its argument is the item's name.
        if (c.notifies) {
            ASSERT_EQ(calls.size(), 1u) << c.what;
            EXPECT_EQ(calls[0].first, "handleInventoryModified") << c.what;
            EXPECT_EQ(calls[0].second, "Medkit") << c.what;
        } else {
            EXPECT_TRUE(calls.empty()) << c.what;
        }
    }
}

// Adding without an area still changes the count but is silent, whereas removing reports in both
// situations. Scripts can't rely on having heard of every added item.
TEST_F(HeldCounts, WithoutACurrentAreaOnlyRemovingTellsTheScript)
{
    item.AddToInventory(1, &owner);
    EXPECT_EQ(item.GetCount(), 1);
    EXPECT_TRUE(calls.empty());
    item.RemoveFromInventory(1, &owner);
    EXPECT_EQ(item.GetCount(), 0);
    EXPECT_EQ(calls.size(), 1u);
}

// The count belongs to the item and not to the owner, so three adds with a closed script, no
// script and no owner still reach 3. Only the message is left out.
TEST_F(HeldCounts, OwnersWithoutAnOpenScriptAreSkipped)
{
    EnterArea();
    XSceneObject closed;
    closed.SetScript(new RecordingScript(&calls, false));
    XSceneObject bare;
    item.AddToInventory(1, &closed);
    item.AddToInventory(1, &bare);
    item.AddToInventory(1, nullptr);
    EXPECT_EQ(item.GetCount(), 3);
    EXPECT_TRUE(calls.empty());
    item.ResetState();
    EXPECT_EQ(item.GetCount(), 0);
}

// For integers the amount is cut first and then added. With -2.5 on 10 that is 10 - 2 = 8, where
// cutting the sum 7.5 would give 7. Likewise 50 percent of -3 is -1.5, cut to -1, which gives -4.
TEST(ItemUpgrade, AddsTheAmountOrAPercentageAndCutsIntegersTowardZero)
{
    struct Case {
        const char* method;
        const char* amount;
        float floatIn;
        float floatOut;
        int intIn;
        int intOut;
    };
    const Case cases[] = {
        {"Add Value", "2.5", 10.0f, 12.5f, 10, 12},
        {"Add Value", "-2.5", 10.0f, 7.5f, 10, 8},
        {"Add Percentage", "25", 10.0f, 12.5f, 10, 12},
        {"Add Percentage", "-25", 10.0f, 7.5f, 10, 8},
        {"Add Percentage", "50", -3.0f, -4.5f, -3, -4},
        {"add percentage", "10", 0.0f, 0.0f, 0, 0},
    };
    // The last case spells the method in lower case on a base of 0. Ten percent of 0 is 0, while
    // adding the value would give 10, so the result proves that the spelling was recognised.
    for (const Case& c : cases) {
        XItemSkillLevel level;
        ASSERT_TRUE(level.SetTraitText("Upgrade.Method", c.method));
        ASSERT_TRUE(level.SetTraitText("Upgrade.Amount", c.amount));
        EXPECT_FLOAT_EQ(level.ApplyTo(c.floatIn), c.floatOut) << c.method << " " << c.amount;
        EXPECT_EQ(level.ApplyTo(c.intIn), c.intOut) << c.method << " " << c.amount;
    }
    // An amount of 1e30 doesn't fit an int, and converting it would be undefined, so the integer
    // comes back unchanged.
    XItemPowerupLevel huge;
    ASSERT_TRUE(huge.SetTraitText("Upgrade.Amount", "1e30"));
    EXPECT_EQ(huge.ApplyTo(5), 5);
}

// The falloff is 1 - distance / range, so 5 of 20 gives 0.75, and it stays at 0 past the range
// instead of going negative. A range of 0 must be handled before dividing, as distance 0 would
// give 0 / 0.
TEST(ItemImpactEffect, RumbleFallsOffOverTheRangeAndStopsAtIt)
{
    XItemImpactEffect effect;
    ASSERT_TRUE(effect.SetTraitText("Impact.Range", "20"));
    EXPECT_FLOAT_EQ(effect.GetFalloff(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(effect.GetFalloff(5.0f), 0.75f);
    EXPECT_FLOAT_EQ(effect.GetFalloff(20.0f), 0.0f);
    EXPECT_FLOAT_EQ(effect.GetFalloff(25.0f), 0.0f);
    ASSERT_TRUE(effect.SetTraitText("Impact.Range", "0"));
    EXPECT_FLOAT_EQ(effect.GetFalloff(0.0f), 0.0f);
    // Without a scene there is no local player to rumble.
    effect.ApplyRumble(Vec3());
}

// These values apply to any member a record or a test doesn't set, and other tests lean on them,
// such as the shake step of 2.5. A change to a default in a class has to be made here too.
TEST(ItemDefaults, EveryClassStartsWithItsDeclaredValues)
{
    XItemPickupGame pickup;
    EXPECT_EQ(pickup.GetMaxCount(), 1);
    EXPECT_EQ(pickup.GetHudEventArgument(), -1);
    EXPECT_FLOAT_EQ(pickup.GetTriggerRadius(), 1.0f);
    EXPECT_FLOAT_EQ(pickup.GetInitialVelocity(), 20.0f);
    EXPECT_FLOAT_EQ(pickup.GetRestitutionFactor(), 0.5f);
    EXPECT_FLOAT_EQ(pickup.GetStaticFrictionFactor(), 1.5f);
    EXPECT_EQ(pickup.GetKind(), XItem::KIND_PICKUP);
    EXPECT_EQ(pickup.GetTitleKey(), nullptr);
    XItemSkillLevel level;
    EXPECT_TRUE(level.IsLocked());
    EXPECT_EQ(level.GetCost(), 1u);
    EXPECT_EQ(level.GetRtgName(), nullptr);
    // Numbers given by a store start at 1, so 0 marks a level that no skill has placed.
    EXPECT_EQ(level.GetLevelNumber(), 0);
    EXPECT_FLOAT_EQ(XItemPowerupLevel().GetDuration(), 10.0f);
    XItemBarrel barrel;
    EXPECT_TRUE(barrel.IsPrimary());
    EXPECT_EQ(barrel.GetWeaponTipCount(), 1u);
    XItemHardHologram hologram;
    EXPECT_EQ(hologram.GetDamagePoints(), 45u);
    EXPECT_FLOAT_EQ(hologram.GetLifespan(), 30.0f);
    XItemImpactEffect effect;
    EXPECT_FLOAT_EQ(effect.GetRange(), 30.0f);
    EXPECT_FLOAT_EQ(effect.GetRumbleDuration(), 0.5f);
    EXPECT_FLOAT_EQ(effect.GetCameraShake(XItemImpactEffect::AXIS_BACK_FORTH).stepAmount, 2.5f);
    XItemAmmo ammo;
    EXPECT_EQ(ammo.GetProjectileCount(), 1u);
    EXPECT_FLOAT_EQ(ammo.GetExplosiveForce(), 50.0f);
    EXPECT_FLOAT_EQ(ammo.GetSeekLockRange(), 3.0f);
    // The default is 65 degrees, held as about 1.1345 radians.
    EXPECT_NEAR(ammo.GetScopeZoomValue(), 65.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_EQ(ammo.GetHitEffect(12).decalPrecedent, HIT_FX_PRECEDENT_MATERIAL);
    EXPECT_TRUE(ammo.CausesDestruction());
}

TEST(ItemAccessors, EmptyStringsReadAsNullAndBarrelLevelsStopAtFour)
{
    XItemAmmo ammo;
    EXPECT_EQ(ammo.GetFireParticle(), nullptr);
    EXPECT_EQ(ammo.GetImpactEffectName(), nullptr);
    EXPECT_EQ(ammo.GetInterceptScoreParticle(3), nullptr);
    // The key for 3x fills the entry read with 3 and leaves its neighbour at 2 empty, which would
    // show an index that is off by one.
    ASSERT_TRUE(ammo.SetTraitText("Ammo.Particle.Intercept.Score.3x", "Triple"));
    ASSERT_TRUE(ammo.SetTraitText("Charge.Sound Cue", "Hum"));
    EXPECT_STREQ(ammo.GetInterceptScoreParticle(3), "Triple");
    EXPECT_EQ(ammo.GetInterceptScoreParticle(2), nullptr);
    EXPECT_STREQ(ammo.GetChargeCue(), "Hum");

    // Levels 0 to 4 have a name slot. Setting index 5 is ignored, and reading 5 or -1 gives null,
    // so callers may pass an index without checking it first.
    XItemBarrel barrel;
    barrel.SetAmmoName(0, "Rounds");
    barrel.SetAmmoName(4, "Shells");
    barrel.SetAmmoName(5, "Beyond");
    EXPECT_STREQ(barrel.GetAmmoName(0), "Rounds");
    EXPECT_STREQ(barrel.GetAmmoName(4), "Shells");
    EXPECT_EQ(barrel.GetAmmoName(5), nullptr);
    EXPECT_EQ(barrel.GetAmmoName(-1), nullptr);

    XItemSkill skill;
    ASSERT_TRUE(skill.SetTraitText("Skill.Text.Title", "Skill_Rocket"));
    EXPECT_STREQ(skill.GetTitleKey(), "Skill_Rocket");
    EXPECT_EQ(skill.GetDescriptionKey(), nullptr);
    XItemPowerupLevel level;
    ASSERT_TRUE(level.SetTraitText("Upgrade.Text.Description", "Damage_Up"));
    EXPECT_STREQ(level.GetDescriptionKey(), "Damage_Up");
}

// Each class's members set from text come back the same after a record round trip; angles
// are written in degrees and held in radians.
TEST(ItemRecords, TextValuesSurviveTheRecord)
{
    RegisterItemClasses();
    struct Case {
        int typeId;
        std::vector<std::pair<const char*, const char*>> values;
    };
    // The texts are compared exactly after the round trip, so a value added here must be spelled
    // the way GetText writes it: "12.5" and not "12.50", with the same capitals in enumeration
    // names.
    const Case cases[] = {
        {TypeId::XItemPickup, {{"Item.Seperator Follows", "true"}, {"Pickup.Count.Max", "7"}, {"Pickup.Sound Cue", "Ding"}}},
        {TypeId::XItemPickupGame, {{"Pickup.Type", "Armor"}, {"Pickup.Score Category", "Score Globe"}, {"Item.RtgName", "crate"}}},
        {TypeId::XItemSkillLevel, {{"Upgrade.Method", "Add Percentage"}, {"Upgrade.Cost", "4"}, {"Pickup.Amount", "-3"}}},
        {TypeId::XItemPowerupLevel, {{"Powerup.Duration", "12.5"}, {"Powerup.HUD Image Filename", "dmg.tga"}}},
        {TypeId::XItemAmmo, {{"Ammo.Type", "Napalm"}, {"Trajectory.Type", "Radial"}, {"Scope.Zoom Value", "40"}, {"Tracer.Frequency", "3"}}},
        {TypeId::XItemSkill, {{"Skill.Type", "Energy Well"}, {"Skill.Icon", "well.tga"}}},
        {TypeId::XItemBarrel, {{"Barrel.Skill Type", "Swarmer"}, {"Barrel.Fidget Chance", "0.25"}}},
        {TypeId::XItemHardHologram, {{"Hologram.Visibility", "Uni-Directional"}, {"Hologram.Stage", "2"}}},
        {TypeId::XItemPowerup, {{"Powerup.Type", "Score Multiplier"}}},
        {TypeId::XItemImpactEffect, {{"Rumble.Duration", "0.75"}, {"Impact.Range", "15"}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XFileObjectTyped> source(CreateObjectByTypeId(c.typeId));
        ASSERT_NE(source, nullptr) << c.typeId;
        source->SetName("Thing");
        for (const auto& [key, value] : c.values)
            ASSERT_TRUE(source->SetTraitText(key, value)) << key;
        XFileBuffer buffer;
        source->Save(buffer);
        // Skills and power-ups end with their level names, which Save leaves out.
        if (c.typeId == TypeId::XItemSkill || c.typeId == TypeId::XItemPowerup)
            buffer.Write32(0);
        std::string bytes(reinterpret_cast<const char*>(buffer.GetBuffer()), buffer.GetPosition());
        XFileBuffer reader;
        reader.OpenMemory(bytes.data(), bytes.size());
        std::unique_ptr<XFileObjectTyped> copy(XFileObjectTyped::CreateFromStream(reader, TypeId::XItem));
        // Reading must use up exactly the bytes that were written. In a store the records follow
        // one another, so a byte too many or too few would shift all those after it.
        EXPECT_EQ(reader.GetRemaining(), 0u) << c.typeId;
        EXPECT_STREQ(copy->GetName(), "Thing");
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(TraitText(*copy, key), value) << key;
    }
    XItemAmmo ammo;
    // 90 degrees must be held as half of pi, about 1.5708. The text comparison above can't show
    // this, because a value kept in degrees would also come back as the same text.
    ASSERT_TRUE(ammo.SetTraitText("Scope.Zoom Rate", "90"));
    EXPECT_NEAR(ammo.GetScopeZoomRate(), 1.5707964f, 1e-6f);
}

// A positive maximum is what switches an axis on. The side axis gets 0 here while the other two
// keep their defaults, so one call shows both outcomes.
TEST(ItemImpactEffect, TheCameraShakesOnEachAxisWithAPositiveMaximumScaledByDistance)
{
    XCameraFixed camera;
    // Impacts are placed relative to the camera, so the offsets used below are the distances
    // themselves.
    const Vec3 eye = camera.GetPosition();
    XItemImpactEffect effect;
    ASSERT_TRUE(effect.SetTraitText("Impact.Range", "20"));
    CameraShakeInfo none = effect.GetCameraShake(XItemImpactEffect::AXIS_SIDE_SIDE);
    none.maxShakeAmount = 0.0f;
    effect.SetCameraShake(XItemImpactEffect::AXIS_SIDE_SIDE, none);

    // Beyond the range nothing shakes.
    ApplyImpactCameraShake(effect, camera, eye + Vec3(20.5f, 0, 0));
    EXPECT_TRUE(camera.GetShakes().IsEmpty());

    // At 5 of 20 the scale is 0.75; the camera keeps its shakes right, up, front.
    ApplyImpactCameraShake(effect, camera, eye + Vec3(0, 5, 0));
    // All three entries are present even though the side axis is off; it is marked inactive, so
    // the fixed positions by axis still hold.
    ASSERT_EQ(camera.GetShakes().GetCount(), 3);
    const XCameraShake& up = camera.GetShakes()[1];
    const XCameraShake& side = camera.GetShakes()[0];
    const XCameraShake& front = camera.GetShakes()[2];
    EXPECT_FALSE(side.active);
    for (const XCameraShake* shake : {&up, &front}) {
        EXPECT_TRUE(shake->active);
        // The maximum may fall anywhere from 0.1 to 0.2 before scaling, so the test checks limits
        // and not one value: 0.075 to 0.15 at a scale of 0.75. The small margin allows for float
        // rounding.
        EXPECT_GE(shake->rangeMax, 0.1f * 0.75f - 1e-6f);
        EXPECT_LE(shake->rangeMax, 0.2f * 0.75f + 1e-6f);
        // Distance scales the maximum alone. The steps and times keep the effect's own values, so
        // a distant impact shakes less far but at the same pace.
        EXPECT_FLOAT_EQ(shake->rangeStep, 0.05f);
        EXPECT_FLOAT_EQ(shake->step, 2.5f);
        EXPECT_FLOAT_EQ(shake->timeAtMax, 0.25f);
        EXPECT_FLOAT_EQ(shake->updateTime, 1.0f / 60.0f);
    }
}
