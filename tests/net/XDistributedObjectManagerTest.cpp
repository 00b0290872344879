// The distributed object manager: ids, views per peer and what each peer is sent, the rate
// of state messages, relaying, and the check of every peer message before anything acts on
// it, on the host and on a client.

#include "support/DistributedObjectDoubles.h"
#include "support/ManualNetworkClock.h"
#include "support/RecordingNetworkLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// These are connection handles. The objects have ids of their own, so a peer's handle and its
// player's id are different numbers.
constexpr int kPeerA = 3;
constexpr int kPeerB = 7;  // joins with a name longer than 15 characters
constexpr int kHostConnection = 1;

// Wires the manager to a recording network, a test host and a manual clock. Nothing is sent for
// real: tests pass messages to HandleMessage with a sender's handle and read back what the manager
// tried to send.
class DistributedManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects.SetNetworkManager(&network);
        objects.SetHost(&host);
        objects.SetClock(&clock);
        // A fixed seed makes the random start positions the same on every run.
        objects.SeedRandom(5);
    }

    // The clock and the update get the same step, so a timer kept by either one agrees. The
    // default of 0.01 s is five times finer than the 0.05 s between state messages, which makes
    // that limit visible.
    void Frames(int count, float step = 0.01f)
    {
        for (int i = 0; i < count; ++i) {
            clock.Advance(step);
            objects.Update(step);
        }
    }

    // Finds messages addressed to one handle. Those sent to all peers but one are recorded with
    // 'except' instead, so tests of relaying look at network.OfType.
    std::vector<RecordingNetworkManager::Sent> SentTo(int handle, int type) const
    {
        std::vector<RecordingNetworkManager::Sent> out;
        for (const auto& s : network.OfType(type))
            if (s.handle == handle)
                out.push_back(s);
        return out;
    }

    // The manager is declared last and so is destroyed first, while the network, host and clock it
    // points to still exist.
    RecordingNetworkManager network;
    TestObjectHost host;
    ManualNetworkClock clock;
    XDistributedObjectManager objects;
};

class HostSide : public DistributedManager {
protected:
    void SetUp() override
    {
        // The base must run first: without a network manager, AddObject would number from 0
        // instead of from the host's first id.
        DistributedManager::SetUp();
        network.BeHost();
        // Added before any peer, so the host's player takes the first host id and peer A's player
        // the next one.
        ASSERT_TRUE(objects.AddObject(&local.object));
        ASSERT_TRUE(objects.AddPeer(kPeerA));
        // AddPeer has the host create a player. This finds the test's own TestPlayer behind the
        // object the view holds.
        peerA = host.Created(objects.FindView(kPeerA)->GetPlayer());
        ASSERT_NE(peerA, nullptr);
    }

    // The handle must belong to a current peer, since FindView returns null for any other. Tests
    // that remove a peer read its player's id beforehand.
    XDistributedObject* PeerPlayer(int handle) { return objects.FindView(handle)->GetPlayer(); }

    // Belongs to the derived fixture, so it is destroyed before the manager while still
    // registered. An object's destruction takes it off the manager's list.
    TestPlayer local{"Host"};
    TestPlayer* peerA = nullptr;
};

// The local player is reached through host.local and is not added to the manager. Its id stays 0
// until the host assigns one or a test sets it.
class ClientSide : public DistributedManager {
protected:
    void SetUp() override
    {
        DistributedManager::SetUp();
        network.BeClient(kHostConnection);
        host.local = &local;
    }

    TestPlayer local{"Client"};
};

TEST(DistributedObjectIds, ObjectsAddedBeforeTheNetworkManagerTakeEvenIdsInOrder)
{
    RecordingNetworkLog log;
    XDistributedObjectManager objects;
    // Declared after the manager, so they are destroyed first, while the manager they are
    // registered with still exists.
    XDistributedObject a, b, c;
    for (XDistributedObject* o : {&a, &b, &c})
        EXPECT_TRUE(objects.AddObject(o));
    // A second add of the same object is refused and logs nothing: the log below holds just the
    // three successful ones.
    EXPECT_FALSE(objects.AddObject(&b));
    EXPECT_EQ(a.GetObjectId(), 0);
    EXPECT_EQ(b.GetObjectId(), 2);
    EXPECT_EQ(c.GetObjectId(), 4);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"XDOM: AddObject Rand: 0\n", "XDOM: AddObject Rand: 2\n",
                                                     "XDOM: AddObject Rand: 4\n"}));
    // The object is listed already, so adding it without an id fails as well.
    EXPECT_FALSE(objects.AddObjectNoId(&a));
    EXPECT_FALSE(objects.RemoveObject(&a));  // nothing replicates without a network manager
}

TEST_F(HostSide, APeerLearnsItsPlayerByIdAssignAndNeverByAdd)
{
    // Ids on the host count up from kFirstHostId in the order of adding: the host's player first,
    // then peer A's.
    EXPECT_EQ(local.object.GetObjectId(), XDistributedObjectManager::kFirstHostId);
    const XDistributedObject* player = PeerPlayer(kPeerA);
    EXPECT_EQ(player->GetObjectId(), XDistributedObjectManager::kFirstHostId + 1);
    EXPECT_EQ(peerA->name, "Peer");
    // The ASSIGN is sent during AddPeer, before any frame has run, so the peer can learn its own
    // id before the first update.
    const auto assigns = SentTo(kPeerA, NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN);
    ASSERT_EQ(assigns.size(), 1u);
    EXPECT_EQ(assigns[0].flags, kMessageFlagReliable);
    EXPECT_EQ(network.Decode<NetworkMessage_GAMEOBJECTIDASSIGN>(assigns[0])->m_objectId, player->GetObjectId());
    EXPECT_FALSE(objects.AddPeer(kPeerA));

    ASSERT_TRUE(objects.AddPeer(kPeerB));
    TestPlayer* peerB = host.Created(PeerPlayer(kPeerB));
    // The name is cut to its first 15 characters; "AnExtremelyLong" is exactly that long.
    EXPECT_EQ(peerB->name, "AnExtremelyLong");
    // An update gives the manager its chance to send the objects that were there before a peer and
    // those that came after it.
    Frames(1);

    // Each peer hears of every object but its own player, reliably, with its state after.
    for (int handle : {kPeerA, kPeerB}) {
        SCOPED_TRACE(handle);
        std::vector<int> added;
        for (const auto& s : SentTo(handle, NETWORK_MSG_TYPE_GAME_OBJECT_ADD)) {
            EXPECT_EQ(s.flags, kMessageFlagReliable);
            added.push_back(network.Decode<NetworkMessage_GAMEOBJECTADD>(s)->m_objectId);
        }
        std::vector<int> expected;
        // Expected in the order of registration: peer A hears of the host's player and then B's,
        // peer B of the host's player and then A's. The comparison checks the order too.
        for (XDistributedObject* o : {&local.object, PeerPlayer(kPeerA), PeerPlayer(kPeerB)})
            if (o != PeerPlayer(handle))
                expected.push_back(o->GetObjectId());
        EXPECT_EQ(added, expected);
        // As many states as adds, so a peer can place an object at once and need not wait for it
        // to move.
        EXPECT_EQ(SentTo(handle, NETWORK_MSG_TYPE_GAME_OBJECT_STATE).size(), expected.size());
    }
    // The creation data names the player, cut to 15 characters.
    for (const auto& s : SentTo(kPeerA, NETWORK_MSG_TYPE_GAME_OBJECT_ADD)) {
        auto add = network.Decode<NetworkMessage_GAMEOBJECTADD>(s);
        if (add->m_objectId != PeerPlayer(kPeerB)->GetObjectId())
            continue;
        // Room for 15 characters and the terminator.
        char name[16];
        ASSERT_TRUE(XPlayerNetNetworkInitMessage::ReadName(add->m_data, add->m_dataLength, name));
        EXPECT_STREQ(name, "AnExtremelyLong");
    }
}

TEST_F(HostSide, StateGoesToEachPeerAtMostEveryTwentiethSecondAndReliablyOnlyForMode6)
{
    // Declared before the object, which keeps a pointer to it and so must be destroyed first.
    XPlacement hologramPlacement;
    XDistributedObject hologram;
    hologram.SetTypeId(kTypeIdHologram);
    hologram.SetReplicationMode(XDistributedObject::REPLICATION_RELIABLE);
    hologram.AddPlacementVariable(&hologramPlacement);
    ASSERT_TRUE(objects.AddObject(&hologram));
    // This frame sends the hologram's add and first state. They are cleared so that only the
    // changes below are counted.
    Frames(1);
    network.sent.clear();

    // 20 frames of 0.01 s, both objects moving every frame: 0.2 s of game time.
    for (int i = 1; i <= 20; ++i) {
        // A new value every frame means there is something to send each time, so only the rate
        // limit can hold the count down.
        local.placement.matrix.m[3][0] = float(i);
        hologramPlacement.matrix.m[3][1] = float(i);
        Frames(1);
    }
    int playerStates = 0, hologramStates = 0;
    for (const auto& s : SentTo(kPeerA, NETWORK_MSG_TYPE_GAME_OBJECT_STATE)) {
        auto state = network.Decode<NetworkMessage_GAMEOBJECTSTATE>(s);
        if (state->m_objectId == local.object.GetObjectId()) {
            ++playerStates;
            EXPECT_EQ(s.flags, 0);
        } else {
            ++hologramStates;
            EXPECT_EQ(s.flags, kMessageFlagReliable);
        }
    }
    // 0.2 s at one message per 0.05 s makes four. One fewer is allowed because the interval runs
    // from the state already sent above and the steps are rounded.
    EXPECT_GE(playerStates, 3);
    EXPECT_LE(playerStates, 4);
    // The reliable mode changes how a state is sent, not how often.
    EXPECT_EQ(hologramStates, playerStates);

    // Nothing moves: after the last change has gone, nothing more is sent.
    Frames(20);
    // The last change may have been held back by the rate limit, so the first 20 still frames give
    // it time to go. The next 20 must stay empty.
    network.sent.clear();
    Frames(20);
    EXPECT_TRUE(network.OfType(NETWORK_MSG_TYPE_GAME_OBJECT_STATE).empty());
}

TEST_F(HostSide, APeersActionIsDoneByItsOwnPlayerAndRelayedToEveryOtherPeerAsIt)
{
    ASSERT_TRUE(objects.AddPeer(kPeerB));
    network.sent.clear();
    PoolMessage<NetworkMessage_GAME_FIRE> fire(NETWORK_MSG_TYPE_GAME_FIRE);
    fire->m_aim = Vec3{1.0f, 2.0f, 3.0f};
    fire->m_barrel = 1;
    fire->m_typeId = kTypeIdPlayer;
    fire->m_objectId = local.object.GetObjectId();  // claims to be the host's player
    // The sender's handle decides who acts, whatever id the message carries.
    ASSERT_TRUE(objects.HandleMessage(*fire, kPeerA));
    EXPECT_EQ(peerA->actions, (std::vector<std::string>{"fire 1"}));
    EXPECT_TRUE(local.actions.empty());
    const auto relayed = network.OfType(NETWORK_MSG_TYPE_GAME_FIRE);
    ASSERT_EQ(relayed.size(), 1u);
    // Relayed as a single send to all but the peer it came from, which has fired already on its
    // own side.
    EXPECT_EQ(relayed[0].except, kPeerA);
    EXPECT_EQ(relayed[0].flags, kMessageFlagReliable);
    // The relayed copy carries the id of the sender's player in place of the claimed one. Without
    // this, the other peers would see the host's player shoot.
    EXPECT_EQ(network.Decode<NetworkMessage_GAME_FIRE>(relayed[0])->m_objectId, PeerPlayer(kPeerA)->GetObjectId());

    PoolMessage<NetworkMessage_GAME_ANIMJUMP> jump(NETWORK_MSG_TYPE_GAME_ANIMJUMP);
    jump->m_jumpKind = 3;
    EXPECT_TRUE(objects.HandleMessage(*jump, kPeerA));
    EXPECT_EQ(peerA->actions.back(), "jump 3");
}

TEST_F(HostSide, OutOfRangeActionsAreDroppedUnsentAndUndone)
{
    network.sent.clear();
    PoolMessage<NetworkMessage_GAME_FIRE> fire(NETWORK_MSG_TYPE_GAME_FIRE);
    fire->m_aim = Vec3{};
    fire->m_barrel = 2;  // the gun has two barrels
    EXPECT_FALSE(objects.HandleMessage(*fire, kPeerA));
    // The barrel is made valid again so that the aim is the only reason left to refuse. Each case
    // has a single thing wrong with it.
    fire->m_barrel = 0;
    fire->m_aim = Vec3{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    EXPECT_FALSE(objects.HandleMessage(*fire, kPeerA));
    fire->m_aim = Vec3{std::numeric_limits<float>::infinity(), 0.0f, 0.0f};
    EXPECT_FALSE(objects.HandleMessage(*fire, kPeerA));
    PoolMessage<NetworkMessage_GAME_SWITCHWEAPONS> weapons(NETWORK_MSG_TYPE_GAME_SWITCHWEAPONS);
    weapons->m_weapon = 5;
    EXPECT_FALSE(objects.HandleMessage(*weapons, kPeerA));
    // A shot its gun could not fire yet (its refire time, its energy) is neither done nor relayed.
    peerA->canFire = false;
    // The same aim and barrel are accepted in the test above, so canFire alone makes the
    // difference.
    fire->m_aim = Vec3{1.0f, 2.0f, 3.0f};
    fire->m_barrel = 1;
    EXPECT_FALSE(objects.HandleMessage(*fire, kPeerA));
    // Checked once after all the refusals, so one action done or relayed in any of the cases would
    // show.
    EXPECT_TRUE(peerA->actions.empty());
    EXPECT_TRUE(network.sent.empty());
}

TEST_F(HostSide, TheHostTakesFromPeersOnlyWhatAClientMaySend)
{
    network.sent.clear();
    const int hostPlayer = local.object.GetObjectId();
    // SetUp has already had a player created for peer A, so the count is compared with this and
    // not with zero.
    const size_t createdBefore = host.created.size();
    for (int type : {19, 20, 21, 31, 35, 36, 37, 38, 39, 40}) {
        SCOPED_TRACE(type);
        NetworkMessage* message = XMessageManager::GetInstance().AcquireMessage(type);
        // The add gets a known type and the remove an object that exists, so that either would do
        // something if the sender's role were not checked.
        if (type == NETWORK_MSG_TYPE_GAME_OBJECT_ADD)
            static_cast<NetworkMessage_GAMEOBJECTADD*>(message)->m_typeId = kTypeIdPlayer;
        if (type == NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE)
            static_cast<NetworkMessage_GAMEOBJECTREMOVE*>(message)->m_objectId = hostPlayer;
        EXPECT_FALSE(objects.HandleMessage(*message, kPeerA));
        XMessageManager::GetInstance().ReleaseMessage(message);
    }
    // The state behind each refusal is checked as well as the return value: the host's player is
    // still listed, nothing was created, and the options and hits are untouched.
    EXPECT_EQ(objects.FindObject(hostPlayer), &local.object);
    EXPECT_EQ(host.created.size(), createdBefore);
    EXPECT_EQ(host.optionsTime, -1);
    EXPECT_EQ(host.actorHits, 0);

    // A handle without a peer entry is nobody, whatever it sends.
    PoolMessage<NetworkMessage_GAME_SWITCHHANDS> hands(NETWORK_MSG_TYPE_GAME_SWITCHHANDS);
    EXPECT_FALSE(objects.HandleMessage(*hands, 99));
    EXPECT_FALSE(objects.HandleMessage(*hands, 0));
    EXPECT_TRUE(network.sent.empty());
    // The same message is taken from a real peer, so the two refusals above came from the handle
    // alone.
    EXPECT_TRUE(objects.HandleMessage(*hands, kPeerA));
}

TEST_F(HostSide, APeersStateIsReadOnlyForItsOwnPlayerAndOnlyWhole)
{
    // The peer's side of its own player: the same variables, moved.
    TestPlayer remote;
    remote.placement.matrix.m[3][0] = 12.0f;
    remote.health = 40.0f;
    PoolMessage<NetworkMessage_GAMEOBJECTSTATE> state(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
    state->m_typeId = kTypeIdPlayer;
    state->m_stateLength = uint32_t(remote.object.WriteState(state->m_state, int(kObjectStateCapacity)));

    // Three refusals follow, each with one thing wrong: another player's id, another type, and a
    // length one byte short.
    state->m_objectId = local.object.GetObjectId();  // about someone else
    EXPECT_FALSE(objects.HandleMessage(*state, kPeerA));
    state->m_objectId = PeerPlayer(kPeerA)->GetObjectId();
    state->m_typeId = kTypeIdHologram;
    EXPECT_FALSE(objects.HandleMessage(*state, kPeerA));
    state->m_typeId = kTypeIdPlayer;
    const uint32_t whole = state->m_stateLength;
    state->m_stateLength = whole - 1;
    EXPECT_FALSE(objects.HandleMessage(*state, kPeerA));
    // Still the starting value: a state cut short is refused before any of it is applied.
    EXPECT_EQ(peerA->health, 100.0f);
    state->m_stateLength = whole;
    EXPECT_TRUE(objects.HandleMessage(*state, kPeerA));
    Frames(20);  // the interpolated kinds arrive within 0.1 s
    // The placement and the health glide to their targets, so they are compared with a tolerance,
    // and only after the frames above.
    EXPECT_NEAR(peerA->placement.matrix.m[3][0], 12.0f, 0.01f);
    EXPECT_NEAR(peerA->health, 40.0f, 0.001f);
}

// A peer's placement farther than its player could have gone since the last one taken is
// refused whole; the time that passes widens the reach, as walking there would take.
TEST_F(HostSide, APeersPlacementBeyondItsPlayersReachIsRefusedUntilItCouldBeThere)
{
    peerA->reach = 10.0f;   // units a second, beside the snap distance
    const float snap = XDistributedVariable::kSnapDistance;
    // Sends one state as peer A with the given x and reports whether it was taken. Each call lets
    // 0.2 s pass, which at 10 units a second adds 2 units to the reach.
    auto stateAt = [&](float x, float health) {
        TestPlayer remote;
        remote.placement.matrix.m[3][0] = x;
        remote.health = health;
        auto* state = XMessageManager::GetInstance().Acquire<NetworkMessage_GAMEOBJECTSTATE>(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
        state->m_typeId = kTypeIdPlayer;
        state->m_objectId = PeerPlayer(kPeerA)->GetObjectId();
        state->m_stateLength = uint32_t(remote.object.WriteState(state->m_state, int(kObjectStateCapacity)));
        const bool taken = objects.HandleMessage(*state, kPeerA);
        XMessageManager::GetInstance().ReleaseMessage(state);
        Frames(20);   // 0.2 s: the glide ends
        return taken;
    };
    // The distances are given relative to the snap distance. The fourth step lies 3 units on from
    // the first, while the 0.6 s since then alone allow 6. The refused teleports in between have
    // not moved the point the reach is measured from.
    const struct {
        const char* name;
        float x;
        bool taken;
    } kSteps[] = {
        {"within the snap distance", snap - 1.0f, true},
        {"a teleport", 5000.0f, false},
        {"the same teleport once more", 5000.0f, false},
        {"a step on from where it stands", snap + 2.0f, true},
        {"a jump across the world", -3000.0f, false},
    };
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.name);
        // A refused step must leave the player where it stood, so its place is read before
        // sending.
        const float before = peerA->placement.matrix.m[3][0];
        EXPECT_EQ(stateAt(step.x, 50.0f), step.taken);
        EXPECT_NEAR(peerA->placement.matrix.m[3][0], step.taken ? step.x : before, 0.01f);
        // The flag follows the latest state: set by a refusal and cleared by the next one taken.
        EXPECT_EQ(objects.IsPeerPlacementRefused(kPeerA), !step.taken);
    }
    // After long enough a walk could have got it there.
    Frames(500);   // 5 s at 10 units a second and 0.2 s a step above
    // The 5 s just passed add only some 50 units, far too few for 5,000.
    EXPECT_FALSE(stateAt(5000.0f, 50.0f));
    // 600 s at 10 units a second allow 6,000 units, which covers the distance. Only the clock
    // moves and no update runs, so the reach is measured by the clock.
    clock.Advance(600.0f);
    EXPECT_TRUE(stateAt(5000.0f, 50.0f));
    EXPECT_FALSE(objects.IsPeerPlacementRefused(kPeerA));
}

TEST_F(HostSide, ALoadedPeerIsPlacedAtARandomStartAndToldWhich)
{
    RecordingNetworkLog log;
    PoolMessage<NetworkMessage_GAME_CLIENT_LOADED> loaded(NETWORK_MSG_TYPE_GAME_CLIENT_LOADED);
    // With no start to choose from the report is refused, and it does not use up the peer's one
    // report: the same message succeeds below.
    host.startPositions = 0;
    EXPECT_FALSE(objects.HandleMessage(*loaded, kPeerA));
    EXPECT_TRUE(host.placed.empty());

    host.startPositions = 4;
    ASSERT_TRUE(objects.AddPeer(kPeerB));
    // Cleared after peer B joined, so that only the answers to the report remain.
    network.sent.clear();
    ASSERT_TRUE(objects.HandleMessage(*loaded, kPeerA));
    ASSERT_EQ(host.placed.size(), 1u);
    // The start is chosen at random, so the test reads which one it was and expects the log line
    // and the RESPAWN to name the same.
    const int index = host.placed[0].second;
    EXPECT_EQ(host.placed[0].first, PeerPlayer(kPeerA)->GetObjectId());
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 4);
    EXPECT_TRUE(log.Contains("WAYPOINT: " + std::to_string(index) + "\n"));
    // The loaded peer gets the index of its start, while the other peers get the player's new
    // state, sent reliably in one message to all but that peer.
    const auto respawn = SentTo(kPeerA, NETWORK_MSG_TYPE_GAME_RESPAWN);
    ASSERT_EQ(respawn.size(), 1u);
    EXPECT_EQ(network.Decode<NetworkMessage_GAME_RESPAWN>(respawn[0])->m_waypoint, index);
    const auto states = network.OfType(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].except, kPeerA);
    EXPECT_EQ(states[0].flags, kMessageFlagReliable);

    // Once per area load: a peer cannot respawn itself at will; the host's next load lets the
    // next report place it again.
    network.sent.clear();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(objects.HandleMessage(*loaded, kPeerA));
    EXPECT_EQ(host.placed.size(), 1u);
    EXPECT_TRUE(network.OfType(NETWORK_MSG_TYPE_GAME_RESPAWN).empty());
    EXPECT_TRUE(objects.HandleMessage(*loaded, kPeerB)) << "each peer has its own";
    // Called for the host's next area load; it lets each peer's next report count once more.
    objects.ExpectPeersLoaded();
    EXPECT_TRUE(objects.HandleMessage(*loaded, kPeerA));
    EXPECT_FALSE(objects.HandleMessage(*loaded, kPeerA));
    // Peer A, peer B and peer A again; the refused reports in between placed nobody.
    EXPECT_EQ(host.placed.size(), 3u);
}

TEST_F(HostSide, ALostPeerTakesItsPlayerAndWhatItOwnedFromEveryOtherPeer)
{
    ASSERT_TRUE(objects.AddPeer(kPeerB));
    XPlacement hologramPlacement;
    XDistributedObject hologram;
    hologram.SetTypeId(kTypeIdHologram);
    hologram.AddPlacementVariable(&hologramPlacement);
    // Ownership is held as the id of the owner's player, and that is how the hologram is found
    // when peer A leaves.
    hologram.SetOwnerId(PeerPlayer(kPeerA)->GetObjectId());
    ASSERT_TRUE(objects.AddObject(&hologram));
    Frames(1);
    // Read before the removal, since neither the view nor the player exists afterwards.
    const int playerId = PeerPlayer(kPeerA)->GetObjectId();
    network.sent.clear();

    ASSERT_TRUE(objects.RemovePeer(kPeerA));
    EXPECT_EQ(objects.FindView(kPeerA), nullptr);
    EXPECT_EQ(objects.FindObject(playerId), nullptr);
    // The hologram is only taken off the list. It is a local variable of this test, still alive
    // and with its id unchanged.
    EXPECT_EQ(objects.FindObject(hologram.GetObjectId()), nullptr);
    // Only peer A's player was created by the host, so it is the only one handed back to be
    // destroyed.
    EXPECT_EQ(host.destroyed, 1);
    std::vector<int> removed;
    for (const auto& s : SentTo(kPeerB, NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE))
        removed.push_back(network.Decode<NetworkMessage_GAMEOBJECTREMOVE>(s)->m_objectId);
    // What the player owned is removed first and the player last, so no peer holds an object whose
    // owner is gone already.
    EXPECT_EQ(removed, (std::vector<int>{hologram.GetObjectId(), playerId}));
    EXPECT_EQ(objects.GetObjectCount(), 2);  // the host's player and peer B's
    EXPECT_FALSE(objects.RemovePeer(kPeerA));
}

TEST_F(HostSide, AnObjectDestroyedWhileRegisteredLeavesTheListAndThePeers)
{
    Frames(1);
    network.sent.clear();
    // Kept outside the block, because the object is gone when the id is looked up.
    int id;
    {
        XPlacement placement;
        XDistributedObject transient;
        transient.AddPlacementVariable(&placement);
        ASSERT_TRUE(objects.AddObject(&transient));
        // Peer A hears of the object here, so its end has to be reported to that peer.
        Frames(1);
        id = transient.GetObjectId();
    }
    EXPECT_EQ(objects.FindObject(id), nullptr);
    ASSERT_EQ(SentTo(kPeerA, NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE).size(), 1u);
    // One more update, which would touch freed memory if the list still held the object.
    Frames(1);
}

TEST_F(ClientSide, OnlyTheHostIsHeard)
{
    PoolMessage<NetworkMessage_GAMEOBJECTIDASSIGN> assign(NETWORK_MSG_TYPE_GAME_OBJECT_ID_ASSIGN);
    assign->m_objectId = 0x10005;
    // Handle 2 is another connection and 0 is none. Both are refused, and the id stays 0 until the
    // message comes from the host's connection.
    EXPECT_FALSE(objects.HandleMessage(*assign, 2));
    EXPECT_FALSE(objects.HandleMessage(*assign, 0));
    EXPECT_EQ(local.object.GetObjectId(), 0);
    EXPECT_TRUE(objects.HandleMessage(*assign, kHostConnection));
    EXPECT_EQ(local.object.GetObjectId(), 0x10005);

    PoolMessage<NetworkMessage_GAME_CLIENT_LOADED> loaded(NETWORK_MSG_TYPE_GAME_CLIENT_LOADED);
    // This report goes from a client to the host, so a client refuses it even from the right
    // sender.
    EXPECT_FALSE(objects.HandleMessage(*loaded, kHostConnection));
}

TEST_F(ClientSide, AddedPlayersAreNamedFromTheirCreationDataOrNameless)
{
    PoolMessage<NetworkMessage_GAMEOBJECTADD> add(NETWORK_MSG_TYPE_GAME_OBJECT_ADD);
    add->m_typeId = kTypeIdPlayer;
    add->m_objectId = 0x10001;
    // No creation data at all, so the player is still created but gets the stand-by name.
    add->m_dataLength = 0;
    ASSERT_TRUE(objects.HandleMessage(*add, kHostConnection));
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_EQ(host.created[0]->name, "Nameless");
    EXPECT_EQ(objects.FindObject(0x10001), &host.created[0]->object);
    EXPECT_TRUE(objects.FindObject(0x10001)->IsRemote());
    EXPECT_FALSE(objects.HandleMessage(*add, kHostConnection));  // known already

    add->m_objectId = 0x10002;
    // 24 bytes are announced and none of them is a zero, so the reader has to stop by itself. It
    // takes 15 characters.
    add->m_dataLength = 24;
    std::memset(add->m_data, 'n', sizeof(add->m_data));  // no terminator anywhere
    ASSERT_TRUE(objects.HandleMessage(*add, kHostConnection));
    EXPECT_EQ(host.created[1]->name, std::string(15, 'n'));

    add->m_objectId = 0x10003;
    add->m_typeId = kTypeIdHologram;  // for the hologram manager, not this table
    EXPECT_FALSE(objects.HandleMessage(*add, kHostConnection));

    PoolMessage<NetworkMessage_GAMEOBJECTREMOVE> remove(NETWORK_MSG_TYPE_GAME_OBJECT_REMOVE);
    remove->m_objectId = 0x10001;
    EXPECT_TRUE(objects.HandleMessage(*remove, kHostConnection));
    EXPECT_EQ(objects.FindObject(0x10001), nullptr);
    EXPECT_EQ(host.destroyed, 1);
}

TEST_F(ClientSide, RespawnAndStatisticsNameTheLocalPlayerAndAStartThatExists)
{
    // The messages below are matched against this id, so without it the valid respawn would be
    // refused too.
    local.object.SetObjectId(0x10004);
    PoolMessage<NetworkMessage_GAME_RESPAWN> respawn(NETWORK_MSG_TYPE_GAME_RESPAWN);
    respawn->m_objectId = 0x10004;
    // One below the first start, one past the last, and a very large index. Index 3, the last
    // start, is taken below.
    for (int index : {-1, 4, 1 << 30}) {
        respawn->m_waypoint = index;
        EXPECT_FALSE(objects.HandleMessage(*respawn, kHostConnection)) << index;
    }
    respawn->m_waypoint = 3;
    EXPECT_TRUE(objects.HandleMessage(*respawn, kHostConnection));
    // Exactly one placement, so the three refused indices moved nobody.
    EXPECT_EQ(host.placed, (std::vector<std::pair<int, int>>{{0x10004, 3}}));
    // The index is still the valid 3, so the refusal comes from the id alone.
    respawn->m_objectId = 0x10009;
    EXPECT_FALSE(objects.HandleMessage(*respawn, kHostConnection));

    PoolMessage<NetworkMessage_GAME_PLAYER_STATS> stats(NETWORK_MSG_TYPE_GAME_PLAYER_STATS);
    stats->m_objectId = 0x10004;
    stats->m_value = 25.0f;
    EXPECT_TRUE(objects.HandleMessage(*stats, kHostConnection));
    EXPECT_EQ(local.actions, (std::vector<std::string>{"stat 25"}));
}

TEST_F(ClientSide, ScoresDeathsOptionsAndHitsReachWhatTheyName)
{
    PoolMessage<NetworkMessage_GAMEOBJECTADD> add(NETWORK_MSG_TYPE_GAME_OBJECT_ADD);
    add->m_typeId = kTypeIdPlayer;
    add->m_objectId = 0x10001;
    ASSERT_TRUE(objects.HandleMessage(*add, kHostConnection));
    TestPlayer& other = *host.created[0];

    PoolMessage<NetworkMessage_GAME_SCORE> score(NETWORK_MSG_TYPE_GAME_SCORE);
    // Reset comes first because only two of the slots are filled here.
    score->Reset();
    score->m_objectIds[0] = 0x10001;
    score->m_firstScores[0] = 4;
    score->m_secondScores[0] = 1;
    score->m_objectIds[1] = 0x7777;  // unknown: skipped
    // The unknown id in the second slot does not spoil the message: the first player still gets
    // its scores.
    EXPECT_TRUE(objects.HandleMessage(*score, kHostConnection));
    PoolMessage<NetworkMessage_GAME_PLAYER_DEATH> death(NETWORK_MSG_TYPE_GAME_PLAYER_DEATH);
    death->m_typeId = kTypeIdPlayer;
    death->m_objectId = 0x10001;
    EXPECT_TRUE(objects.HandleMessage(*death, kHostConnection));
    EXPECT_EQ(other.actions, (std::vector<std::string>{"scores 4 1", "die"}));

    PoolMessage<NetworkMessage_GAME_FIRE> fire(NETWORK_MSG_TYPE_GAME_FIRE);
    fire->m_typeId = kTypeIdPlayer;
    fire->m_objectId = 0x10001;
    fire->m_aim = Vec3{};
    fire->m_barrel = 1;
    // On a client the id in the message picks the player, since all messages come from the host.
    // On the host the sender's handle picks it instead.
    EXPECT_TRUE(objects.HandleMessage(*fire, kHostConnection));
    EXPECT_EQ(other.actions.back(), "fire 1");
    EXPECT_TRUE(network.OfType(NETWORK_MSG_TYPE_GAME_FIRE).empty());  // a client relays nothing

    PoolMessage<NetworkMessage_GAME_OPTIONS> options(NETWORK_MSG_TYPE_GAME_OPTIONS);
    options->m_options[0] = 6;
    EXPECT_TRUE(objects.HandleMessage(*options, kHostConnection));
    EXPECT_EQ(host.optionsTime, 6);
    PoolMessage<NetworkMessage_GAME_ACTOR_HIT> hit(NETWORK_MSG_TYPE_GAME_ACTOR_HIT);
    EXPECT_TRUE(objects.HandleMessage(*hit, kHostConnection));
    EXPECT_EQ(host.actorHits, 1);
}

// The local player is this machine's: a host's state for it, listed or not, moves nothing.
TEST_F(ClientSide, AStateForTheLocalPlayerIsIgnored)
{
    local.object.SetObjectId(0x10004);
    TestPlayer elsewhere;
    // Far from the local player's 0, so a state wrongly applied would show at once, even if only
    // part of the glide had passed.
    elsewhere.placement.matrix.m[3][0] = 1e6f;
    PoolMessage<NetworkMessage_GAMEOBJECTSTATE> state(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
    state->m_typeId = kTypeIdPlayer;
    state->m_objectId = 0x10004;
    state->m_stateLength = uint32_t(elsewhere.object.WriteState(state->m_state, int(kObjectStateCapacity)));
    EXPECT_FALSE(objects.HandleMessage(*state, kHostConnection));
    // The first refusal was for a player the manager did not list. Now it is listed and can be
    // found by its id, and the state must still be refused.
    ASSERT_TRUE(objects.AddObject(&local.object)) << "registered as well";
    EXPECT_FALSE(objects.HandleMessage(*state, kHostConnection));
    // Frames for a glide to show: an accepted state might not move the player until an update
    // runs.
    Frames(5);
    EXPECT_EQ(local.placement.matrix.m[3][0], 0.0f);
    objects.RemoveObject(&local.object);
}

TEST_F(ClientSide, TheLocalPlayersStateGoesToTheHostUnreliablyAtMostEveryTwentiethSecond)
{
    // The player is not added to the manager: it is found through host.local and sent under this
    // id.
    local.object.SetObjectId(0x10004);
    for (int i = 1; i <= 20; ++i) {
        local.placement.matrix.m[3][2] = float(i);
        Frames(1);
    }
    const auto states = network.OfType(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
    // 20 frames of 0.01 s make 0.2 s, which at one message per 0.05 s gives four, or three by the
    // rounding of the steps.
    EXPECT_GE(states.size(), 3u);
    EXPECT_LE(states.size(), 4u);
    for (const auto& s : states) {
        // The state is recorded with handle 0 and not with the number of the host's connection, so
        // SentTo with that number would not find it.
        EXPECT_EQ(s.handle, 0);
        EXPECT_EQ(s.flags, 0);
        auto state = network.Decode<NetworkMessage_GAMEOBJECTSTATE>(s);
        EXPECT_EQ(state->m_objectId, 0x10004);
        EXPECT_EQ(state->m_typeId, kTypeIdPlayer);
    }
}

} // namespace
