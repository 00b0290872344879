// The message pool: per-type free lists, the factory's gaps, reset on return, refused double
// releases.

#include "net/NetworkMessages.h"
#include "net/PackedVariables.h"
#include "net/XMessageManager.h"

#include <gtest/gtest.h>

namespace {

// Zero, a negative number and several positive ones must each come back as null, so a caller has
// to check the result before using it.
TEST(XMessageManager, TypesWithoutAClassGiveNull)
{
    XMessageManager pool;
    for (int type : {0, 8, 16, 41, -3})
        EXPECT_EQ(pool.AcquireMessage(type), nullptr) << type;
}

// An acquired message starts with one reference. ReleaseMessage drops one and returns true even
// while another remains; the last release resets the message and puts it on its type's free list.
TEST(XMessageManager, MessagesAreReusedResetAfterTheLastRelease)
{
    XMessageManager pool;
    NetworkMessage* first = pool.AcquireMessage(NETWORK_MSG_TYPE_ACK);
    NetworkMessage* second = pool.AcquireMessage(NETWORK_MSG_TYPE_ACK);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetRefCount(), 1);

    first->SetFlags(1);
    first->SetSequence(12);
    first->AddRef();  // a second holder, as the transport takes one while it queues
    EXPECT_TRUE(pool.ReleaseMessage(first));
    EXPECT_EQ(pool.GetFreeCount(NETWORK_MSG_TYPE_ACK), 0);
    // The sequence is still 12 because one holder remains: a reset at this point would wipe a
    // message in use.
    EXPECT_EQ(first->GetSequence(), 12);
    EXPECT_TRUE(pool.ReleaseMessage(first));
    EXPECT_EQ(pool.GetFreeCount(NETWORK_MSG_TYPE_ACK), 1);
    EXPECT_EQ(first->GetSequence(), 0);
    EXPECT_EQ(first->GetFlags(), 0);

    // Since second is still out, first is the one message on the free list and must be handed
    // back.
    EXPECT_EQ(pool.AcquireMessage(NETWORK_MSG_TYPE_ACK), first);
    pool.ReleaseMessage(first);
    pool.ReleaseMessage(second);
}

// The second release returns false and leaves the count at 1. Were the message listed twice, the
// next two acquires would give the same object to two holders.
TEST(XMessageManager, ADoubleReleaseNeverListsAMessageTwice)
{
    XMessageManager pool;
    NetworkMessage* message = pool.AcquireMessage(NETWORK_MSG_TYPE_HEARTBEAT);
    EXPECT_TRUE(pool.ReleaseMessage(message));
    EXPECT_FALSE(pool.ReleaseMessage(message));
    EXPECT_EQ(pool.GetFreeCount(NETWORK_MSG_TYPE_HEARTBEAT), 1);
    NetworkMessage* a = pool.AcquireMessage(NETWORK_MSG_TYPE_HEARTBEAT);
    NetworkMessage* b = pool.AcquireMessage(NETWORK_MSG_TYPE_HEARTBEAT);
    EXPECT_NE(a, b);
    pool.ReleaseMessage(a);
    pool.ReleaseMessage(b);
    EXPECT_FALSE(pool.ReleaseMessage(nullptr));
}

TEST(XMessageManager, CarriersOutsideThePoolTypesAreDestroyed)
{
    XMessageManager pool;
    EXPECT_TRUE(pool.ReleaseMessage(new CFloatPacked));  // the sanitizer sees a leak if not
    EXPECT_EQ(pool.GetFreeCount(0), 0);
}

TEST(XMessageManager, AcquireGivesTheTypedClass)
{
    XMessageManager pool;
    auto* join = pool.Acquire<NetworkMessage_JOIN>(NETWORK_MSG_TYPE_JOIN);
    ASSERT_NE(join, nullptr);
    join->m_request = 1;
    EXPECT_EQ(join->GetType(), NETWORK_MSG_TYPE_JOIN);
    pool.ReleaseMessage(join);
}

} // namespace
