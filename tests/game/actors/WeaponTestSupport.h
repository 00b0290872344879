#pragma once
// What the weapon tests share: ammunition definitions from trait texts, an ammunition manager
// published for the test, and a local player double that records what the gun asks of it.

#include "ActorTestSupport.h"

#include "core/XGlobalManagers.h"
#include "core/XRandom.h"
#include "game/actors/XAmmunition.h"
#include "game/actors/XAmmunitionMgr.h"
#include "game/actors/XGun.h"
#include "game/actors/XHumanoid.h"
#include "game/items/XItemAmmo.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

using TraitTexts = std::initializer_list<std::pair<const char*, const char*>>;

template <class T>
void SetTraits(T& item, TraitTexts traits)
{
    for (const auto& [key, value] : traits)
        EXPECT_TRUE(item.SetTraitText(key, value)) << key;
}

inline std::unique_ptr<XItemAmmo> MakeAmmo(TraitTexts traits)
{
    auto ammo = std::make_unique<XItemAmmo>();
    SetTraits(*ammo, traits);
    return ammo;
}

// A shot of the definition launched from 'origin' toward 'target' with no shooter (its side
// axis is +X).
template <class Shot = XProjectileAmmo>
std::unique_ptr<Shot> LaunchShot(const XItemAmmo& definition, const Vec3& origin, const Vec3& target, int trajectory = -1,
                                 float angle = 0.0f)
{
    auto shot = std::make_unique<Shot>(definition);
    shot->CreateGuidanceSystem(trajectory, angle);
    shot->Launch(nullptr, origin, target, nullptr, nullptr, 0.0f, false);
    return shot;
}

class WeaponFixture : public ActorFixture {
public:
    WeaponFixture() : m_savedMgr(g_pAmmunitionMgr), m_savedState(FastRandom::s_state)
    {
        g_pAmmunitionMgr = nullptr;
        mgr = std::make_unique<XAmmunitionMgr>();
        FastRandom::s_state = 12345u;
    }
    ~WeaponFixture()
    {
        mgr.reset();
        g_pAmmunitionMgr = m_savedMgr;
        FastRandom::s_state = m_savedState;
    }

    // One world frame of 1/30 s: the clock, then every shot.
    void Frame()
    {
        Advance(kStep);
        mgr->Update();
    }

    std::unique_ptr<XAmmunitionMgr> mgr;

private:
    XAmmunitionMgr* m_savedMgr;
    uint32_t m_savedState;
};

// The local player as the gun sees it.
struct GunTestPlayer : XHumanoid, XGunPlayer {
    int cyclePair = -1;
    bool cycleForward = true;
    int weaponKey = -1;
    bool gamepad = false;
    int wheel = 0;
    bool scroll = false;
    bool handSwap = true;
    int powerups[2] = {0, 0};
    std::vector<int> shots;
    std::vector<std::pair<int, int>> scores;
    int rumbles = 0;

    bool TestWeaponCycle(int pair, bool forward) override { return pair == cyclePair && forward == cycleForward; }
    bool IsWeaponKeyPressed(int key) override { return key == weaponKey; }
    bool IsGamepadActive() const override { return gamepad; }
    int GetWheelDirection() const override { return wheel; }
    bool IsScrollSettingOn() const override { return scroll; }
    bool GetHandSwap() const override { return handSwap; }
    int GetPowerupLevel(int powerup) const override { return (powerup == 0 || powerup == 1) ? powerups[powerup] : 0; }
    void CountShot(int skill) override { shots.push_back(skill); }
    void StartRumble(float, float, float) override { ++rumbles; }
    bool IsFirstPersonMode() const override { return false; }
    void AddScore(int category, int points, bool) override { scores.emplace_back(category, points); }
    int GetScoreMultiplierLevel() const override { return 0; }
    float GetScopeStartDelay() const override { return 0.0f; }
    float GetScopeEndDelay() const override { return 0.0f; }
    float GetFieldOfView() const override { return 60.0f; }
};
