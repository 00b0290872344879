#pragma once
// XHumanoidNetActions, what a peer's messages (checked by the distributed object manager) make a
// player humanoid do: the networked copies act on all of them, the local player on the health,
// death and scores the host reports. Game thread only.

#include "game/actors/XHumanoid.h"
#include "net/XDistributedObject.h"

class XHumanoidNetActions final : public XDistributedPlayer {
public:
    explicit XHumanoidNetActions(XHumanoid& humanoid) : m_humanoid(humanoid) {}

    int GetBarrelCount(bool hand) const override;
    int GetSelectedBarrel(bool hand) const override;
    void SelectBarrel(bool hand, int barrel) override;
    void Fire(bool hand, const Vec3& aim) override;
    bool CanFireNow(bool hand) const override;
    bool CanReach(const Vec3& to, float seconds) const override;
    int GetWeaponCount(bool hand) const override { return GetBarrelCount(hand); }
    void SwitchWeapons(bool hand, bool second, int weapon) override;
    void SwitchHands() override { m_humanoid.SwitchHands(); }
    void PlayDropAnimation() override { m_humanoid.AnimDrop(); }
    void PlayRaiseAnimation() override { m_humanoid.AnimRaise(); }
    void Jump(int kind) override { m_humanoid.ApplyNetJump(kind); }
    void Land() override { m_humanoid.Land(false); }
    // The owner's health as the host reports it.
    void SetStatistic(float value) override;
    void Die() override { m_humanoid.OnDeath(); }
    void SetScores(int first, int second) override;

private:
    static constexpr float kMinimumReachSpeed = 10.0f;   // units a second
    XHumanoid& m_humanoid;
};

