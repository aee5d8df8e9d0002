#include "common/meshfile/StlReader.h"

#include <QtEndian>

#include <cstring>
#include <utility>
#include <vector>

namespace ZEL {

namespace {

// Float bits without the sign of the smallest magnitude handled: 2^-99
// (about 1.6e-30). Below it, the library's comparison with a tolerance of
// FLT_MIN may join values that differ; above it, it joins only equal ones.
constexpr std::uint32_t SmallestMagnitude = 28u << 23;
constexpr std::uint32_t ExponentMask = 0x7f800000u;
constexpr std::uint32_t Empty = 0xffffffffu;

struct Corner {
    std::uint32_t bits[3];
};

inline bool sameCorner(const Corner& a, const Corner& b)
{
    return a.bits[0] == b.bits[0] && a.bits[1] == b.bits[1] && a.bits[2] == b.bits[2];
}

inline std::uint32_t hashCorner(const Corner& c)
{
    std::uint64_t h = (static_cast<std::uint64_t>(c.bits[0]) << 32 | c.bits[1]) * 0x9E3779B97F4A7C15ull;
    h ^= c.bits[2] * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h);
}

enum class Load { Ok, Tiny, NotFinite };

// Reads one coordinate's bits; Tiny when the value is one the library
// compares differently (see the class comment).
inline Load loadCoordinate(const unsigned char* p, std::uint32_t& out)
{
    std::uint32_t bits = qFromLittleEndian<quint32>(p);
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude == 0) {
        out = 0;  // -0 joins +0
        return Load::Ok;
    }
    if ((bits & ExponentMask) == ExponentMask)
        return Load::NotFinite;
    if (magnitude < SmallestMagnitude)
        return Load::Tiny;
    out = bits;
    return Load::Ok;
}

inline Vec3 toPoint(const Corner& c)
{
    float f[3];
    std::memcpy(f, c.bits, sizeof f);
    return Vec3(static_cast<double>(f[0]), static_cast<double>(f[1]), static_cast<double>(f[2]));
}

// Adds the triangle exactly as the mesh library's add_face does, for the
// common case of a valid triangle that needs no boundary patch relinked;
// any other case (which the library may refuse) goes to the library.
// Working on the connectivity directly saves most of the library's checks
// and calls.
OMesh::FaceHandle addTriangle(OMesh& mesh, const OMesh::VertexHandle (&v)[3])
{
    using Halfedge = OMesh::HalfedgeHandle;
    Halfedge he[3];
    bool isNew[3];
    for (int i = 0; i < 3; ++i) {
        const Halfedge out = mesh.halfedge_handle(v[i]);
        if (out.is_valid() && mesh.face_handle(out).is_valid())
            return mesh.add_face(v[0], v[1], v[2]);  // not on the boundary
        const OMesh::VertexHandle to = v[(i + 1) % 3];
        Halfedge found;
        if (out.is_valid()) {
            Halfedge h = out;
            do {
                if (mesh.to_vertex_handle(h) == to) {
                    found = h;
                    break;
                }
                h = mesh.next_halfedge_handle(mesh.opposite_halfedge_handle(h));
            } while (h != out);
        }
        he[i] = found;
        isNew[i] = !found.is_valid();
        if (!isNew[i] && mesh.face_handle(found).is_valid())
            return mesh.add_face(v[0], v[1], v[2]);  // the edge has two faces already
    }
    for (int i = 0; i < 3; ++i) {
        const int ii = (i + 1) % 3;
        if (!isNew[i] && !isNew[ii] && mesh.next_halfedge_handle(he[i]) != he[ii])
            return mesh.add_face(v[0], v[1], v[2]);  // a patch has to be relinked
    }

    for (int i = 0; i < 3; ++i)
        if (isNew[i])
            he[i] = mesh.new_edge(v[i], v[(i + 1) % 3]);
    const OMesh::FaceHandle fh = mesh.new_face();
    mesh.set_halfedge_handle(fh, he[2]);

    // Next links are collected first and set in order, as the library does.
    std::pair<Halfedge, Halfedge> links[9];
    int linkCount = 0;
    bool adjust[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const int ii = (i + 1) % 3;
        const OMesh::VertexHandle corner = v[ii];
        const Halfedge innerPrev = he[i];
        const Halfedge innerNext = he[ii];
        const int kind = (isNew[i] ? 1 : 0) | (isNew[ii] ? 2 : 0);
        if (kind != 0) {
            const Halfedge outerPrev = mesh.opposite_halfedge_handle(innerNext);
            const Halfedge outerNext = mesh.opposite_halfedge_handle(innerPrev);
            if (kind == 1) {
                links[linkCount++] = {mesh.prev_halfedge_handle(innerNext), outerNext};
                mesh.set_halfedge_handle(corner, outerNext);
            } else if (kind == 2) {
                const Halfedge boundaryNext = mesh.next_halfedge_handle(innerPrev);
                links[linkCount++] = {outerPrev, boundaryNext};
                mesh.set_halfedge_handle(corner, boundaryNext);
            } else if (!mesh.halfedge_handle(corner).is_valid()) {
                mesh.set_halfedge_handle(corner, outerNext);
                links[linkCount++] = {outerPrev, outerNext};
            } else {
                const Halfedge boundaryNext = mesh.halfedge_handle(corner);
                links[linkCount++] = {mesh.prev_halfedge_handle(boundaryNext), outerNext};
                links[linkCount++] = {outerPrev, boundaryNext};
            }
            links[linkCount++] = {innerPrev, innerNext};
        } else {
            adjust[ii] = mesh.halfedge_handle(corner) == innerNext;
        }
        mesh.set_face_handle(he[i], fh);
    }
    for (int k = 0; k < linkCount; ++k)
        mesh.set_next_halfedge_handle(links[k].first, links[k].second);
    for (int i = 0; i < 3; ++i)
        if (adjust[i])
            mesh.adjust_outgoing_halfedge(v[i]);
    return fh;
}

}  // namespace

std::uint32_t StlReader::triangleCount(const unsigned char* data, std::size_t size)
{
    if (!data || size < HeaderSize)
        return 0;
    return qFromLittleEndian<quint32>(data + 80);
}

bool StlReader::hasExactSize(const unsigned char* data, std::size_t size)
{
    if (!data || size < HeaderSize)
        return false;
    return HeaderSize + static_cast<std::size_t>(triangleCount(data, size)) * RecordSize == size;
}

bool StlReader::holdsTriangles(const unsigned char* data, std::size_t size)
{
    const std::size_t n = triangleCount(data, size);
    return n > 0 && (size - HeaderSize) / RecordSize >= n;
}

StlReader::Result StlReader::read(const unsigned char* data, std::size_t size, OMesh& mesh)
{
    if (!holdsTriangles(data, size))
        return Damaged;
    const std::size_t n = triangleCount(data, size);
    if (n > 0x7fffffffu / 3)
        return Damaged;  // more corners than a mesh can number

    // First pass: weld the corners. Each distinct position gets the number
    // of its first appearance; corners[] holds that number per corner. The
    // open-addressing table starts at one slot per triangle (a closed mesh
    // has about half as many vertices as triangles) and doubles when half
    // full.
    std::vector<std::uint32_t> corners(3 * n);
    std::vector<Corner> positions;
    positions.reserve(n / 2 + 16);
    std::size_t capacity = 64;
    while (capacity < n)
        capacity <<= 1;
    std::size_t mask = capacity - 1;
    std::vector<std::uint32_t> table(capacity, Empty);

    const unsigned char* record = data + HeaderSize;
    bool tiny = false;
    for (std::size_t t = 0; t < n; ++t, record += RecordSize) {
        const unsigned char* p = record + 12;  // past the record normal
        for (int k = 0; k < 3; ++k, p += 12) {
            Corner c;
            bool usable = true;
            for (int axis = 0; axis < 3; ++axis) {
                const Load load = loadCoordinate(p + 4 * axis, c.bits[axis]);
                if (load == Load::NotFinite)
                    return NotFinite;
                usable = usable && load == Load::Ok;
            }
            if (!usable) {
                // Left to the library, unless a later corner is not finite.
                tiny = true;
                continue;
            }
            if (tiny)
                continue;
            std::size_t slot = hashCorner(c) & mask;
            for (;;) {
                const std::uint32_t id = table[slot];
                if (id == Empty) {
                    const auto fresh = static_cast<std::uint32_t>(positions.size());
                    table[slot] = fresh;
                    corners[3 * t + k] = fresh;
                    positions.push_back(c);
                    if (2 * positions.size() > capacity) {
                        capacity <<= 1;
                        mask = capacity - 1;
                        table.assign(capacity, Empty);
                        for (std::uint32_t i = 0; i < positions.size(); ++i) {
                            std::size_t s = hashCorner(positions[i]) & mask;
                            while (table[s] != Empty)
                                s = (s + 1) & mask;
                            table[s] = i;
                        }
                    }
                    break;
                }
                if (sameCorner(positions[id], c)) {
                    corners[3 * t + k] = id;
                    break;
                }
                slot = (slot + 1) & mask;
            }
        }
    }
    if (tiny)
        return Unsupported;
    std::vector<std::uint32_t>().swap(table);

    // Second pass: build the mesh in the library's order. A vertex is added
    // when its position first appears, so the vertices of a triangle that
    // had to be split off interleave exactly as the library's do.
    mesh.reserve(positions.size(), positions.size() + n, n);
    std::vector<OMesh::VertexHandle> handles(positions.size());
    std::uint32_t added = 0;
    for (std::size_t t = 0; t < n; ++t) {
        const std::uint32_t* id = &corners[3 * t];
        for (int k = 0; k < 3; ++k)
            if (id[k] == added)
                handles[added] = mesh.add_vertex(toPoint(positions[added])), ++added;
        if (id[0] == id[1] || id[0] == id[2] || id[1] == id[2])
            continue;  // degenerate
        const OMesh::VertexHandle triangle[3] = {handles[id[0]], handles[id[1]], handles[id[2]]};
        if (addTriangle(mesh, triangle).is_valid())
            continue;

        // The mesh cannot take the triangle on the shared vertices (a third
        // face on an edge, a flipped neighbour): it gets vertices of its own.
        OMesh::VertexHandle own[3];
        for (int k = 0; k < 3; ++k) {
            const Vec3 point = mesh.point(triangle[k]);
            own[k] = mesh.add_vertex(point);
            if (mesh.has_vertex_status())
                mesh.status(own[k]).set_fixed_nonmanifold(true);
        }
        const OMesh::FaceHandle fh = mesh.add_face(own[0], own[1], own[2]);
        if (mesh.has_face_status())
            mesh.status(fh).set_fixed_nonmanifold(true);
        if (mesh.has_edge_status())
            for (OMesh::EdgeHandle e : mesh.fe_range(fh))
                mesh.status(e).set_fixed_nonmanifold(true);
    }
    return Read;
}

}  // namespace ZEL
