#pragma once
// What the actor tests share: engine clocks that advance by fixed steps, a fresh object
// registry, a single-player actor host, a shot to hit actors with and a gun that records what
// it was asked.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XGun.h"
#include "objects/XObjectRegistry.h"
#include "scene/XAmmunitionBase.h"
#include "support/NullActorHost.h"

struct TestShot : XAmmunitionBase {
    XObjectHandle shooter;
    float damage = 0.0f;
    int kind = 0;
    float armorRatio = 1.0f;
    float residualRate = 0.0f;
    float residualDuration = 0.0f;
    bool stuns = false;
    int mode = DAMAGE_DIRECT;

    XObjectHandle GetShooter() const override { return shooter; }
    float GetDamage(const Vec3&) const override { return damage; }
    int GetAmmoType() const override { return kind; }
    float GetArmorRatio() const override { return armorRatio; }
    float GetResidualRate(const Vec3&) const override { return residualRate; }
    float GetResidualDuration() const override { return residualDuration; }
    bool ResidualCausesStun() const override { return stuns; }
    int GetDamageMode() const override { return mode; }
    bool CausesDestruction() const override { return false; }
    float GetExplosiveForce() const override { return 0.0f; }
};

struct RecordingGun : XGun {
    mutable int canFireCalls = 0;
    mutable int lastHand = -1;
    mutable float lastModifier = 0.0f;
    bool CanFire(int hand, const XUpgradeValue* modifier) const override
    {
        ++canFireCalls;
        lastHand = hand;
        lastModifier = modifier ? modifier->value : 0.0f;
        return true;
    }
};

class ActorFixture {
public:
    static constexpr float kStep = 1.0f / 30.0f;

    ActorFixture() : m_savedClocks(g_pEngineClocks)
    {
        clocks.m_fFrameStep = kStep;
        // Timers started at game time 0 count as not started.
        clocks.m_fGameTime = 1.0f;
        host.gameTime = clocks.m_fGameTime;
        g_pEngineClocks = &clocks;
    }
    ~ActorFixture() { g_pEngineClocks = m_savedClocks; }
    ActorFixture(const ActorFixture&) = delete;
    ActorFixture& operator=(const ActorFixture&) = delete;

    void Advance(float seconds)
    {
        clocks.m_fGameTime += seconds;
        host.gameTime = clocks.m_fGameTime;
    }

    XEngineClocks clocks;
    XObjectRegistry::Scope registry;
    NullActorHost host;

private:
    XEngineClocks* m_savedClocks;
};
