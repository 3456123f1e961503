/*
 * Tests the memory-bounded session store. Random photo sizes under four budgets check that
 * bytesKept never passes the budget, that the newest session can always be found, and that every
 * dropped session is freed. Fixed-size cases check least-recently-used eviction, refusal of a
 * session larger than the whole budget, and lookups by bad cookies. Sessions are built by
 * sessionOf, and whether the store holds one is tested through findByCookie with a header built
 * from SessionStore::cookieName and the id.
 */
#include "server/SessionStore.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using refserver::Session;
using refserver::SessionStore;

// A session whose photo takes about `photoBytes`.
std::shared_ptr<Session> sessionOf(std::size_t photoBytes) {
    // The photo is one row of three bytes per pixel, so its pixel data is photoBytes rounded down
    // to a multiple of 3: 1000 gives 333 pixels, or 999 bytes.
    return std::make_shared<Session>(SessionStore::newId(), refserver::Gender::Woman,
                                     cv::Mat(1, int(photoBytes / 3), CV_8UC3), refserver::FaceLandmarks{},
                                     refserver::FaceMeasures{}, "picture", "A002");
}

std::string cookieOf(const Session& session) { return std::string(SessionStore::cookieName) + "=" + session.id(); }

// A lookup also counts as a use, which the LRU test relies on to make a session the most recently
// used.
bool isKept(SessionStore& store, const Session& session) { return store.findByCookie(cookieOf(session)) != nullptr; }

struct BudgetCase {
    std::size_t budget;
    std::size_t smallestPhoto;
    std::size_t largestPhoto;
};

class MemoryBudget : public testing::TestWithParam<BudgetCase> {};

TEST_P(MemoryBudget, IsNeverPassedAndTheNewestSessionIsAlwaysKept) {
    SessionStore store(GetParam().budget);
    // A fixed seed gives the same sequence of photo sizes, and so the same evictions, on every
    // run.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> photoBytes(GetParam().smallestPhoto, GetParam().largestPhoto);
    // Only the store holds the sessions: those it lets go are freed.
    std::vector<std::pair<std::string, std::weak_ptr<Session>>> added;
    for (int upload = 0; upload < 200; ++upload) {
        auto session = sessionOf(photoBytes(random));
        added.emplace_back(cookieOf(*session), session);
        ASSERT_TRUE(store.add(std::move(session)));
        // The bound is checked after every add, not only at the end.
        ASSERT_LE(store.bytesKept(), GetParam().budget);
        ASSERT_NE(store.findByCookie(added.back().first), nullptr);
    }
    std::size_t counted = 0;
    for (const auto& [cookie, session] : added) {
        const auto alive = session.lock();
        // Being found and being alive must agree case by case: a lookup that returns a freed
        // session, or a kept session that can't be found, both fail.
        EXPECT_EQ(store.findByCookie(cookie) != nullptr, alive != nullptr);
        counted += alive ? alive->footprint() : 0;
    }
    EXPECT_EQ(counted, store.bytesKept());
    // The store must not evict more than it needs to. After making room for one photo of at most
    // largestPhoto bytes, it should still hold more than the budget minus that photo minus 4096
    // bytes of slack. For 1 MiB and 300000, that is more than 1048576 - 300000 - 4096 = 744480.
    EXPECT_GT(counted, GetParam().budget - GetParam().largestPhoto - 4096);
}

INSTANTIATE_TEST_SUITE_P(Budgets, MemoryBudget,
                         testing::Values(BudgetCase{1u << 20, 1000, 300'000}, BudgetCase{8u << 20, 100'000, 3'000'000},
                                         BudgetCase{64u << 20, 1'000'000, 36'000'000},
                                         BudgetCase{512u << 20, 3'000'000, 36'000'000}));

TEST(SessionStore, LetsTheLeastRecentlyUsedSessionGoFirst) {
    // The budget holds exactly three sessions of this size, so each further add must evict one.
    SessionStore store(3 * sessionOf(100'000)->footprint());
    const auto first = sessionOf(100'000);
    const auto second = sessionOf(100'000);
    const auto third = sessionOf(100'000);
    store.add(first);
    store.add(second);
    store.add(third);
    ASSERT_TRUE(isKept(store, *first));  // now the most recently used

    const auto fourth = sessionOf(100'000);
    store.add(fourth);
    // The lookup above refreshed first, so the order is second, third, first, and second is the
    // one to go.
    EXPECT_FALSE(isKept(store, *second));

    store.add(sessionOf(100'000));
    // After fourth the order is third, first, fourth, so third goes next.
    EXPECT_FALSE(isKept(store, *third));
    EXPECT_TRUE(isKept(store, *first));
    EXPECT_TRUE(isKept(store, *fourth));
}

TEST(SessionStore, RefusesASessionLargerThanTheWholeBudgetAndKeepsTheOthers) {
    SessionStore store(1u << 20);
    const auto kept = sessionOf(500'000);
    ASSERT_TRUE(store.add(kept));

    // At 2000000 bytes this session is larger than the 1 MiB budget on its own, so add returns
    // false and must not evict kept to make room.
    EXPECT_FALSE(store.add(sessionOf(2'000'000)));
    EXPECT_TRUE(isKept(store, *kept));
    EXPECT_EQ(store.bytesKept(), kept->footprint());
}

TEST(SessionStore, ForgetsNothingForAnUnknownOrEmptyCookie) {
    SessionStore store(1u << 20);
    const auto kept = sessionOf(1000);
    store.add(kept);
    for (const std::string& header :
         std::vector<std::string>{"", "VELORIN_SESSION=", "VELORIN_SESSION=0123", "other=" + kept->id()}) {
        EXPECT_EQ(store.findByCookie(header), nullptr) << header;
    }
    EXPECT_TRUE(isKept(store, *kept));
}

}  // namespace
