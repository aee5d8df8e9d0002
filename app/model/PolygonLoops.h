#pragma once

#include <cstddef>
#include <vector>

namespace ZEL {

// Polygons as loops of vertex indices: loop l is ids[start[l] .. start[l + 1]).
// flat marks points that were added on an edge of the loop (points put into
// an edge where another polygon's corner lies on it); the others are the
// polygon's own corners.
struct PolygonLoops {
    std::vector<int> ids;
    std::vector<char> flat;
    std::vector<size_t> start{0};

    size_t count() const { return start.size() - 1; }

    // The vertex an edge (given by the index of its first corner) goes to.
    int edgeEnd(size_t loop, size_t e) const
    {
        return e + 1 < start[loop + 1] ? ids[e + 1] : ids[start[loop]];
    }

    // Removes repeated neighbours (also around the end), splits a loop
    // that comes back to a corner into two loops there, and drops loops
    // left with fewer than three corners: they have no area at the weld
    // resolution, and their edges cancel each other (a -> b -> a). Of two
    // merged entries the result is flat only if both were; a corner where
    // a loop was split is not flat.
    void compact();

    // Removes pairs of loops that run through the same corners in opposite
    // directions: a fin of no volume, both sides of one sliver. Returns
    // true when any pair was removed.
    bool cancelFins();

    // Whether any point of the loop is flat.
    bool hasFlat(size_t loop) const;

    // Edges (indices of their first corners, ascending) without an edge
    // the other way round in any loop.
    std::vector<size_t> openEdges(size_t vertexCount) const;

    // Directed edges used more often in their own direction than in the
    // other, each once with the difference (edges shared by more than two
    // loops count every use).
    struct Surplus {
        int from;
        int to;
        int surplus;
    };
    std::vector<Surplus> surplusEdges(size_t vertexCount) const;

    // The loop of every listed edge (edges ascending).
    std::vector<size_t> loopsOf(const std::vector<size_t>& edges) const;

private:
    // The targets of the edges leaving each vertex v:
    // target[start[v] .. start[v + 1]).
    struct EdgeLists {
        std::vector<size_t> start;
        std::vector<int> target;
        // How often the edge from -> to is used.
        int uses(int from, int to) const;
    };
    EdgeLists edgeLists(size_t vertexCount) const;
};

}  // namespace ZEL
