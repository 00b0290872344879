#pragma once
// XSpawnerObject, a combatant that stays in place and produces copies of named template objects
// or pickups at the "Spawn" positions attached to it, chosen at random among three entries. It
// sleeps until a player comes within its detection range or an opposing combatant shoots it
// while its zone is current, spawns at a randomised rate until every entry's maximum of live
// instances is reached, optionally turns to keep its target in a cone, and sleeps again when the
// target leaves. It counts as dead only once it is dead and none of its spawns lives.
//
// Templates, spawned objects and the target are held by handle: a spawn or a target that is
// deleted first is simply gone from the lists, and a spawn that goes away tells the spawner
// through XSpawnRequester. Game thread only.

#include "game/actors/XCombatant.h"
#include "objects/XObjectHandle.h"
#include "objects/XTraitRecords.h"
#include "objects/XTraitStruct.h"
#include "scene/XSpawnRequester.h"

class XPosition;

class XSpawnerObject : public XCombatant, public XSpawnRequester {
    QDV_DECLARE_TYPE(XSpawnerObject, TypeId::XSpawnerObject)
    QDV_DECLARE_EVENT_TABLE()

public:
    static constexpr int kEntries = 3;
    static constexpr int kMaxDraws = 64;
    static constexpr float kDegreesToRadians = 0.017453292f;

    XSpawnerObject();
    ~XSpawnerObject() override;

    static const XTraitAttributeLink& ClassTraits();
    const XTraitAttributeLink& GetTraitAttributes() const override { return ClassTraits(); }

    // the object model
    void Activate() override;
    void Reset(bool keepVisibility = false) override;
    void CopyTraitsFrom(const XFileObject& source) override;
    void Update() override;
    bool TakeDamage(XAmmunitionBase* source, const XRayHit* hit, float amount) override;
    bool IsDead() const override;
    bool IsAlive() const override;
    bool IsInView() const override { return !IsDead(); }
    void AddFrameState(XFrameHasher& hasher) const override;

    // spawned objects
    void RemoveInstance(XSceneObject& object) override;
    // Spawns not marked for deletion that are alive (actors) or visible (anything else).
    int LiveCount() const;
    int GetInstanceCount(int entry) const { return m_instances[entry].GetCount(); }
    // Puts an object into an entry's list as if the spawner had made it.
    void AddInstance(int entry, XSceneObject* object);
    const SPAWN_INFO& GetEntry(int index) const
    {
        return (index == 0 ? m_entry1 : index == 1 ? m_entry2 : m_entry3).Get();
    }

    // The entry a spawn takes, or -1 when every entry is blocked.
    int ChooseEntry();
    // Spawns one object now; null when nothing was spawned.
    XSceneObject* SpawnOne();
    // Rebuilds the spawn positions from the attached positions named "Spawn" or "spawn".
    void FindSpawnPositions();
    int GetSpawnPositionCount() const { return m_spawnPositions.GetCount(); }

    // state
    bool IsAwake() const { return m_awake; }
    bool IsWokenByDamage() const { return m_wokenByDamage; }
    bool IsFull() const { return m_full; }
    float GetSpawnInterval() const { return m_spawnInterval; }
    const XTimer& GetSpawnTimer() const { return m_spawnTimer; }
    float GetTotalProbability() const { return m_totalProbability; }
    int GetTotalMaximum() const { return m_totalMaximum; }
    // The target while it exists; forgets it otherwise.
    XPlacedObject* GetSpawnerTarget();
    void SetSpawnerTarget(XPlacedObject* target);

    void RestartSpawnInterval();
    bool HasSpawnIntervalElapsed() const;
    bool ShouldSleep();
    // The tracking-cone test; keeps its result for the hysteresis.
    bool IsTargetInCone();
    void Wake();

protected:
    // The unit draw of the entry choice and the interval, in [0, 1).
    virtual float DrawUnit();

private:
    bool OnSequenceEnd(XSceneEvent& event);
    bool IdleState(XSceneEvent& event);
    bool SearchState(XSceneEvent& event);
    bool LookAtState(XSceneEvent& event);
    bool AnimSpawnState(XSceneEvent& event);
    bool SpawnState(XSceneEvent& event);
    bool DeathState(XSceneEvent& event);

    void ComputeTotals();
    void ClearTemplates();
    void SleepAnimated();
    bool CanSpawnNow() const;
    XSceneObject* CopyTemplate(int entry, XPosition& position);
    XSceneObject* PlacePickup(int entry, XPosition& position);
    void RemoveDecals(const XSceneObject& object) const;

    XTraitbool m_invincible;
    XTraitbool m_canTrackTarget;
    XTraitbool m_animatedSpawn;
    XTraitbool m_animatedActivation;
    XTraitFloat m_detectionRange;
    XTraitFloat m_deactivationRange;
    XTraitFloat m_trackingAngle;
    XTraitFloat m_trackingHysteresisAngle;
    XTraitFloat m_rate;
    XTraitFloat m_rateVariance;
    XTraitFloat m_fadeInTime;
    XTraitStruct<SPAWN_INFO> m_entry1;
    XTraitStruct<SPAWN_INFO> m_entry2;
    XTraitStruct<SPAWN_INFO> m_entry3;

    bool m_awake = false;
    bool m_targetInView = false;
    bool m_full = false;
    bool m_wokenByDamage = false;
    float m_spawnInterval = 0.0f;
    float m_totalProbability = 0.0f;
    int m_totalMaximum = 0;
    XTimer m_spawnTimer;
    TArray<XObjectHandle> m_spawnPositions;
    XObjectHandle m_templates[kEntries];
    TArray<XObjectHandle> m_instances[kEntries];
    XObjectHandle m_target;
};
