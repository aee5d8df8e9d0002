#include "common/meshfile/OffReader.h"

#include "common/FreshMemory.h"
#include "common/OMesh.h"
#include "common/meshfile/HalfedgeBuilder.h"
#include "common/meshfile/MeshFileCheck.h"
#include "common/meshfile/OMeshColorCast.h"
#include "common/meshfile/TextNumbers.h"

#include <OpenMesh/Core/IO/importer/ImporterT.hh>

#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZEL {

namespace {

using TextNumbers::isSpace;

// The first line as the library reads it: [ST][C][N][4][n]OFF, then
// "BINARY" from the fifth character after the prefix.
struct Header {
    bool readable = false;  // a header the library reads
    bool normals = false;
    bool colours = false;
    bool texCoords = false;
    bool binary = false;
    std::size_t bodyStart = 0;  // after the first line
};

Header readHeader(const char* data, std::size_t size)
{
    Header h;
    const void* nl = std::memchr(data, '\n', size);
    h.bodyStart = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1 : size;
    const char* line = data;
    const std::size_t n = h.bodyStart;  // with the line end, as the library counts
    std::size_t p = 0;
    if (n - p >= 2 && line[p] == 'S' && line[p + 1] == 'T')
        h.texCoords = true, p += 2;
    if (p < n && line[p] == 'C')
        h.colours = true, ++p;
    if (p < n && line[p] == 'N')
        h.normals = true, ++p;
    bool otherDimension = false;
    if (p < n && line[p] == '4')
        otherDimension = true, ++p;
    if (p < n && line[p] == 'n')
        otherDimension = true, ++p;
    if (n - p < 3 || std::memcmp(line + p, "OFF", 3) != 0 || otherDimension)
        return h;
    h.binary = n - p >= 10 && std::memcmp(line + p + 4, "BINARY", 6) == 0;
    h.readable = true;
    return h;
}

// What a file holds, as the library reads it.
struct Content {
    std::vector<float> xyz;  // three per vertex
    std::vector<std::int32_t> corner;  // the corners of every face in turn
    std::vector<std::uint32_t> count;  // corners per face
    bool polygons = false;  // some face has more than three
};

enum class Parse { Read, NotOff, Damaged };

// Room for n items of at least bytesEach bytes in the data left, without
// trusting a count the data cannot hold; present at once, as it is filled
// right away.
template <class T>
void reserveFor(std::vector<T>& v, std::uint64_t n, std::size_t left, std::size_t bytesEach)
{
    reserveFresh(v, static_cast<std::size_t>(std::min<std::uint64_t>(n, left / bytesEach + 1)));
}

// Tokens of text data, as a stream reads them.
class Text {
public:
    Text(const char* begin, const char* end) : p_(begin), end_(end) { }

    void token(const char*& b, const char*& e)
    {
        while (p_ < end_ && isSpace(*p_))
            ++p_;
        b = p_;
        while (p_ < end_ && !isSpace(*p_))
            ++p_;
        e = p_;
    }
    bool count(std::uint32_t& v)
    {
        const char *b, *e;
        token(b, e);
        return TextNumbers::readCount(b, e, v);
    }
    bool integer(std::int32_t& v)
    {
        const char *b, *e;
        token(b, e);
        return TextNumbers::readInt(b, e, v);
    }
    bool real(float& v)
    {
        const char *b, *e;
        token(b, e);
        return TextNumbers::readFloat(b, e, v);
    }
    // Past the end of the current line, as a line read.
    void skipLine()
    {
        const void* nl = std::memchr(p_, '\n', static_cast<std::size_t>(end_ - p_));
        p_ = nl ? static_cast<const char*>(nl) + 1 : end_;
    }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

private:
    const char* p_;
    const char* end_;
};

Parse parseText(const Header& h, const char* data, std::size_t size, Content& out, bool keep)
{
    Text in(data + h.bodyStart, data + size);
    std::uint32_t nV = 0, nF = 0, edges = 0;
    if (!in.count(nV) || !in.count(nF) || !in.count(edges) || nV > size || nF > size)
        return Parse::Damaged;
    if (keep) {
        reserveFor(out.xyz, 3ull * nV, in.left(), 2);
        reserveFor(out.count, nF, in.left(), 8);
        reserveFor(out.corner, 3ull * nF, in.left(), 2);
    }
    float v[3], unused;
    for (std::uint32_t i = 0; i < nV; ++i) {
        if (!in.real(v[0]) || !in.real(v[1]) || !in.real(v[2]))
            return Parse::Damaged;
        if (h.normals && !(in.real(unused) && in.real(unused) && in.real(unused)))
            return Parse::Damaged;
        // Colours and texture coordinates are read from the rest of the line.
        in.skipLine();
        if (keep)
            out.xyz.insert(out.xyz.end(), v, v + 3);
    }
    for (std::uint32_t f = 0; f < nF; ++f) {
        std::uint32_t k = 0;
        if (!in.count(k) || k > in.left())
            return Parse::Damaged;
        std::int32_t index = 0;
        for (std::uint32_t i = 0; i < k; ++i) {
            if (!in.integer(index))
                return Parse::Damaged;
            if (keep)
                out.corner.push_back(index);
        }
        if (h.colours)
            in.skipLine();
        if (keep)
            out.count.push_back(k);
        out.polygons = out.polygons || k > 3;
    }
    return Parse::Read;
}

// Binary data front to back, little-endian 32-bit values.
class Words {
public:
    Words(const char* begin, const char* end) : p_(begin), end_(end) { }

    bool next(std::uint32_t& v)
    {
        if (end_ - p_ < 4)
            return false;
        v = qFromLittleEndian<quint32>(p_);
        p_ += 4;
        return true;
    }
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    const char* at() const { return p_; }
    void skip(std::size_t n) { p_ += n; }

private:
    const char* p_;
    const char* end_;
};

Parse parseBinary(const Header& h, const char* data, std::size_t size, Content& out, bool keep)
{
    Words in(data + h.bodyStart, data + size);
    std::uint32_t nV = 0, nF = 0, edges = 0;
    if (!in.next(nV) || !in.next(nF) || !in.next(edges))
        return Parse::Damaged;
    // Position, then normal, integer colour (three words) and texture
    // coordinates as the header announces them.
    const std::size_t vertexBytes
        = 12 + (h.normals ? 12 : 0) + (h.colours ? 12 : 0) + (h.texCoords ? 8 : 0);
    if (nV > in.left() / vertexBytes)
        return Parse::Damaged;
    if (keep) {
        out.xyz.resize(3 * static_cast<std::size_t>(nV));
        for (std::size_t i = 0; i < nV; ++i)
            for (int k = 0; k < 3; ++k) {
                const quint32 bits = qFromLittleEndian<quint32>(in.at() + i * vertexBytes + 4 * k);
                std::memcpy(&out.xyz[3 * i + k], &bits, 4);
            }
        reserveFor(out.count, nF, in.left(), 16);
        reserveFor(out.corner, 3ull * nF, in.left(), 4);
    }
    in.skip(nV * vertexBytes);
    // Faces carry no colours in binary files, as the library reads them.
    for (std::uint32_t f = 0; f < nF; ++f) {
        std::uint32_t k = 0;
        if (!in.next(k) || k > in.left() / 4)
            return Parse::Damaged;
        std::uint32_t index = 0;
        for (std::uint32_t i = 0; i < k; ++i) {
            in.next(index);
            if (keep)
                out.corner.push_back(static_cast<std::int32_t>(index));
        }
        if (keep)
            out.count.push_back(k);
        out.polygons = out.polygons || k > 3;
    }
    return Parse::Read;
}

Parse parse(const char* data, std::size_t size, Content& out, bool keep)
{
    if (!data || size == 0)
        return Parse::Damaged;
    const Header h = readHeader(data, size);
    if (!h.readable)
        return Parse::NotOff;
    return h.binary ? parseBinary(h, data, size, out, keep) : parseText(h, data, size, out, keep);
}

Vec3 pointOf(const std::vector<float>& xyz, std::uint32_t v)
{
    const float* p = &xyz[3 * static_cast<std::size_t>(v)];
    return Vec3(static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2]));
}

// Triangles only (faces of fewer corners are dropped, as the library's
// importer drops them): connectivity in plain arrays, the mesh sized once.
void buildTriangles(Content& c, OMesh& mesh)
{
    const std::size_t nV = c.xyz.size() / 3;
    HalfedgeBuilder builder;
    builder.reserve(nV + 64, c.count.size());
    for (std::size_t v = 0; v < nV; ++v)
        builder.addVertex(static_cast<std::uint32_t>(v));
    const std::int32_t* corner = c.corner.data();
    for (const std::uint32_t k : c.count) {
        const std::int32_t* t = corner;
        corner += k;
        if (k != 3)
            continue;
        // As the importer: every corner a vertex of the mesh so far (split
        // off copies included), no corner twice.
        const int n = builder.vertexCount();
        if (t[0] < 0 || t[0] >= n || t[1] < 0 || t[1] >= n || t[2] < 0 || t[2] >= n)
            continue;
        if (t[0] == t[1] || t[0] == t[2] || t[1] == t[2])
            continue;
        builder.addTriangleOrSplit(t[0], t[1], t[2]);
    }
    std::vector<std::int32_t>().swap(c.corner);
    std::vector<std::uint32_t>().swap(c.count);
    const std::vector<float>& xyz = c.xyz;
    builder.moveInto(mesh, [&xyz](std::uint32_t s) { return pointOf(xyz, s); });
}

// Faces of any size through the library's own importer, as its reader
// feeds it.
void buildPolygons(const Content& c, OMesh& mesh)
{
    OpenMesh::IO::ImporterT<OMesh> importer(mesh);
    const std::size_t nV = c.xyz.size() / 3;
    importer.reserve(static_cast<unsigned>(nV), static_cast<unsigned>(3 * nV),
                     static_cast<unsigned>(c.count.size()));
    for (std::size_t v = 0; v < nV; ++v)
        importer.add_vertex(OpenMesh::Vec3f(c.xyz[3 * v], c.xyz[3 * v + 1], c.xyz[3 * v + 2]));
    OpenMesh::IO::BaseImporter::VHandles face;
    const std::int32_t* corner = c.corner.data();
    for (const std::uint32_t k : c.count) {
        face.clear();
        for (std::uint32_t i = 0; i < k; ++i)
            face.push_back(OMesh::VertexHandle(corner[i]));
        corner += k;
        importer.add_face(face);
    }
}

}  // namespace

ReadProblem::Kind OffReader::read(const char* data, std::size_t size, OMesh& mesh)
{
    Content content;
    switch (parse(data, size, content, true)) {
    case Parse::NotOff:
        return ReadProblem::Damaged;
    case Parse::Damaged:
        return MeshFileCheck::hasOffFaceColours(data, size) ? ReadProblem::FaceColours
                                                            : ReadProblem::Damaged;
    case Parse::Read:
        break;
    }
    if (content.polygons)
        buildPolygons(content, mesh);
    else
        buildTriangles(content, mesh);
    return ReadProblem::None;
}

bool OffReader::plausible(const char* data, std::size_t size)
{
    Content unused;
    return parse(data, size, unused, false) != Parse::Damaged;
}

}  // namespace ZEL
