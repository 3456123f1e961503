/*
 * Checks HostSlots, which limits how many transfers may run per server key and queues the rest.
 * take reports whether a slot was granted at once. release frees a slot and returns the next
 * waiting id, which takes that slot over. withdraw drops a waiting id from the queue.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/net/HostSlots.h"

using platform::HostSlots;

namespace {

TEST(HostSlots, TransfersBeyondTheLimitWaitAndTakeFreedSlotsInOrder) {
    HostSlots slots(2);
    EXPECT_TRUE(slots.take("http://a:80", 1));
    EXPECT_TRUE(slots.take("http://a:80", 2));
    // Once the limit is reached, take returns false and the id waits in arrival order.
    EXPECT_FALSE(slots.take("http://a:80", 3));
    EXPECT_FALSE(slots.take("http://a:80", 4));

    // Each release hands the freed slot to the oldest waiter, so 3 comes before 4.
    EXPECT_EQ(slots.release("http://a:80"), std::optional<HostSlots::Id>(3));
    EXPECT_EQ(slots.release("http://a:80"), std::optional<HostSlots::Id>(4));
    // With nobody waiting, release returns nothing; after two such calls both slots are free, so
    // the next take succeeds.
    EXPECT_EQ(slots.release("http://a:80"), std::nullopt);
    EXPECT_EQ(slots.release("http://a:80"), std::nullopt);
    EXPECT_TRUE(slots.take("http://a:80", 5));
}

TEST(HostSlots, EachServerHasSlotsOfItsOwn) {
    HostSlots slots(1);
    EXPECT_TRUE(slots.take("http://a:80", 1));
    // Scheme and port are part of the key, so these three count separately even with a limit of 1.
    EXPECT_TRUE(slots.take("https://a:443", 2));
    EXPECT_TRUE(slots.take("http://a:8080", 3));
    EXPECT_FALSE(slots.take("http://a:80", 4));
}

TEST(HostSlots, WithdrawnWaitingTransferNeverGetsASlot) {
    HostSlots slots(1);
    EXPECT_TRUE(slots.take("http://a:80", 1));
    EXPECT_FALSE(slots.take("http://a:80", 2));
    EXPECT_FALSE(slots.take("http://a:80", 3));

    slots.withdraw("http://a:80", 2);

    // The withdrawn 2 is skipped, and the slot goes to 3.
    EXPECT_EQ(slots.release("http://a:80"), std::optional<HostSlots::Id>(3));
}

}  // namespace
