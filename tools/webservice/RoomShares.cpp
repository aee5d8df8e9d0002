#include "tools/webservice/RoomShares.h"

#include <algorithm>
#include <limits>

namespace ZEL::Web {

void RoomShares::unrank(ClientMap::iterator client)
{
    withYoung.erase(client);
    withLate.erase(client);
}

void RoomShares::rank(ClientMap::iterator client)
{
    if (client->second.held == 0) {
        clients.erase(client);  // none of its requests holds anything: none is kept
        return;
    }
    if (!client->second.young.empty())
        withYoung.insert(client);
    if (!client->second.old.empty())
        withLate.insert(client);
}

void RoomShares::take(Request& r)
{
    unrank(r.client);
    if (r.mayGiveWay)
        (r.late ? r.client->second.old : r.client->second.young).erase({r.lastByte, r.id});
}

void RoomShares::put(Request& r)
{
    if (r.mayGiveWay)
        (r.late ? r.client->second.old : r.client->second.young).insert({r.lastByte, r.id});
    rank(r.client);
}

void RoomShares::hold(Id request, const std::string& client, std::size_t bytes)
{
    auto it = requests.find(request);
    if (it == requests.end()) {
        if (bytes == 0)
            return;
        const auto c = clients.try_emplace(client).first;
        unrank(c);
        c->second.held += bytes;
        Request r;
        r.id = request;
        r.client = c;
        r.bytes = bytes;
        requests.emplace(request, r);
        rank(c);
        return;
    }
    Request& r = it->second;
    take(r);
    if (r.client->first != client) {
        // Its bytes move to the other client, and its place in the queues
        // with them.
        const auto from = r.client;
        from->second.held -= r.bytes;
        rank(from);
        const auto to = clients.try_emplace(client).first;
        unrank(to);
        to->second.held += r.bytes;
        r.client = to;
    }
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
    const std::size_t n = std::min(bytes, r.bytes);
    r.bytes -= n;
    r.client->second.held -= n;
    if (r.bytes == 0) {
        const auto client = r.client;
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
    if (within && !withLate.empty()) {
        const Client& lateTop = (*withLate.rbegin())->second;
        if (!top || lateTop.held > top->held
            || (lateTop.held == top->held
                && firstByte(lateTop.old) < std::min(firstByte(top->young), firstByte(top->old))))
            top = &lateTop;
    }
    if (!top || top->held <= floor)
        return std::nullopt;
    if (within && !top->old.empty())
        return top->old.begin()->second;
    return top->young.begin()->second;
}

std::optional<RoomShares::Id> RoomShares::lateOf(const std::string& client) const
{
    const auto it = clients.find(client);
    if (it == clients.end() || it->second.old.empty())
        return std::nullopt;
    return it->second.old.begin()->second;
}

}  // namespace ZEL::Web
