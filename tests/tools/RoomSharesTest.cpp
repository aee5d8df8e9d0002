// Who gives way within a bound of memory shared by clients: only clients
// that passed their share, the one holding the most first; a late request
// only to a client within its share.

#include "FailingAllocations.h"

#include "tools/webservice/RoomShares.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

using ZEL::Web::RoomShares;

namespace {

enum class Phase { Settled, Arriving, Late };

struct Holding {
    RoomShares::Id id;
    std::string client;
    std::size_t bytes;
    Phase state;
    int lastByte;  // seconds, for the order of the silent
};

RoomShares::Time at(int seconds)
{
    return RoomShares::Time() + std::chrono::seconds(seconds);
}

void fill(RoomShares& shares, const std::vector<Holding>& holdings)
{
    for (const Holding& h : holdings) {
        shares.hold(h.id, h.client, h.bytes);
        if (h.state != Phase::Settled)
            shares.arriving(h.id, at(h.lastByte), h.state == Phase::Late);
    }
}

}  // namespace

TEST(RoomShares, OnlyClientsPastTheirShareGiveWay)
{
    const struct {
        const char* what;
        std::vector<Holding> holdings;  // in a bound of 100 bytes
        std::string asker;
        std::size_t bytes;
        bool askerLate;
        std::optional<RoomShares::Id> expected;
    } cases[] = {
        {"within its share: from the client holding the most",
         {{1, "a", 60, Phase::Arriving, 0}, {2, "b", 35, Phase::Arriving, 0}}, "c", 5, false, 1},
        {"within its share, late itself: still from the one past its share",
         {{1, "a", 70, Phase::Arriving, 0}, {2, "h", 25, Phase::Late, 0}}, "h", 5, true, 1},
        {"a late request within its owner's share stays; its taker is past its share",
         {{1, "h", 30, Phase::Late, 0}, {2, "a", 65, Phase::Arriving, 0}}, "a", 10, false,
         std::nullopt},
        {"a late request within its owner's share stays; the other one gives way",
         {{1, "h", 30, Phase::Late, 0}, {2, "a", 65, Phase::Arriving, 0}}, "b", 5, false, 2},
        {"one client's many requests hold no more than its share",
         {{1, "f", 12, Phase::Arriving, 0}, {2, "f", 12, Phase::Arriving, 1},
          {3, "f", 12, Phase::Arriving, 2}, {4, "f", 12, Phase::Arriving, 3},
          {5, "f", 12, Phase::Arriving, 4}, {6, "f", 12, Phase::Arriving, 5},
          {7, "f", 12, Phase::Arriving, 6}, {8, "h", 10, Phase::Late, 0}},
         "h", 8, true, 1},
        {"past its share: from a client holding more than it would then",
         {{1, "a", 60, Phase::Arriving, 0}, {2, "b", 30, Phase::Arriving, 0}}, "b", 25, false, 1},
        {"past its share: none from a client holding less than it would then",
         {{1, "a", 60, Phase::Arriving, 0}, {2, "b", 30, Phase::Arriving, 0}}, "b", 35, false,
         std::nullopt},
        {"past its share: late requests do not give way to it",
         {{1, "a", 60, Phase::Late, 0}, {2, "b", 30, Phase::Arriving, 0}}, "b", 25, false,
         std::nullopt},
        {"past its share: the young one of a client with late ones",
         {{1, "a", 30, Phase::Late, 0}, {2, "a", 30, Phase::Arriving, 5},
          {3, "b", 30, Phase::Arriving, 0}},
         "b", 25, false, 2},
        {"a late request past its share takes no room",
         {{1, "a", 60, Phase::Arriving, 0}, {2, "b", 30, Phase::Late, 0}}, "b", 25, true,
         std::nullopt},
        {"of the client giving way, a late request first",
         {{1, "a", 30, Phase::Arriving, 0}, {2, "a", 30, Phase::Late, 9},
          {3, "a", 30, Phase::Arriving, 1}},
         "c", 10, false, 2},
        {"of the client giving way, the one silent longest",
         {{1, "a", 30, Phase::Arriving, 5}, {2, "a", 30, Phase::Arriving, 1},
          {3, "a", 30, Phase::Arriving, 3}},
         "c", 10, false, 2},
        {"requests being answered never give way",
         {{1, "a", 80, Phase::Settled, 0}, {2, "b", 15, Phase::Arriving, 0}}, "c", 10, false,
         std::nullopt},
        {"the most holding client whose requests may give way",
         {{1, "a", 50, Phase::Settled, 0}, {2, "b", 40, Phase::Arriving, 0}}, "c", 10, false, 2},
        // Many clients together make every share small: a late request
        // past its owner's share goes.
        {"many clients push a late request out",
         {{1, "h", 30, Phase::Late, 0}, {2, "c1", 7, Phase::Arriving, 0},
          {3, "c2", 7, Phase::Arriving, 0}, {4, "c3", 7, Phase::Arriving, 0},
          {5, "c4", 7, Phase::Arriving, 0}, {6, "c5", 7, Phase::Arriving, 0},
          {7, "c6", 7, Phase::Arriving, 0}, {8, "c7", 7, Phase::Arriving, 0},
          {9, "c8", 7, Phase::Arriving, 0}, {10, "c9", 7, Phase::Arriving, 0}},
         "c10", 7, false, 1},
    };
    for (const auto& c : cases) {
        RoomShares shares(100);
        fill(shares, c.holdings);
        EXPECT_EQ(shares.givesWay(c.asker, c.bytes, c.askerLate), c.expected) << c.what;
    }
}

// As requests grow, move to another client, settle and give their bytes
// back, who holds what and who gives way follow.
TEST(RoomShares, TheBookFollowsEveryChange)
{
    RoomShares shares(100);
    fill(shares, {{1, "address", 40, Phase::Arriving, 0}, {2, "b", 30, Phase::Arriving, 0}});
    // The request's bytes, and its place as one that may give way, move to
    // the account its header names.
    shares.hold(1, "account", 0);
    EXPECT_EQ(shares.heldBy("address"), 0u);
    EXPECT_EQ(shares.heldBy("account"), 40u);
    EXPECT_EQ(shares.clientCount(), 2u);
    EXPECT_EQ(shares.givesWay("c", 10, false), RoomShares::Id(1));

    // b comes to hold the most.
    shares.hold(2, "b", 20);
    EXPECT_EQ(shares.givesWay("c", 10, false), RoomShares::Id(2));
    shares.release(2, 45);
    EXPECT_EQ(shares.heldFor(2), 5u);
    EXPECT_EQ(shares.givesWay("c", 10, false), RoomShares::Id(1));

    // Settled, it no longer gives way; arriving again, and late, it does.
    shares.settled(1);
    EXPECT_EQ(shares.givesWay("c", 30, false), std::nullopt);
    shares.arriving(1, at(3), true);
    EXPECT_EQ(shares.givesWay("c", 30, false), RoomShares::Id(1));

    // Given back whole, it is forgotten, and so is its client; nothing
    // about it comes back with later bytes of the same number.
    shares.forget(1);
    EXPECT_EQ(shares.heldBy("account"), 0u);
    EXPECT_EQ(shares.clientCount(), 1u);
    shares.hold(1, "d", 50);
    EXPECT_EQ(shares.givesWay("c", 10, false), std::nullopt);
    shares.release(2, 5);
    EXPECT_EQ(shares.clientCount(), 1u);
    EXPECT_EQ(shares.heldFor(2), 0u);
    // Arriving on a request that holds nothing changes nothing.
    shares.arriving(2, at(4), false);
    EXPECT_EQ(shares.clientCount(), 1u);
}

// What ends a request (bytes given back, a request settled or forgotten)
// and what follows its bytes (arriving on, late) never asks the system for
// room: it runs where a request is ended for the want of it. A hold that
// finds no room (of a new request, or one that moves to a new client)
// leaves the shares as they were.
TEST(RoomShares, OnlyAHoldOfNewRoomAsksTheSystem)
{
    RoomShares shares(90);
    fill(shares, {{1, "a", 10, Phase::Arriving, 1},
                  {2, "a", 30, Phase::Late, 2},
                  {3, "b", 20, Phase::Arriving, 3}});
    const struct {
        const char* what;
        RoomShares::Id id;
        const char* client;
        const char* from;  // the client the request held for, or nullptr
    } holds[] = {
        {"a new request of a new client", 4, "c", nullptr},
        {"a request moving to a new client", 3, "d", "b"},
    };
    for (const auto& h : holds) {
        const std::size_t clients = shares.clientCount();
        const std::size_t before = shares.heldFor(h.id);
        for (long n = 1;; ++n) {
            FailingAllocations::armHere(n);
            bool threw = false;
            try {
                shares.hold(h.id, h.client, 5);
            } catch (const std::bad_alloc&) {
                threw = true;
            }
            EXPECT_EQ(FailingAllocations::disarm(), threw) << h.what;
            if (!threw)
                break;
            EXPECT_EQ(shares.clientCount(), clients) << h.what << ", allocation " << n;
            EXPECT_EQ(shares.heldBy(h.client), 0u) << h.what << ", allocation " << n;
            EXPECT_EQ(shares.heldFor(h.id), before) << h.what << ", allocation " << n;
            if (h.from) {
                EXPECT_EQ(shares.heldBy(h.from), before) << h.what << ", allocation " << n;
            }
            ASSERT_LT(n, 100) << h.what;
        }
        EXPECT_EQ(shares.heldBy(h.client), before + 5) << h.what;
    }
    // a: 1 (10, arriving), 2 (30, late); d: 3 (25, arriving); c: 4 (5). From
    // here on nothing may ask for room.
    FailingAllocations::armHere(1);
    shares.arriving(4, at(4), false);
    shares.arriving(1, at(5), true);
    shares.settled(3);
    shares.release(2, 10);
    shares.hold(1, "a", 5);
    shares.arriving(3, at(6), false);
    const std::optional<RoomShares::Id> first = shares.givesWay("e", 10, false);
    shares.forget(1);
    const std::optional<RoomShares::Id> then = shares.givesWay("e", 10, false);
    shares.release(4, 5);
    EXPECT_FALSE(FailingAllocations::disarm());
    // a holds 35 (1 and 2, both late), d 25 (3, arriving), c 5 (4,
    // arriving); e asks for 10 of its share, 90 / 4: a, holding the most,
    // gives way with its late request silent longest.
    EXPECT_EQ(first, std::optional<RoomShares::Id>(2));
    // Without 1, a holds 20: d holds the most, and 3 gives way.
    EXPECT_EQ(then, std::optional<RoomShares::Id>(3));
    EXPECT_EQ(shares.clientCount(), 2u);
    EXPECT_EQ(shares.heldBy("a"), 20u);
    EXPECT_EQ(shares.heldBy("d"), 25u);
}
