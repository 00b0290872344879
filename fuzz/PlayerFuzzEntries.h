#pragma once
// The entry step of the player-message fuzz target, shared with the test that feeds stored and
// shaped inputs through it in the normal build: one player message (the object state, fire,
// weapon and hand switches, drop, raise, jump, landing, respawn, health, death and actor hit,
// and the creation of a peer's player with its name) through the distributed object manager's
// entry into a real local player and real networked copies, as a host with two peers or as a
// client. Afterwards every player must hold its values in range: a direction class of 0 to 9, a
// stance of the animation classes, finite numbers, the aim pitch within 8 radians and the snap
// amount within 10 either way, the ground speed within 100, health within 0 and its maximum.
// Anything else aborts.

#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XPlayerNet.h"
#include "game/actors/XPlayerUser.h"
#include "net/NetworkMessages.h"
#include "net/XDistributedObjectManager.h"
#include "net/XMessageManager.h"
#include "objects/XObjectRegistry.h"
#include "support/DistributedObjectDoubles.h"
#include "support/ManualNetworkClock.h"
#include "support/NullActorHost.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace fuzzing {

// The message types a player's copy and its owner take.
constexpr uint8_t kPlayerMessageTypes[] = {
    NETWORK_MSG_TYPE_GAME_OBJECT_ADD, NETWORK_MSG_TYPE_GAME_OBJECT_STATE, NETWORK_MSG_TYPE_GAME_FIRE,
    NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS, NETWORK_MSG_TYPE_GAME_SWITCHHANDS, NETWORK_MSG_TYPE_GAME_ANIMDROP,
    NETWORK_MSG_TYPE_GAME_ANIMRAISE, NETWORK_MSG_TYPE_GAME_ANIMJUMP, NETWORK_MSG_TYPE_GAME_ANIMJUMPLAND,
    NETWORK_MSG_TYPE_GAME_RESPAWN, NETWORK_MSG_TYPE_GAME_PLAYER_STATS, NETWORK_MSG_TYPE_GAME_PLAYER_DEATH,
    NETWORK_MSG_TYPE_GAME_ACTOR_HIT};

class PlayerCopyHost final : public XDistributedObjectHost {
public:
    XDistributedObject* CreateNetworkPlayer(const char* name) override
    {
        auto* copy = new XPlayerNet();
        copy->SetName(name);
        copy->AddNetworkVariables();
        copies.emplace_back(copy);
        return &copy->GetDistributed();
    }
    void DestroyNetworkPlayer(XDistributedObject* object) override
    {
        for (size_t i = 0; i < copies.size(); ++i)
            if (&copies[i]->GetDistributed() == object) {
                copies.erase(copies.begin() + long(i));
                return;
            }
    }
    XDistributedObject* GetLocalPlayer() override { return local ? &local->GetDistributed() : nullptr; }
    int GetStartPositionCount() const override { return 2; }
    void PlaceAtStartPosition(XDistributedObject&, int index) override
    {
        if (index < 0 || index >= 2)
            std::abort();
    }
    void PlayActorHit() override {}
    void SetMatchOptions(const NetworkMessage_GAME_OPTIONS&) override {}

    std::vector<std::unique_ptr<XPlayerNet>> copies;
    XPlayerUser* local = nullptr;
};

inline void CheckPlayer(XHumanoid& player)
{
    const int direction = player.GetDirectionClass();
    const float health = player.GetHealth();
    const auto within = [](float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; };
    if (direction < 0 || direction > XActorObject::DIR_BACKWARD || !std::isfinite(health) || health < 0.0f ||
        health > player.GetMaxHealth() || !within(player.GetSnapAmount(), 10.0f) ||
        !within(player.GetAimPitch(), 8.0f) || !within(player.GetCurrentGroundSpeed(), 100.0f) ||
        player.GetStance() < ANIM_CLASS_NONE || player.GetStance() > ANIM_CLASS_PRONE ||
        !std::isfinite(player.GetPosition().x) || player.GetReJumpCount() < 0)
        std::abort();
}

// The globals the step publishes, given back at its end: a test binary runs other tests after.
struct PublishedGlobals {
    XEngineClocks* clocks = g_pEngineClocks;
    XDistributedObjectManager* objects = g_pDistributedObjectMgr;
    XActorHost* actors = g_pActorHost;
    ~PublishedGlobals()
    {
        g_pEngineClocks = clocks;
        g_pDistributedObjectMgr = objects;
        g_pActorHost = actors;
    }
};

inline void RunPlayerMessage(const uint8_t* data, size_t size)
{
    const PublishedGlobals restore;
    struct Side {
        XEngineClocks clocks;
        XObjectRegistry::Scope registry;
        NullActorHost actors;
        RecordingNetworkManager network;
        PlayerCopyHost host;
        ManualNetworkClock clock;
        XDistributedObjectManager objects;
        XPlayerUser local{true};
        size_t baseCopies = 0;

        explicit Side(bool client)
        {
            g_pEngineClocks = &clocks;
            clocks.m_fGameTime = 1.0f;
            g_pDistributedObjectMgr = &objects;
            objects.SetNetworkManager(&network);
            objects.SetHost(&host);
            objects.SetClock(&clock);
            objects.SeedRandom(1);
            host.local = &local;
            local.SetTraitText("Actor.Health Points", "100");
            local.SetHealth(100.0f);
            actors.networkGame = true;
            actors.gameMode = 2;
            if (client) {
                network.BeClient(1);
                actors.networkHost = false;
                local.GetDistributed().SetObjectId(0x10002);
                local.RegisterWithNetwork();
                for (int id : {0x10000, 0x10001}) {
                    XDistributedObject* other = host.CreateNetworkPlayer("Other");
                    other->SetObjectId(id);
                    objects.AddObjectNoId(other);
                }
            } else {
                network.BeHost();
                actors.networkHost = true;
                local.RegisterWithNetwork();
                objects.AddPeer(3);
                objects.AddPeer(7);
            }
            baseCopies = host.copies.size();
        }
    };
    static Side* sides[2] = {new Side(false), new Side(true)};
    if (size < 2)
        return;
    Side& side = *sides[data[0] & 1];
    g_pEngineClocks = &side.clocks;
    g_pDistributedObjectMgr = &side.objects;
    g_pActorHost = &side.actors;
    static const int kSenders[2][4] = {{3, 7, 99, 0}, {1, 2, 99, 0}};
    const int sender = kSenders[data[0] & 1][(data[0] >> 1) & 3];
    const uint8_t type = kPlayerMessageTypes[data[1] % sizeof(kPlayerMessageTypes)];
    NetworkMessage* message = XMessageManager::GetInstance().AcquireMessage(type);
    if (!message)
        return;
    // The fields from the rest: every value the codecs can carry, whole or cut short.
    int length = static_cast<int>(size - 2);
    if (message->DecodeFields(data + 2, length))
        side.objects.HandleMessage(*message, sender);
    XMessageManager::GetInstance().ReleaseMessage(message);
    side.clocks.m_fGameTime += 0.05f;
    side.clock.Advance(0.05f);
    side.objects.Update(0.05f);
    CheckPlayer(side.local);
    for (const auto& copy : side.host.copies) {
        copy->GetDistributed().UpdateVariables(0.05f);
        CheckPlayer(*copy);
    }
    side.network.sent.clear();
    side.actors.sentMessages.clear();
    side.actors.hudEvents.clear();
    side.actors.soundCues.clear();
    while (side.host.copies.size() > side.baseCopies)
        side.objects.RemoveObjectById(side.host.copies.back()->GetDistributed().GetObjectId());
}

} // namespace fuzzing
