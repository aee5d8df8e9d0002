/*
 * Cleans and queries polygon loops stored as one id array with start offsets. compact rebuilds
 * ids, flat and start into new arrays and swaps them in, so any step that rewrites ids hands its
 * leftovers to compact. cancelFins, for instance, only collapses paired loops and lets compact
 * delete them. The edge queries gather the outgoing edge targets of every vertex in counting-sort
 * form and compare how often each directed edge is used in each direction.
 */
#include "app/model/PolygonLoops.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace ZEL {

void PolygonLoops::compact()
{
    std::vector<int> outIds;
    std::vector<char> outFlat;
    std::vector<size_t> outStart{0};
    outIds.reserve(ids.size());
    outFlat.reserve(ids.size());
    outStart.reserve(start.size());
    std::vector<std::pair<int, char>> stack;
    auto flush = [&](size_t from) {
        // A stretch of fewer than three corners is dropped whole: nothing goes to outIds and no
        // loop is started for it.
        if (stack.size() - from < 3)
            return;
        for (size_t i = from; i < stack.size(); ++i) {
            outIds.push_back(stack[i].first);
            outFlat.push_back(stack[i].second);
        }
        outStart.push_back(outIds.size());
    };
    for (size_t l = 0; l + 1 < start.size(); ++l) {
        stack.clear();
        for (size_t e = start[l]; e < start[l + 1]; ++e) {
            const int id = ids[e];
            const char f = flat[e];
            // A corner equal to the one before merges into it, staying flat only if both were:
            // a,a,b becomes a,b. Because of this and the split below, the stack never holds one id
            // twice.
            if (!stack.empty() && stack.back().first == id) {
                stack.back().second = stack.back().second && f;
                continue;
            }
            size_t p = stack.size();
            for (size_t i = stack.size(); i-- > 0;)
                if (stack[i].first == id) {
                    p = i;
                    break;
                }
            if (p == stack.size()) {
                stack.emplace_back(id, f);
                continue;
            }
            // Back at an earlier corner: the stretch since is a loop of
            // its own.
            stack[p].second = 0;
            // Example: a,b,c,a meets a again at p = 0, so a,b,c is emitted with a now non-flat,
            // and the stack is cut back to a alone, which the final flush drops. With a,b,c,b,d
            // the stretch b,c is too short and vanishes, leaving a,b,d.
            flush(p);
            stack.resize(p + 1);
        }
        while (stack.size() > 1 && stack.back().first == stack.front().first) {
            stack.front().second = stack.front().second && stack.back().second;
            stack.pop_back();
        }
        flush(0);
    }
    ids.swap(outIds);
    flat.swap(outFlat);
    start.swap(outStart);
}

bool PolygonLoops::cancelFins()
{
    // Lists a loop's corners starting from its smallest id, forwards or backwards, so one cycle
    // compares equal from any starting corner. For ids 5,2,7, forwards gives 2,7,5 and reversed
    // gives 2,5,7.
    auto sequence = [&](size_t l, bool reversed) {
        const size_t b = start[l];
        const size_t n = start[l + 1] - b;
        size_t first = 0;
        for (size_t i = 1; i < n; ++i)
            if (ids[b + i] < ids[b + first])
                first = i;
        std::vector<int> out(n);
        for (size_t i = 0; i < n; ++i)
            out[i] = reversed ? ids[b + (first + n - i) % n] : ids[b + (first + i) % n];
        return out;
    };
    // Order-dependent hash of such a sequence, used only to bucket loops; different sequences
    // sharing a key are told apart by the full comparison below.
    auto hash = [](const std::vector<int>& v) {
        uint64_t h = 1469598103934665603ull;
        for (int x : v)
            h = (h ^ static_cast<uint32_t>(x)) * 1099511628211ull;
        return h;
    };
    // Only loops whose corner sets occur more than once can pair up;
    // they are found by a hash that ignores the order of the corners.
    auto mix = [](uint64_t x) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    };
    std::vector<uint64_t> setKey(count());
    for (size_t l = 0; l < count(); ++l) {
        // The sum and the XOR of the mixed per-corner hashes both ignore order, and the corner
        // count is folded in, so a loop and its reverse always get the same key.
        uint64_t sum = start[l + 1] - start[l];
        uint64_t x = 0;
        for (size_t e = start[l]; e < start[l + 1]; ++e) {
            const uint64_t h = mix(static_cast<uint32_t>(ids[e]));
            sum += h;
            x ^= mix(h);
        }
        setKey[l] = sum ^ (x * 0x2545F4914F6CDD1Dull);
    }
    std::vector<uint64_t> sortedKeys = setKey;
    std::sort(sortedKeys.begin(), sortedKeys.end());
    auto repeated = [&](uint64_t k) {
        const auto range = std::equal_range(sortedKeys.begin(), sortedKeys.end(), k);
        return range.second - range.first >= 2;
    };
    std::unordered_map<uint64_t, std::vector<size_t>> open;
    std::vector<char> gone(count(), 0);
    bool any = false;
    // Each candidate looks for a waiting earlier loop whose forward sequence equals its own
    // reversed one; a match retires both. Otherwise it waits under its forward hash, so two copies
    // running the same way both wait.
    for (size_t l = 0; l < count(); ++l) {
        if (!repeated(setKey[l]))
            continue;
        const std::vector<int> back = sequence(l, true);
        auto it = open.find(hash(back));
        bool paired = false;
        if (it != open.end()) {
            for (size_t i = 0; i < it->second.size(); ++i) {
                const size_t other = it->second[i];
                if (sequence(other, false) != back)
                    continue;
                gone[l] = gone[other] = 1;
                it->second.erase(it->second.begin() + static_cast<std::ptrdiff_t>(i));
                paired = any = true;
                break;
            }
        }
        if (!paired)
            open[hash(sequence(l, false))].push_back(l);
    }
    if (!any)
        return false;
    // Setting every corner of a retired loop to its first id turns it into a run of repeats, which
    // compact collapses to one entry and then drops.
    for (size_t l = 0; l < count(); ++l)
        if (gone[l])
            for (size_t e = start[l]; e < start[l + 1]; ++e)
                ids[e] = ids[start[l]];
    compact();
    return true;
}

bool PolygonLoops::hasFlat(size_t loop) const
{
    for (size_t e = start[loop]; e < start[loop + 1]; ++e)
        if (flat[e])
            return true;
    return false;
}

PolygonLoops::EdgeLists PolygonLoops::edgeLists(size_t vertexCount) const
{
    EdgeLists lists;
    // Counts each id into start[id + 1], then prefix-sums so that start[v] is where v's targets
    // begin; every id must be below vertexCount.
    lists.start.assign(vertexCount + 1, 0);
    for (int id : ids)
        ++lists.start[static_cast<size_t>(id) + 1];
    for (size_t v = 0; v < vertexCount; ++v)
        lists.start[v + 1] += lists.start[v];
    lists.target.resize(ids.size());
    std::vector<size_t> cursor(lists.start.begin(), lists.start.end() - 1);
    for (size_t l = 0; l < count(); ++l)
        for (size_t e = start[l]; e < start[l + 1]; ++e)
            lists.target[cursor[static_cast<size_t>(ids[e])]++] = edgeEnd(l, e);
    return lists;
}

int PolygonLoops::EdgeLists::uses(int from, int to) const
{
    int n = 0;
    for (size_t i = start[static_cast<size_t>(from)]; i < start[static_cast<size_t>(from) + 1]; ++i)
        n += target[i] == to ? 1 : 0;
    return n;
}

std::vector<size_t> PolygonLoops::openEdges(size_t vertexCount) const
{
    const EdgeLists lists = edgeLists(vertexCount);
    std::vector<size_t> open;
    for (size_t l = 0; l < count(); ++l)
        for (size_t e = start[l]; e < start[l + 1]; ++e)
            if (lists.uses(edgeEnd(l, e), ids[e]) == 0)
                open.push_back(e);
    return open;
}

std::vector<PolygonLoops::Surplus> PolygonLoops::surplusEdges(size_t vertexCount) const
{
    const EdgeLists lists = edgeLists(vertexCount);
    std::vector<Surplus> out;
    for (size_t a = 0; a < vertexCount; ++a)
        for (size_t i = lists.start[a]; i < lists.start[a + 1]; ++i) {
            const int b = lists.target[i];
            // Each target once: at its first place in the list.
            bool first = true;
            // Earlier copies of the same target were counted already, so only the first occurrence
            // reports. Example: a with targets b,b and b with one target a gives a surplus of 1
            // for a -> b.
            for (size_t j = lists.start[a]; j < i && first; ++j)
                first = lists.target[j] != b;
            if (!first)
                continue;
            const int surplus = lists.uses(static_cast<int>(a), b)
                                - lists.uses(b, static_cast<int>(a));
            if (surplus > 0)
                out.push_back({static_cast<int>(a), b, surplus});
        }
    return out;
}

std::vector<size_t> PolygonLoops::loopsOf(const std::vector<size_t>& edges) const
{
    std::vector<size_t> out(edges.size());
    size_t l = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        // Because edges ascend, l only moves forward, so the walk is linear in the edges plus the
        // loops.
        while (start[l + 1] <= edges[i])
            ++l;
        out[i] = l;
    }
    return out;
}

}  // namespace ZEL
