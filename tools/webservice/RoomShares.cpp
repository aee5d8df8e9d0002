/*
 * Tracks the bytes each request and each client hold within one bound, and picks the request that
 * gives way when room runs out. Requests point into a map of clients; a request that may give way
 * sits in its client's young or old queue keyed by its last byte, and a client with a nonempty
 * queue sits in withYoung or withLate, ordered by what it holds. Both orders depend on values that
 * change, so each change is bracketed by take() and put(), or unrank() and rank(), which pull the
 * entries out and put them back after. Set nodes are made once, by newPlace() in clientNamed() and
 * hold(), and reused from then on.
 */
#include "tools/webservice/RoomShares.h"

#include <algorithm>
#include <limits>

namespace ZEL::Web {

namespace {

// A place of value in a set of its kind, out of any set.
template <typename Set> typename Set::node_type newPlace(const typename Set::value_type& value)
{
    // The node is built inside a throwaway set and extracted, so its memory is allocated now and
    // inserting the handle into a real set later allocates nothing.
    Set set;
    set.insert(value);
    return set.extract(set.begin());
}

}  // namespace

template <bool late>
bool RoomShares::ByHeld<late>::operator()(ClientMap::iterator a, ClientMap::iterator b) const
{
    // Least held first, so rbegin() is the client holding most; on a tie the later first byte
    // sorts first, putting the client whose oldest request is silent longest last, and names break
    // the remaining ties.
    if (a->second.held != b->second.held)
        return a->second.held < b->second.held;
    const Time ta = firstByte(late ? a->second.old : a->second.young);
    const Time tb = firstByte(late ? b->second.old : b->second.young);
    if (ta != tb)
        return ta > tb;
    return a->first < b->first;
}

void RoomShares::unrank(ClientMap::iterator client)
{
    // extract() finds nothing for a client not ranked, leaving the place it already keeps: each
    // place is either in its set or held by the client.
    if (auto place = withYoung.extract(client))
        client->second.youngPlace = std::move(place);
    if (auto place = withLate.extract(client))
        client->second.latePlace = std::move(place);
}

void RoomShares::rank(ClientMap::iterator client)
{
    Client& c = client->second;
    // A client that holds nothing is dropped at once, together with the places it keeps.
    if (c.held == 0) {
        clients.erase(client);  // none of its requests holds anything: none is kept
        return;
    }
    if (!c.young.empty() && !c.youngPlace.empty())
        withYoung.insert(std::move(c.youngPlace));
    if (!c.old.empty() && !c.latePlace.empty())
        withLate.insert(std::move(c.latePlace));
}

void RoomShares::take(Request& r)
{
    unrank(r.client);
    if (r.mayGiveWay) {
        // The key is built from the request's current lastByte and late flag, so take() must run
        // before arriving() changes them, or the extract would miss.
        Queue& queue = r.late ? r.client->second.old : r.client->second.young;
        r.place = queue.extract({r.lastByte, r.id});
    }
}

void RoomShares::put(Request& r)
{
    if (r.mayGiveWay && !r.place.empty()) {
        // The kept node is rewritten with the current key and reinserted, so requeueing allocates
        // nothing.
        r.place.value() = {r.lastByte, r.id};
        (r.late ? r.client->second.old : r.client->second.young).insert(std::move(r.place));
    }
    rank(r.client);
}

RoomShares::ClientMap::iterator RoomShares::clientNamed(const std::string& name)
{
    const auto found = clients.find(name);
    if (found != clients.end())
        return found;
    // Both places are made before the client is added, so a failed allocation leaves clients
    // unchanged; they receive the real iterator only once it exists.
    auto young = newPlace<YoungRanking>(clients.end());
    auto late = newPlace<LateRanking>(clients.end());
    const auto client = clients.try_emplace(name).first;
    young.value() = late.value() = client;
    client->second.youngPlace = std::move(young);
    client->second.latePlace = std::move(late);
    return client;
}

void RoomShares::hold(Id request, const std::string& client, std::size_t bytes)
{
    auto it = requests.find(request);
    if (it == requests.end()) {
        // A hold of zero bytes for an unknown request records nothing, since only requests holding
        // bytes are known.
        if (bytes == 0)
            return;
        // All it needs is made before anything changes.
        const auto c = clientNamed(client);
        try {
            Request r;
            r.id = request;
            r.client = c;
            r.bytes = bytes;
            r.place = newPlace<Queue>({Time(), request});
            requests.emplace(request, std::move(r));
        } catch (...) {
            // Undoes clientNamed() only for a client it just made: a known client holds bytes and
            // stays.
            if (c->second.held == 0)
                clients.erase(c);
            throw;
        }
        unrank(c);
        c->second.held += bytes;
        rank(c);
        return;
    }
    Request& r = it->second;
    if (r.client->first != client) {
        // The new client is found or made first, the one step that may throw, so a failure leaves
        // both clients and the request as they were.
        const auto to = clientNamed(client);
        take(r);
        // Its bytes move to the other client, and its place in the queues
        // with them.
        const auto from = r.client;
        from->second.held -= r.bytes;
        // from is ranked again with its lower total, or erased if the moved bytes were all it
        // held; the request's iterator is replaced right after.
        rank(from);
        unrank(to);
        to->second.held += r.bytes;
        r.client = to;
    } else {
        take(r);
    }
    // put() files the request in the new client's queue, young or old as before, and ranks that
    // client with its new total.
    r.bytes += bytes;
    r.client->second.held += bytes;
    put(r);
}

void RoomShares::release(Id request, std::size_t bytes)
{
    const auto it = requests.find(request);
    if (it == requests.end())
        return;
    Request& r = it->second;
    take(r);
    // Giving back more than is held is capped: a request holding 100 and released by 150 gives
    // back 100 and is forgotten.
    const std::size_t n = std::min(bytes, r.bytes);
    r.bytes -= n;
    r.client->second.held -= n;
    if (r.bytes == 0) {
        const auto client = r.client;
        // Erasing the request frees its kept node; rank() then drops the client if that was all it
        // held.
        requests.erase(it);
        rank(client);
        return;
    }
    put(r);
}

void RoomShares::forget(Id request)
{
    release(request, std::numeric_limits<std::size_t>::max());
}

void RoomShares::arriving(Id request, Time lastByte, bool late)
{
    const auto it = requests.find(request);
    if (it == requests.end())
        return;
    Request& r = it->second;
    // take() removes the request under its old key and put() files it under the new one, so a
    // request turning late moves from young to old.
    take(r);
    r.mayGiveWay = true;
    r.lastByte = lastByte;
    r.late = late;
    put(r);
}

void RoomShares::settled(Id request)
{
    const auto it = requests.find(request);
    if (it == requests.end() || !it->second.mayGiveWay)
        return;
    Request& r = it->second;
    take(r);
    // With mayGiveWay false, put() keeps the node in the request instead of queueing it, ready for
    // a later arriving().
    r.mayGiveWay = false;
    put(r);
}

std::size_t RoomShares::heldBy(const std::string& client) const
{
    const auto it = clients.find(client);
    return it == clients.end() ? 0 : it->second.held;
}

std::size_t RoomShares::heldFor(Id request) const
{
    const auto it = requests.find(request);
    return it == requests.end() ? 0 : it->second.bytes;
}

std::optional<RoomShares::Id> RoomShares::givesWay(const std::string& client, std::size_t bytes,
                                                   bool late) const
{
    const auto own = clients.find(client);
    const std::size_t held = own == clients.end() ? 0 : own->second.held;
    // A client not known yet counts itself, so count is at least 1. Example: bound 1000, three
    // known clients and a new one asking: share 250; asking 200 is within, while asking 300 is not
    // and sets floor to 300.
    const std::size_t count = clients.size() + (own == clients.end() ? 1 : 0);
    const std::size_t share = bound / count;
    const std::size_t wanted = held + bytes;
    const bool within = wanted <= share;
    // What a client that gives way holds more than. The asking client's
    // own requests never pass it.
    const std::size_t floor = within ? share : wanted;
    if (!within && late)
        return std::nullopt;  // past its share, a late request takes no room
    // The client holding the most of those with requests that may give way
    // to this one.
    const Client* top = nullptr;
    if (!withYoung.empty())
        top = &(*withYoung.rbegin())->second;
    // Late requests give way only to a client within its share, so withLate is looked at only
    // then.
    if (within && !withLate.empty()) {
        const Client& lateTop = (*withLate.rbegin())->second;
        // The late-ranked client wins on more held, or on equal held when its oldest late request
        // has been silent longer than every queued request of the young-ranked one.
        if (!top || lateTop.held > top->held
            || (lateTop.held == top->held
                && firstByte(lateTop.old) < std::min(firstByte(top->young), firstByte(top->old))))
            top = &lateTop;
    }
    // Only a client holding strictly more than floor gives way: with share 250, one holding
    // exactly 250 keeps its requests.
    if (!top || top->held <= floor)
        return std::nullopt;
    // Late requests of the chosen client go first; otherwise its young queue is not empty, since a
    // client chosen without late requests here came from withYoung.
    if (within && !top->old.empty())
        return top->old.begin()->second;
    return top->young.begin()->second;
}

std::optional<RoomShares::Id> RoomShares::lateOf(const std::string& client) const
{
    const auto it = clients.find(client);
    if (it == clients.end() || it->second.old.empty())
        return std::nullopt;
    // A queue is ordered by last byte, so its first entry is the request silent longest.
    return it->second.old.begin()->second;
}

}  // namespace ZEL::Web
