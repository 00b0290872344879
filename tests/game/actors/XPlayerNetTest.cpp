// The local player's registration, state and events, and the networked copy that applies them:
// the same variables on both sides, a state read back byte for byte, every player message,
// the host's relay and its checks, and the copy's reports to its owner.

#include "ActorTestSupport.h"
#include "ForgedPlayerState.h"

#include "game/actors/XParty.h"
#include "game/actors/XPlayerNet.h"
#include "game/actors/XPlayerUser.h"
#include "net/NetworkMessages.h"
#include "net/XDistributedObjectManager.h"
#include "support/DistributedObjectDoubles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// The owner's members a test sets directly.
struct OwnerPlayer : XPlayerUser {
    OwnerPlayer() : XPlayerUser(true) {}
    // Writes the members directly, so a test can give the owner a value such as direction class
    // 12. Snap active, ground speed 3.25 and air control 0.05 are the same for every caller and
    // non-zero, so they leave a mark in the written state too.
    void SetReplicated(int direction, int stance, float snap, bool leftHand)
    {
        m_directionClass = direction;
        m_stance = stance;
        m_snapAmount = snap;
        m_snapActive = true;
        m_leftHand = leftHand;
        m_groundSpeed = 3.25f;
        m_airControl = 0.05f;
    }
};

// The engine's way of making a peer's copy, with the copies kept here.
class CopyHost final : public XDistributedObjectHost {
public:
    // The copy gets its name and its variables before its distributed part is handed back, because
    // the caller can be sent a state for it straight away. The returned pointer points into the
    // copy, so it stays valid while the copy sits in 'copies'.
    XDistributedObject* CreateNetworkPlayer(const char* name) override
    {
        auto* copy = new XPlayerNet();
        copy->SetName(name);
        copy->AddNetworkVariables();
        copies.emplace_back(copy);
        return &copy->GetDistributed();
    }
    // Does nothing on purpose: a copy stays in 'copies', and a test's pointer to it stays good,
    // until the fixture clears the list.
    void DestroyNetworkPlayer(XDistributedObject*) override {}
    XDistributedObject* GetLocalPlayer() override { return local ? &local->GetDistributed() : nullptr; }
    int GetStartPositionCount() const override { return 0; }
    void PlaceAtStartPosition(XDistributedObject&, int) override {}
    void PlayActorHit() override {}
    void SetMatchOptions(const NetworkMessage_GAME_OPTIONS&) override {}

    std::vector<std::unique_ptr<XPlayerNet>> copies;
    XPlayerUser* local = nullptr;
};

// Puts a manager of its own behind the global pointer for the length of one test, so that objects
// registered by one test are not found by the next.
class PlayerNetTest : public ::testing::Test, public ActorFixture {
protected:
    // The initialiser list reads the old pointer before the body overwrites it; assigning m_saved
    // in the body after the switch would save the test's own manager.
    PlayerNetTest() : m_saved(g_pDistributedObjectMgr) { g_pDistributedObjectMgr = &manager; }
    ~PlayerNetTest() override
    {
        // The copies go while the global pointer still leads to this test's manager. Left to the
        // member destructors, they would go after the pointer had been put back.
        objects.copies.clear();
        g_pDistributedObjectMgr = m_saved;
    }

    XDistributedObjectManager manager;
    CopyHost objects;

private:
    XDistributedObjectManager* m_saved;
};

// Writes into a buffer of the full state capacity and then cuts it to the length WriteState
// returns, so two results can be compared with == without any unused tail.
std::vector<uint8_t> State(XDistributedObject& object)
{
    std::vector<uint8_t> bytes(kObjectStateCapacity);
    bytes.resize(size_t(object.WriteState(bytes.data(), int(bytes.size()))));
    return bytes;
}

// The kind a copy registers for the owner's kind: interpolated floats and placements.
int CopyKind(int ownerKind)
{
    if (ownerKind == XDistributedVariable::KIND_FLOAT)
        return XDistributedVariable::KIND_FLOAT_INTERPOLATED;
    if (ownerKind == XDistributedVariable::KIND_PLACEMENT)
        return XDistributedVariable::KIND_PLACEMENT_INTERPOLATED;
    // Integers and booleans take the new value as it is, so the owner and the copy register the
    // same kind for them.
    return ownerKind;
}

std::vector<uint8_t> Bytes(NetworkMessage& message)
{
    std::vector<uint8_t> bytes(kMaxMessageSize);
    int length = 0;
    // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot be used
    // in a function that returns a vector. Serialize sets 'length', to which the buffer is then
    // cut.
    EXPECT_TRUE(message.Serialize(bytes.data(), length));
    bytes.resize(size_t(length));
    return bytes;
}

}  // namespace

// Registers a real owner, lets a copy add its own variables, and compares the two lists index by
// index. The state carries the variables by position, so a changed order on one side would put
// values into the wrong members.
TEST_F(PlayerNetTest, OwnerAndCopyRegisterTheSameTwelveVariables)
{
    OwnerPlayer owner;
    ASSERT_TRUE(owner.RegisterWithNetwork());
    XDistributedObject& mine = owner.GetDistributed();
    EXPECT_EQ(mine.GetTypeId(), 155);
    EXPECT_EQ(manager.FindObject(mine.GetObjectId()), &mine);
    ASSERT_NE(mine.GetInitMessage(), nullptr);
    // Without a session name the copies take the player's display name.
    EXPECT_STREQ(static_cast<XPlayerNetNetworkInitMessage*>(mine.GetInitMessage())->GetName(), owner.GetDisplayName());

    // This copy adds its variables but is not registered with the manager, which is why the object
    // count at the end falls to 0 while the copy is still alive.
    XPlayerNet copy;
    copy.AddNetworkVariables();
    XDistributedObject& theirs = copy.GetDistributed();
    ASSERT_EQ(mine.GetVariableCount(), XPlayerNet::kVariableCount);
    ASSERT_EQ(theirs.GetVariableCount(), XPlayerNet::kVariableCount);
    // The kinds in registration order, as the owner holds them. CopyKind turns each into what the
    // copy should have: the first entry, a placement, becomes an interpolated placement, while the
    // integers at 3 and 4 stay integers.
    const int kinds[] = {XDistributedVariable::KIND_PLACEMENT, XDistributedVariable::KIND_FLOAT,
                         XDistributedVariable::KIND_FLOAT, XDistributedVariable::KIND_INTEGER,
                         XDistributedVariable::KIND_INTEGER, XDistributedVariable::KIND_FLOAT,
                         XDistributedVariable::KIND_BOOL, XDistributedVariable::KIND_BOOL,
                         XDistributedVariable::KIND_BOOL, XDistributedVariable::KIND_BOOL,
                         XDistributedVariable::KIND_FLOAT, XDistributedVariable::KIND_BOOL};
    for (int i = 0; i < XPlayerNet::kVariableCount; ++i) {
        EXPECT_EQ(mine.GetVariable(i)->GetKind(), kinds[i]) << i;
        EXPECT_EQ(theirs.GetVariable(i)->GetKind(), CopyKind(kinds[i])) << i;
    }
    // Interpolation changes what the copy does with a value after reading it, not how many bytes
    // the value takes, so both sides must come to the same size.
    EXPECT_EQ(mine.GetStateSize(), theirs.GetStateSize());
    EXPECT_TRUE(theirs.IsRemote());

    owner.UnregisterFromNetwork();
    EXPECT_EQ(manager.GetObjectCount(), 0);
}

// Sends an owner's state through a copy and back: write, read, let the copy glide to its targets,
// write again. The same bytes on both ends show that no variable is lost or shifted and that
// encoding a decoded value gives the same code.
TEST_F(PlayerNetTest, AKnownStateIsReadIntoTheCopyAndWrittenBackByteForByte)
{
    OwnerPlayer owner;
    owner.RegisterWithNetwork();
    Mat4 placement;
    placement.SetRotationZ(0.75f);
    placement.SetTranslation(Vec3{4.0f, -2.5f, 1.25f});
    owner.SetTransform(placement, false);
    owner.SetPitch(0.5f);
    owner.SetReplicated(XActorObject::DIR_STRAFE_LEFT, 2, 0.25f, true);
    const std::vector<uint8_t> sent = State(owner.GetDistributed());
    ASSERT_EQ(int(sent.size()), owner.GetDistributed().GetStateSize());

    XPlayerNet copy;
    copy.AddNetworkVariables();
    // ReadState returns the number of bytes it used. Anything but the full length would mean that
    // the two variable lists disagree.
    ASSERT_EQ(copy.GetDistributed().ReadState(sent.data(), int(sent.size())), int(sent.size()));
    // The copy's floats and placement move towards the received values over time. Without this
    // update the next write would hold values still on their way, and the comparison below would
    // fail.
    copy.GetDistributed().UpdateVariables(0.2f);   // past the interpolation
    EXPECT_EQ(State(copy.GetDistributed()), sent);
    EXPECT_EQ(copy.GetDirectionClass(), XActorObject::DIR_STRAFE_LEFT);
    EXPECT_NEAR(copy.GetPosition().x, 4.0f, 1e-3f);
    EXPECT_NEAR(copy.GetAimPitch(), 0.5f, 1e-3f);
    EXPECT_TRUE(copy.IsLeftHand());
}

// The owner holds 12 because SetReplicated writes the member directly. The copy must turn a class
// outside its table into forward, and must have done so after a single frame's update.
TEST_F(PlayerNetTest, ADirectionClassOfTwelveReadsAsForward)
{
    OwnerPlayer owner;
    owner.RegisterWithNetwork();
    owner.SetReplicated(12, 1, 0.0f, false);
    const std::vector<uint8_t> sent = State(owner.GetDistributed());
    XPlayerNet copy;
    copy.AddNetworkVariables();
    copy.GetDistributed().ReadState(sent.data(), int(sent.size()));
    copy.GetDistributed().UpdateVariables(1.0f / 30.0f);
    EXPECT_EQ(copy.GetDirectionClass(), XActorObject::DIR_FORWARD);
}

TEST_F(PlayerNetTest, TheSnapPoseStartsFromAHundredthOnTheCopy)
{
    OwnerPlayer owner;
    owner.RegisterWithNetwork();
    owner.SetReplicated(0, 1, 0.5f, false);
    const std::vector<uint8_t> sent = State(owner.GetDistributed());
    XPlayerNet copy;
    copy.AddNetworkVariables();
    copy.GetDistributed().ReadState(sent.data(), int(sent.size()));
    // Checked straight after ReadState, with no UpdateVariables in between: the owner sent 0.5,
    // but the copy begins its own rise at 0.01. Adding an update before this line would test a
    // different moment.
    EXPECT_FLOAT_EQ(copy.GetSnapAmount(), 0.01f);
}

TEST_F(PlayerNetTest, ThePlayerEventsGoByteForByteOnlyInNetworkGamesAndDeathAlways)
{
    OwnerPlayer owner;
    // The id is set by hand and the owner is not registered. The events need only the type and
    // object ids for their messages, and the host double records what is sent.
    owner.GetDistributed().SetObjectId(0x10003);
    owner.SendSwitchHands();
    owner.SendAnimJump();
    owner.OnDeath();
    ASSERT_EQ(host.sentMessages.size(), 1u);   // outside network games only the death

    host.networkGame = true;
    // Drops the death message from the first half, so that the recorded list lines up index by
    // index with 'expected'.
    host.sentMessages.clear();
    owner.SendSwitchHands();
    owner.SendAnimDrop();
    owner.SendAnimRaise();
    owner.SendAnimJump();
    owner.SendAnimJumpLand();
    owner.OnDeath();
    NetworkMessage_GAME_SWITCHHANDS hands;
    NetworkMessage_GAME_ANIMDROP drop;
    NetworkMessage_GAME_ANIMRAISE raise;
    NetworkMessage_GAME_ANIMJUMP jump;
    NetworkMessage_GAME_ANIMJUMPLAND land;
    NetworkMessage_GAME_PLAYER_DEATH death;
    NetworkMessage* expected[] = {&hands, &drop, &raise, &jump, &land, &death};
    hands.m_typeId = drop.m_typeId = raise.m_typeId = jump.m_typeId = land.m_typeId = death.m_typeId = 155;
    hands.m_objectId = drop.m_objectId = raise.m_objectId = jump.m_objectId = land.m_objectId = death.m_objectId = 0x10003;
    // The jump is the one message here with a payload of its own beyond the ids: the owner's
    // re-jump count at the moment of sending.
    jump.m_jumpKind = uint32_t(owner.GetReJumpCount());
    ASSERT_EQ(host.sentMessages.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // The flags are part of the serialized header, so they must be set before Bytes runs or
        // the comparison would differ in that byte.
        expected[i]->SetFlags(kMessageFlagReliable);
        EXPECT_EQ(host.sentMessages[i].first, Bytes(*expected[i])) << i;
        EXPECT_TRUE(host.sentMessages[i].second) << i;
    }
}

// The machine is the host but no peer stands behind this copy. The damage still counts, 100 - 30 =
// 70, while the false result says that there was nobody to report it to.
TEST_F(PlayerNetTest, ACopyWithoutAnOwnerConnectionTakesTheHitAnswersFalseAndSendsNothing)
{
    RecordingNetworkManager network;
    network.BeHost();
    manager.SetNetworkManager(&network);
    XPlayerNet copy;
    copy.AddNetworkVariables();
    copy.SetTraitText("Actor.Health Points", "100");
    copy.SetHealth(100.0f);
    EXPECT_FALSE(copy.TakeDamage(nullptr, nullptr, 30.0f));
    EXPECT_FLOAT_EQ(copy.GetHealth(), 70.0f);
    EXPECT_FALSE(copy.SendActorHit());
    // Two ways out are checked: what the manager sends through the network double, and what actors
    // send through the host double.
    EXPECT_TRUE(network.sent.empty());
    EXPECT_TRUE(host.sentMessages.empty());
}

// A host with one peer already joined. Setup follows the order the manager needs: the network in
// the host role, then the object host that makes players, then the peer, whose arrival creates the
// copy.
class HostedCopyTest : public PlayerNetTest {
protected:
    static constexpr int kPeer = 3;

    HostedCopyTest()
    {
        network.BeHost();
        manager.SetNetworkManager(&network);
        manager.SetHost(&objects);
        EXPECT_TRUE(manager.AddPeer(kPeer));
        // A borrowed pointer, as 'objects' owns the copy. It is null if joining made none, so the
        // tests assert it before use.
        copy = objects.copies.empty() ? nullptr : objects.copies.back().get();
        // Joining sends messages of its own; they are dropped so that a test counts only what it
        // causes.
        network.sent.clear();
    }

    RecordingNetworkManager network;
    XPlayerNet* copy = nullptr;
};

TEST_F(HostedCopyTest, AHitOnTheCopyReportsTheHealthThenTheHitToItsOwner)
{
    ASSERT_NE(copy, nullptr);
    copy->SetTraitText("Actor.Health Points", "100");
    copy->SetHealth(100.0f);
    EXPECT_TRUE(copy->TakeDamage(nullptr, nullptr, 30.0f));
    // The order matters as well as the count: the health, 70 after the hit of 30, goes first and
    // reliably, and the hit notice follows without the reliable flag.
    ASSERT_EQ(network.sent.size(), 2u);
    EXPECT_EQ(network.sent[0].type, NETWORK_MSG_TYPE_GAME_PLAYER_STATS);
    EXPECT_EQ(network.sent[0].handle, kPeer);
    EXPECT_EQ(network.sent[0].flags, kMessageFlagReliable);
    auto stats = network.Decode<NetworkMessage_GAME_PLAYER_STATS>(network.sent[0]);
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->m_objectId, copy->GetDistributed().GetObjectId());
    EXPECT_FLOAT_EQ(stats->m_value, 70.0f);
    EXPECT_EQ(network.sent[1].type, NETWORK_MSG_TYPE_GAME_HIT);
    EXPECT_EQ(network.sent[1].flags, 0);
}

TEST_F(HostedCopyTest, TheHostAppliesAPeersActionToItsOwnCopyAndRelaysIt)
{
    ASSERT_NE(copy, nullptr);
    PoolMessage<NetworkMessage_GAME_ANIMJUMP> jump(NETWORK_MSG_TYPE_GAME_ANIMJUMP);
    jump->m_typeId = 155;
    jump->m_objectId = 12345;   // whatever the peer names, its own copy acts
    jump->m_jumpKind = 2;
    // The message is matched to a player by the connection it came from. The object id 12345 in it
    // belongs to no player here, yet kPeer's copy opens its wings.
    EXPECT_TRUE(manager.HandleMessage(*jump, kPeer));
    EXPECT_TRUE(copy->AreWingsOpen());
    ASSERT_EQ(network.OfType(NETWORK_MSG_TYPE_GAME_ANIMJUMP).size(), 1u);
    // The relay leaves out the sender, which has already played its own action.
    EXPECT_EQ(network.OfType(NETWORK_MSG_TYPE_GAME_ANIMJUMP)[0].except, kPeer);

    // A sender without an entry, and an aim point that is no number, are dropped.
    EXPECT_FALSE(manager.HandleMessage(*jump, kPeer + 1));
    PoolMessage<NetworkMessage_GAME_FIRE> fire(NETWORK_MSG_TYPE_GAME_FIRE);
    fire->m_aim = Vec3{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    EXPECT_FALSE(manager.HandleMessage(*fire, kPeer));
    // The copy has no barrels: any barrel index lies outside the hand's list.
    fire->m_aim = Vec3{};
    // The aim is finite again, so the barrel index is the one thing left that can get this message
    // refused.
    fire->m_barrel = 0;
    EXPECT_FALSE(manager.HandleMessage(*fire, kPeer));
}

// A peer's forged state for its own player: the twelve variables in the player's order, bound
// to values no player holds, written by the peer's own encoder. The host's copy keeps each to
// its range (a direction class or stance outside its table reads as forward or standing, the
// floats clamp, what is no number arrives as some number in range).
TEST_F(HostedCopyTest, AForgedStateKeepsEveryVariableOfTheCopyInItsRange)
{
    ASSERT_NE(copy, nullptr);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    using Values = ForgedPlayerState::Values;
    struct Row {
        const char* what;
        Values sent;
        bool exact;       // false: only that each lands in its range
        Values expected;
    };
    const int stand = XHumanoid::STANCE_STAND, crouch = XHumanoid::STANCE_CROUCH;
    // Values run direction, stance, pitch, speed, snap, air control. The expected rows show the
    // limits: 8 for pitch, 100 for speed, 10 for snap and 100 for air control, each to both sides
    // of zero. In "above", a pitch of 100 becomes 8 and a speed of 5000 becomes 100, while the
    // stance 31 is not clamped to the last one but becomes standing.
    const Row rows[] = {
        {"in range", {XActorObject::DIR_STRAFE_RIGHT, crouch, 0.5f, 3.25f, 2.0f, 0.05f}, true,
         {XActorObject::DIR_STRAFE_RIGHT, crouch, 0.5f, 3.25f, 2.0f, 0.05f}},
        {"at the ends", {XActorObject::DIR_BACKWARD, ANIM_CLASS_PRONE, -8.0f, 100.0f, -10.0f, -100.0f}, true,
         {XActorObject::DIR_BACKWARD, ANIM_CLASS_PRONE, -8.0f, 100.0f, -10.0f, -100.0f}},
        {"above", {1628211634, 31, 100.0f, 5000.0f, 50.0f, 8000.0f}, true,
         {XActorObject::DIR_FORWARD, stand, 8.0f, 100.0f, 10.0f, 100.0f}},
        {"below", {-1, -7, -8000.0f, -5000.0f, -50.0f, -300.0f}, true,
         {XActorObject::DIR_FORWARD, stand, -8.0f, -100.0f, -10.0f, -100.0f}},
        {"just outside", {XActorObject::DIR_BACKWARD + 1, ANIM_CLASS_PRONE + 1, 8.001f, -100.5f, 10.01f, 100.001f},
         true, {XActorObject::DIR_FORWARD, stand, 8.0f, -100.0f, 10.0f, 100.0f}},
        {"no numbers", {XActorObject::DIR_FORWARD, stand, kNaN, kInf, -kInf, kNaN}, false, {}},
        {"past the wire's range", {XActorObject::DIR_FORWARD, stand, 1e9f, -1e30f, 3e38f, -1e12f}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ForgedPlayerState forged(row.sent);
        // Both sides must agree on the size first, or the bytes would land in the wrong variables
        // and the range checks would prove nothing.
        ASSERT_EQ(forged.object.GetStateSize(), copy->GetDistributed().GetStateSize());

        PoolMessage<NetworkMessage_GAMEOBJECTSTATE> state(NETWORK_MSG_TYPE_GAME_OBJECT_STATE);
        state->m_typeId = kTypeIdPlayer;
        state->m_objectId = copy->GetDistributed().GetObjectId();
        state->m_stateLength = uint32_t(forged.object.WriteState(state->m_state, int(kObjectStateCapacity)));
        // The message is accepted even when its values are out of range: the copy corrects the
        // values instead of refusing the state.
        EXPECT_TRUE(manager.HandleMessage(*state, kPeer));
        copy->GetDistributed().UpdateVariables(1.0f);  // past the glide

        const auto inRange = [](float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; };
        EXPECT_GE(copy->GetDirectionClass(), XActorObject::DIR_FORWARD);
        EXPECT_LE(copy->GetDirectionClass(), XActorObject::DIR_BACKWARD);
        EXPECT_GE(copy->GetStance(), ANIM_CLASS_NONE);
        EXPECT_LE(copy->GetStance(), ANIM_CLASS_PRONE);
        EXPECT_TRUE(inRange(copy->GetAimPitch(), 8.0f)) << copy->GetAimPitch();
        EXPECT_TRUE(inRange(copy->GetCurrentGroundSpeed(), 100.0f)) << copy->GetCurrentGroundSpeed();
        EXPECT_TRUE(inRange(copy->GetSnapAmount(), 10.0f)) << copy->GetSnapAmount();
        // The last two rows have no exact expectation, their 'expected' being empty, so they stop
        // after the range checks above.
        if (!row.exact)
            continue;
        EXPECT_EQ(copy->GetDirectionClass(), row.expected.direction);
        EXPECT_EQ(copy->GetStance(), row.expected.stance);
        EXPECT_NEAR(copy->GetAimPitch(), row.expected.pitch, 1e-3f);
        EXPECT_NEAR(copy->GetCurrentGroundSpeed(), row.expected.speed, 1e-3f);
        EXPECT_NEAR(copy->GetSnapAmount(), row.expected.snap, 1e-3f);
        // The copy's air control is only ever sent back: the next state to another peer shows it.
        std::vector<uint8_t> bytes = State(copy->GetDistributed());
        float air = 0.0f;
        XDistributedVariable_Float reader(&air);
        // The offset skips the ten variables before air control: placement 22, two floats of 3,
        // two integers of 4, a float of 3 and four booleans of 1, which makes 43. Any change to
        // the variables' order or encoding has to be made here too.
        ASSERT_EQ(reader.Read(bytes.data() + 22 + 3 + 3 + 4 + 4 + 3 + 4, 3), 3);
        EXPECT_NEAR(air, row.expected.air, 1e-3f);
    }
}
