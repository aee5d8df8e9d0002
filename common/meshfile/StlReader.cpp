#include "common/meshfile/StlReader.h"

#include "common/FreshMemory.h"
#include "common/meshfile/HalfedgeBuilder.h"
#include "common/meshfile/RegularFile.h"

#include <QtEndian>

#include <algorithm>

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
// More corners than a mesh can number.
constexpr std::size_t MaxTriangles = 0x7fffffffu / 3;

struct Corner {
    std::uint32_t bits[3];
};

inline bool sameCorner(const Corner& a, const Corner& b)
{
    return a.bits[0] == b.bits[0] && a.bits[1] == b.bits[1] && a.bits[2] == b.bits[2];
}

inline std::uint32_t hashCorner(const Corner& c)
{
    std::uint64_t h
        = (static_cast<std::uint64_t>(c.bits[0]) << 32 | c.bits[1]) * 0x9E3779B97F4A7C15ull;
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

// A slot of the welding table: the position itself beside its number, so a
// probe reads one cache line instead of a second, random one in the list
// of positions.
struct Slot {
    Corner corner;
    std::uint32_t id;
};

// Open-addressing table from a position to the number of its first
// appearance. Starts at one slot per triangle (a closed mesh has about half
// as many vertices as triangles) and doubles when half full.
class WeldTable {
public:
    explicit WeldTable(std::size_t triangles)
    {
        std::size_t capacity = 64;
        while (capacity < triangles)
            capacity <<= 1;
        allocate(capacity);
    }

    void prefetch(std::uint32_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

    // The number of c, a new one (positions.size()) when c is new.
    std::uint32_t find(const Corner& c, std::uint32_t hash, std::vector<Corner>& positions)
    {
        std::size_t slot = hash & mask_;
        for (;;) {
            Slot& s = slots_[slot];
            if (s.id == Empty) {
                const auto fresh = static_cast<std::uint32_t>(positions.size());
                s.corner = c;
                s.id = fresh;
                positions.push_back(c);
                if (2 * positions.size() > slots_.size())
                    grow(positions);
                return fresh;
            }
            if (sameCorner(s.corner, c))
                return s.id;
            slot = (slot + 1) & mask_;
        }
    }

    // Gives the memory back.
    void release() { std::vector<Slot>().swap(slots_); }

private:
    // Empty slots, present at once: every page is written right away.
    void allocate(std::size_t capacity)
    {
        std::vector<Slot> fresh;
        reserveFresh(fresh, capacity);
        fresh.assign(capacity, Slot {{{0, 0, 0}}, Empty});
        slots_.swap(fresh);
        mask_ = capacity - 1;
    }

    void grow(const std::vector<Corner>& positions)
    {
        allocate(2 * slots_.size());
        for (std::uint32_t i = 0; i < positions.size(); ++i) {
            std::size_t s = hashCorner(positions[i]) & mask_;
            while (slots_[s].id != Empty)
                s = (s + 1) & mask_;
            slots_[s] = Slot {positions[i], i};
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// The two passes of a read. First the corners are welded as the records
// come: each distinct position gets the number of its first appearance,
// corners_ holds that number per corner. The corners are taken a batch at
// a time, hashed and their slots fetched first, then looked up, so the
// table's cache misses overlap. Then the connectivity is built in the
// library's order.
class Welder {
public:
    explicit Welder(std::size_t triangles) : table_(triangles)
    {
        reserveFresh(corners_, 3 * triangles);
        corners_.resize(3 * triangles);
        reserveFresh(positions_, triangles / 2 + 16);
    }

    // The next count records; NotFinite as soon as a coordinate is not
    // finite, else Read.
    StlReader::Result add(const unsigned char* records, std::size_t count)
    {
        constexpr std::size_t Batch = 16;
        Corner batch[3 * Batch];
        std::uint32_t hashes[3 * Batch];
        for (std::size_t first = 0; first < count; first += Batch) {
            const std::size_t m = std::min(Batch, count - first);
            const unsigned char* record = records + first * StlReader::RecordSize;
            for (std::size_t t = 0; t < m; ++t, record += StlReader::RecordSize) {
                const unsigned char* p = record + 12;  // past the record normal
                for (int k = 0; k < 3; ++k, p += 12) {
                    Corner& c = batch[3 * t + k];
                    for (int axis = 0; axis < 3; ++axis) {
                        const Load load = loadCoordinate(p + 4 * axis, c.bits[axis]);
                        if (load == Load::NotFinite)
                            return StlReader::NotFinite;
                        // Left to the library, unless a later corner is
                        // not finite.
                        tiny_ = tiny_ || load == Load::Tiny;
                    }
                    hashes[3 * t + k] = hashCorner(c);
                    table_.prefetch(hashes[3 * t + k]);
                }
            }
            if (tiny_)
                continue;
            for (std::size_t i = 0; i < 3 * m; ++i)
                corners_[next_++] = table_.find(batch[i], hashes[i], positions_);
        }
        return StlReader::Read;
    }

    // After all records: the mesh, or Unsupported (the mesh untouched).
    StlReader::Result build(OMesh& mesh)
    {
        if (tiny_)
            return StlReader::Unsupported;
        table_.release();

        // A vertex is added when its position first appears, so the
        // vertices of a triangle that had to be split off interleave
        // exactly as the library's do.
        const std::size_t n = corners_.size() / 3;
        HalfedgeBuilder builder;
        builder.reserve(positions_.size() + 64, n);
        std::vector<int> handles(positions_.size());
        std::uint32_t added = 0;
        for (std::size_t t = 0; t < n; ++t) {
            const std::uint32_t* id = &corners_[3 * t];
            for (int k = 0; k < 3; ++k)
                if (id[k] == added)
                    handles[added] = builder.addVertex(added), ++added;
            if (id[0] == id[1] || id[0] == id[2] || id[1] == id[2])
                continue;  // degenerate
            builder.addTriangleOrSplit(handles[id[0]], handles[id[1]], handles[id[2]]);
        }
        std::vector<std::uint32_t>().swap(corners_);
        std::vector<int>().swap(handles);
        const std::vector<Corner>& positions = positions_;
        builder.moveInto(mesh, [&positions](std::uint32_t s) { return toPoint(positions[s]); });
        return StlReader::Read;
    }

private:
    WeldTable table_;
    std::vector<std::uint32_t> corners_;
    std::vector<Corner> positions_;
    std::size_t next_ = 0;
    bool tiny_ = false;
};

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
    if (n > MaxTriangles)
        return Damaged;  // more corners than a mesh can number
    Welder welder(n);
    const Result added = welder.add(data + HeaderSize, n);
    return added == Read ? welder.build(mesh) : added;
}

StlReader::Result StlReader::read(RegularFile& file, OMesh& mesh)
{
    unsigned char header[HeaderSize];
    if (file.read(header, HeaderSize) != static_cast<long long>(HeaderSize)
        || !hasExactSize(header, file.size()))
        return Damaged;
    const std::size_t n = triangleCount(header, HeaderSize);
    if (n == 0 || n > MaxTriangles)
        return Damaged;
    Welder welder(n);
    constexpr std::size_t Chunk = 4096;  // records
    std::vector<unsigned char> buffer(Chunk * RecordSize);
    for (std::size_t done = 0; done < n;) {
        const std::size_t count = std::min(Chunk, n - done);
        if (file.read(buffer.data(), count * RecordSize)
            != static_cast<long long>(count * RecordSize))
            return Damaged;  // shortened meanwhile, or unreadable
        const Result added = welder.add(buffer.data(), count);
        if (added != Read)
            return added;
        done += count;
    }
    return welder.build(mesh);
}

}  // namespace ZEL
