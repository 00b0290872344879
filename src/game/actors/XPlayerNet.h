#pragma once
// XPlayerNet, a peer's copy of another peer's player in a network game: a humanoid without
// input of its own, driven by the owner's replicated variables (interpolated here) and by the
// owner's one-shot actions, which the distributed object manager checks and hands it through
// its XDistributedPlayer. On the host it also decides respawns and reports damage back to its
// owner's connection. Game thread only.

#include "game/actors/XHumanoid.h"
#include "game/actors/XHumanoidNetActions.h"
#include "net/XDistributedObject.h"
#include "net/XDistributedVariable.h"

class XPlayerNet : public XHumanoid, public XDistributedVariableListener {
    QDV_DECLARE_TYPE(XPlayerNet, TypeId::XPlayerNet)

public:
    static constexpr const char* kModelName = "Zuzu_standr_idlecombined";
    static constexpr int kVariableCount = 12;

    XPlayerNet();
    ~XPlayerNet() override;

    // Model, party, skill levels, gun and emitter of a fresh copy.
    void InitNetworkAvatar();
    // The variables in the owner's order, interpolating, and the copy's identity (type 155,
    // remote); the manager adds the copy itself.
    void AddNetworkVariables();

    // the object model
    bool IsInView() const override { return true; }
    // Lit by the area's "Default" light environment.
    void SetupPrimitives() override;
    bool IsShown() const override { return IsVisible(); }
    void Teleport(const Mat4& matrix) override;
    // The attachments, then the gun bound to them (made when there is none).
    void CreateMeshAttachments() override;
    void OnHitTarget(XSceneObject* target, XAmmunitionBase* source) override;
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    float GetHealthRegeneration() const override;
    float GetMaxHealth() const override;
    float GetEnergyReplenishment() const override;
    float GetMaxEnergy() const override;
    void OnDeath() override;
    // On the host, a copy takes the hologram batteries it passes, raising its level: the host
    // then knows which hologram the peer may deploy. Every other pickup is its owner's to take.
    bool CollectPickup(XPlacedItem& item) override;
    bool SendState() override;
    void OnWeaponChanged(int hand) override;
    void UpdateGunVisibility() override;
    // Flight is replicated.
    void UpdateAirborne() override {}
    void UpdateDistributed(float dt) override;

    // GAME_ACTOR_HIT to the owner; false without an owner connection.
    bool SendActorHit();
    // The connection the manager replicates this copy through; 0 for none.
    int GetOwnerConnection() const;
    bool IsMouthOpen() const { return m_mouthOpen; }

    void OnVariableEvent(int event, XDistributedVariable& variable) override;

private:
    int VariableIndex(const XDistributedVariable& variable) const;

    XHumanoidNetActions m_actions{*this};
    bool m_mouthOpen = false;
};
