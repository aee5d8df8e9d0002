#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace ZEL::Web {

// The bytes that requests hold within one bound of the service's memory, by
// the client each request belongs to, and which request gives way when
// another needs room the bound does not have.
//
// The bound is shared by its clients: with n clients holding bytes in it
// (the one asking for room counted among them), each one's share is the
// bound / n. Room is taken only from clients that passed their share, the
// one holding the most first:
// - a client within its share, with the bytes it asks for, takes room from
//   any of them;
// - a client that would pass its share takes room only from clients that
//   hold more than it would then, and only requests that are not late give
//   way to it (none to a late request of it).
// So a late request of a client within its share is never pushed out, and
// one client's requests, however many, hold against the others no more
// than its share: only many clients together push anyone out.
// Of the client that gives way, its late requests go first, then the one
// silent longest.
//
// Every operation takes O(log n) of the requests and clients held.
class RoomShares {
public:
    using Time = std::chrono::steady_clock::time_point;
    // A request, as its holder numbers them (unique while it holds bytes).
    using Id = long long;

    explicit RoomShares(std::size_t bound) : bound(bound) { }

    // The request holds `bytes` more for client. A request that held bytes
    // for another client holds them all for this one from now on, as it was
    // (arriving or not). A request is known here only while it holds bytes:
    // one that comes to hold none is forgotten. Only a hold of a request or
    // for a client not known yet asks the system for room; without it, it
    // throws std::bad_alloc and leaves the shares as they were. Nothing else
    // here asks for room (what ends a request never fails for the want of
    // it).
    void hold(Id request, const std::string& client, std::size_t bytes);
    // Gives back up to `bytes` of what the request holds.
    void release(Id request, std::size_t bytes);
    // Gives back all the request holds.
    void forget(Id request);

    // The request is still arriving, its last byte at lastByte, late or not
    // (see GuardedServer::Limits::lateSeconds): it may give way until
    // settled(). Called again with each byte that arrives, and when it
    // becomes late. Nothing for a request that holds nothing here.
    void arriving(Id request, Time lastByte, bool late);
    // The request no longer gives way (complete, or refused).
    void settled(Id request);

    // What client holds; what the request holds.
    std::size_t heldBy(const std::string& client) const;
    std::size_t heldFor(Id request) const;
    std::size_t clientCount() const { return clients.size(); }

    // Which request gives way so that client (whose request is late or not)
    // gets `bytes` more, by the rules above; none when no request may. The
    // caller refuses it and asks again while the bound is still full.
    std::optional<Id> givesWay(const std::string& client, std::size_t bytes, bool late) const;
    // Of client's own late requests that may give way, the one silent
    // longest.
    std::optional<Id> lateOf(const std::string& client) const;

private:
    using Queue = std::set<std::pair<Time, Id>>;  // by last byte, silent longest first
    struct Client;
    using ClientMap = std::map<std::string, Client>;
    // Clients by what they hold, most last; of those holding as much, the
    // one whose first request in the queue (young or old) is silent longest
    // last, then by name. A client is ranked only while that queue has
    // requests, and taken out before it or what the client holds changes.
    template <bool late> struct ByHeld {
        bool operator()(ClientMap::iterator a, ClientMap::iterator b) const;
    };
    using YoungRanking = std::set<ClientMap::iterator, ByHeld<false>>;
    using LateRanking = std::set<ClientMap::iterator, ByHeld<true>>;
    // Every place in a queue or a ranking is made when its request or client
    // comes, and kept (out of its set) while not taken: a request that is
    // released, settles or arrives on, and a client ranked again, never ask
    // the system for room, so that giving bytes back cannot fail.
    struct Client {
        std::size_t held = 0;  // by its requests; none is kept that holds nothing
        Queue young;  // requests that may give way and are not late
        Queue old;  // late ones
        YoungRanking::node_type youngPlace;  // while not in withYoung
        LateRanking::node_type latePlace;  // while not in withLate
    };
    struct Request {
        Id id = 0;
        ClientMap::iterator client;
        std::size_t bytes = 0;
        bool mayGiveWay = false;
        bool late = false;
        Time lastByte;
        Queue::node_type place;  // while not in its client's queue
    };
    static Time firstByte(const Queue& q) { return q.empty() ? Time::max() : q.begin()->first; }

    // The client of that name, made (with its places) when new: then it
    // holds nothing, and is dropped again by the next rank().
    ClientMap::iterator clientNamed(const std::string& name);
    // Takes a request out of its client's queues, and its client out of the
    // rankings, before either changes; put() puts them back as they are
    // then (and drops a client that holds nothing).
    void take(Request& r);
    void put(Request& r);
    void unrank(ClientMap::iterator client);
    void rank(ClientMap::iterator client);

    std::size_t bound;
    ClientMap clients;
    std::unordered_map<Id, Request> requests;
    YoungRanking withYoung;  // clients with a request that may give way, not late
    LateRanking withLate;  // clients with a late one
};

}  // namespace ZEL::Web
