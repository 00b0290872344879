// The engine's distributed host makes a peer's player: a GAME_OBJECT_ADD of type 155 on a
// client becomes an XPlayerNet in the party, named from its creation data ("Nameless" when the
// name is empty), replicating the owner's twelve variables, and its removal takes it out of
// the party again.

#include "app/XEngineDistributedHost.h"
#include "core/XEngineClocks.h"
#include "core/XGlobalManagers.h"
#include "game/actors/XParty.h"
#include "game/actors/XPlayerNet.h"
#include "net/NetworkMessages.h"
#include "net/XDistributedObjectManager.h"
#include "objects/XObjectRegistry.h"
#include "support/DistributedObjectDoubles.h"
#include "support/NullActorHost.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Hands add and remove messages straight to a distributed object manager set up as a client, then
// looks in the party for the players that result. The constructor publishes the clocks, the party
// and the manager through the globals and connects the manager to its network and host, all before
// a message is handled. Add builds the creation message and Copy finds the player made from it by
// object id.
class EngineNetworkPlayer : public testing::Test {
protected:
    EngineNetworkPlayer()
        : m_savedParty(g_pParty), m_savedObjects(g_pDistributedObjectMgr), m_savedClocks(g_pEngineClocks)
    {
        // The initializer list has already saved the earlier globals, so they can be overwritten
        // from here on.
        clocks.m_fGameTime = 1.0f;
        g_pEngineClocks = &clocks;
        g_pParty = &party;
        g_pDistributedObjectMgr = &objects;
        network.BeClient(1);
        objects.SetNetworkManager(&network);
        objects.SetHost(&host);
    }
    ~EngineNetworkPlayer() override
    {
        // This body runs before the members are destroyed, so the globals are back on the earlier
        // objects by the time the party, the manager and the clocks go.
        g_pDistributedObjectMgr = m_savedObjects;
        g_pParty = m_savedParty;
        g_pEngineClocks = m_savedClocks;
    }

    bool Add(int objectId, const char* name)
    {
        PoolMessage<NetworkMessage_GAMEOBJECTADD> add(NETWORK_MSG_TYPE_GAME_OBJECT_ADD);
        add->m_typeId = 155;
        add->m_objectId = objectId;
        XPlayerNetNetworkInitMessage init;
        init.SetName(name);
        // Write is told the size of the message's buffer, and the count it returns becomes the
        // data length sent along with the creation data.
        add->m_dataLength = uint32_t(init.Write(add->m_data, int(sizeof(add->m_data))));
        return objects.HandleMessage(*add, 1);
    }
    XPlayerNet* Copy(int objectId) const
    {
        // The search goes through the party and not the object manager, so a hit also proves that
        // the player joined the party. Humanoids of other types fail the cast and are passed over.
        for (XHumanoid* humanoid : party.GetPlayers())
            if (auto* copy = XCast<XPlayerNet>(humanoid); copy && copy->GetDistributed().GetObjectId() == objectId)
                return copy;
        return nullptr;
    }

    XEngineClocks clocks;
    XObjectRegistry::Scope registry;
    NullActorHost actors;
    XParty party;
    RecordingNetworkManager network;
    XEngineDistributedHost host;
    // Declared last and so destroyed first, while the network manager and the host it was given
    // still exist.
    XDistributedObjectManager objects;

private:
    XParty* m_savedParty;
    XDistributedObjectManager* m_savedObjects;
    XEngineClocks* m_savedClocks;
};

}  // namespace

TEST_F(EngineNetworkPlayer, AnAddOfAPlayerMakesANamedCopyInThePartyAndARemovalTakesItAway)
{
    ASSERT_TRUE(Add(0x10001, "Harbour Master"));
    ASSERT_TRUE(Add(0x10002, ""));
    XPlayerNet* named = Copy(0x10001);
    XPlayerNet* nameless = Copy(0x10002);
    ASSERT_NE(named, nullptr);
    ASSERT_NE(nameless, nullptr);
    EXPECT_STREQ(named->GetName(), "Harbour Master");
    EXPECT_STREQ(nameless->GetName(), "Nameless");
    EXPECT_EQ(named->GetDistributed().GetTypeId(), 155);
    EXPECT_TRUE(named->GetDistributed().IsRemote());
    EXPECT_EQ(named->GetDistributed().GetVariableCount(), XPlayerNet::kVariableCount);
    EXPECT_EQ(objects.FindObject(0x10001), &named->GetDistributed());
    for (int kind = 0; kind < XHumanoid::kSkillTypes; ++kind)
        EXPECT_EQ(named->GetSkillLevel(kind), 1) << kind;
    EXPECT_NE(named->GetGun(), nullptr);

    PoolMessage<NetworkMessage_GAMEOBJECTREMOVE> remove(NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE);
    remove->m_objectId = 0x10001;
    EXPECT_TRUE(objects.HandleMessage(*remove, 1));
    // The copy is looked up again by id; the named pointer is not used after the removal, since
    // its object may be gone.
    EXPECT_EQ(Copy(0x10001), nullptr);
    EXPECT_EQ(objects.FindObject(0x10001), nullptr);
    // The removal goes by object id, so the second player must still be there.
    EXPECT_NE(Copy(0x10002), nullptr);
}
