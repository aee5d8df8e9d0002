#include "app/model/MeshFileCheck.h"

#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace ZEL {

namespace {

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The value syntaxes a formatted stream read accepts in full, so that the
// read consumes exactly one token and leaves the stream good.
enum class Syntax {
    Any,       // a token read as a string
    Unsigned,  // a count: digits, no sign that could wrap it
    Integer,   // an int: optional sign, digits, within 32 bits
    Real       // a float: optional sign, digits with point and exponent, finite
};

bool matches(const char* t, std::size_t n, Syntax syntax, std::uint64_t* value = nullptr)
{
    if (n == 0)
        return false;
    if (syntax == Syntax::Any)
        return true;
    if (n > 400)
        return false;

    std::size_t i = 0;
    bool negative = false;
    if (t[i] == '+' || t[i] == '-') {
        negative = t[i] == '-';
        ++i;
    }
    if (syntax == Syntax::Unsigned || syntax == Syntax::Integer) {
        if (syntax == Syntax::Unsigned && negative)
            return false;
        if (i == n)
            return false;
        std::uint64_t v = 0;
        for (; i < n; ++i) {
            if (!isDigit(t[i]))
                return false;
            v = v * 10 + static_cast<std::uint64_t>(t[i] - '0');
            if (v > 0xffffffffull)
                return false;
        }
        if (syntax == Syntax::Integer && v > (negative ? 0x80000000ull : 0x7fffffffull))
            return false;
        if (value)
            *value = v;
        return true;
    }

    // Real
    std::size_t digits = 0;
    while (i < n && isDigit(t[i]))
        ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    const std::string text(t, n);
    const float f = std::strtof(text.c_str(), nullptr);
    return std::isfinite(f);
}

// Whitespace-separated tokens of text data, read the way a stream reads
// them.
class Tokens {
public:
    Tokens(const char* data, std::size_t size, std::size_t pos) : data_(data), size_(size), pos_(pos) {}

    bool next(Syntax syntax, std::uint64_t* value = nullptr)
    {
        while (pos_ < size_ && isSpace(data_[pos_]))
            ++pos_;
        const std::size_t begin = pos_;
        while (pos_ < size_ && !isSpace(data_[pos_]))
            ++pos_;
        return matches(data_ + begin, pos_ - begin, syntax, value);
    }

    // Moves past the end of the current line, as a line read does.
    void skipLine()
    {
        while (pos_ < size_ && data_[pos_] != '\n')
            ++pos_;
        if (pos_ < size_)
            ++pos_;
    }

    std::size_t remaining() const { return size_ - pos_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_;
};

// Binary data read front to back.
class Bytes {
public:
    Bytes(const char* data, std::size_t size, std::size_t pos) : data_(data), size_(size), pos_(pos) {}

    bool skip(std::uint64_t n)
    {
        if (n > size_ - pos_)
            return false;
        pos_ += static_cast<std::size_t>(n);
        return true;
    }

    // An unsigned or signed integer of the given width; false when the data
    // ends or a signed value is negative.
    bool integer(int width, bool isSigned, bool bigEndian, std::uint64_t& value)
    {
        if (static_cast<std::size_t>(width) > size_ - pos_)
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(data_ + pos_);
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(p[bigEndian ? width - 1 - i : i]) << (8 * i);
        pos_ += static_cast<std::size_t>(width);
        if (isSigned && (v >> (8 * width - 1)) != 0)
            return false;
        value = v;
        return true;
    }

    std::size_t remaining() const { return size_ - pos_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_;
};

// End of the first line (the position after its '\n'), or size.
std::size_t afterFirstLine(const char* data, std::size_t size)
{
    const void* nl = std::memchr(data, '\n', size);
    return nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1 : size;
}

// ---------------------------------------------------------------- PLY

struct PlyType {
    const char* name;
    int size;
    bool isSigned;
    bool isFloat;
};

const PlyType kPlyTypes[] = {
    {"char", 1, true, false},     {"int8", 1, true, false},     {"uchar", 1, false, false},
    {"uint8", 1, false, false},   {"short", 2, true, false},    {"int16", 2, true, false},
    {"ushort", 2, false, false},  {"uint16", 2, false, false},  {"int", 4, true, false},
    {"int32", 4, true, false},    {"uint", 4, false, false},    {"uint32", 4, false, false},
    {"float", 4, true, true},     {"float32", 4, true, true},   {"double", 8, true, true},
    {"float64", 8, true, true},
};

const PlyType* plyType(const std::string& name)
{
    for (const PlyType& t : kPlyTypes)
        if (name == t.name)
            return &t;
    return nullptr;
}

struct PlyProperty {
    std::string name;
    const PlyType* type = nullptr;
    const PlyType* countType = nullptr;  // lists only
};

struct PlyElement {
    std::string name;
    std::uint64_t count = 0;
    std::vector<PlyProperty> properties;
};

// Properties the mesh library reads as floating-point values in binary
// files: stored as integers it would not consume them.
bool readAsReal(const std::string& name)
{
    static const char* const names[] = {"x", "y", "z", "nx", "ny", "nz", "u", "v", "s", "t",
                                        "texture_u", "texture_v", "texture_s", "texture_t"};
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

std::vector<std::string> splitLine(const char* begin, const char* end)
{
    std::vector<std::string> words;
    const char* p = begin;
    while (p < end) {
        while (p < end && isSpace(*p))
            ++p;
        const char* w = p;
        while (p < end && !isSpace(*p))
            ++p;
        if (p > w)
            words.emplace_back(w, p);
    }
    return words;
}

}  // namespace

bool MeshFileCheck::plausible(const QString& suffix, const char* data, std::size_t size)
{
    if (suffix == QLatin1String("off"))
        return plausibleOff(data, size);
    if (suffix == QLatin1String("ply"))
        return plausiblePly(data, size);
    if (suffix == QLatin1String("om") || suffix == QLatin1String("omw"))
        return plausibleOm(data, size);
    return true;
}

bool MeshFileCheck::plausibleOff(const char* data, std::size_t size)
{
    if (!data || size == 0)
        return false;
    const std::size_t bodyStart = afterFirstLine(data, size);

    // Header keyword [ST][C][N][4][n]OFF [BINARY], as the library reads it.
    const std::string line(data, bodyStart);
    std::size_t p = 0;
    bool texCoords = false, colours = false, normals = false;
    if (line.compare(p, 2, "ST") == 0)
        texCoords = true, p += 2;
    if (p < line.size() && line[p] == 'C')
        colours = true, ++p;
    if (p < line.size() && line[p] == 'N')
        normals = true, ++p;
    if (p < line.size() && (line[p] == '4' || line[p] == 'n'))
        return true;  // the library refuses other dimensions
    if (line.compare(p, 3, "OFF") != 0)
        return true;  // not an OFF file to the library
    const bool binary = line.size() >= p + 10 && line.compare(p + 4, 6, "BINARY") == 0;

    if (binary) {
        Bytes in(data, size, bodyStart);
        std::uint64_t nV = 0, nF = 0, unused = 0;
        if (!in.integer(4, false, false, nV) || !in.integer(4, false, false, nF)
            || !in.integer(4, false, false, unused))
            return false;
        const std::uint64_t vertexBytes = 12 + (normals ? 12 : 0) + (colours ? 12 : 0) + (texCoords ? 8 : 0);
        if (nV > in.remaining() / vertexBytes || !in.skip(nV * vertexBytes))
            return false;
        for (std::uint64_t f = 0; f < nF; ++f) {
            std::uint64_t k = 0;
            if (!in.integer(4, false, false, k) || k > in.remaining() / 4 || !in.skip(4 * k))
                return false;
        }
        return true;
    }

    Tokens in(data, size, bodyStart);
    std::uint64_t nV = 0, nF = 0, unused = 0;
    if (!in.next(Syntax::Unsigned, &nV) || !in.next(Syntax::Unsigned, &nF)
        || !in.next(Syntax::Unsigned, &unused))
        return false;
    if (nV > size || nF > size)
        return false;
    for (std::uint64_t v = 0; v < nV; ++v) {
        for (int i = 0; i < (normals ? 6 : 3); ++i)
            if (!in.next(Syntax::Real))
                return false;
        in.skipLine();  // colours and texture coordinates are read from the rest of the line
    }
    for (std::uint64_t f = 0; f < nF; ++f) {
        std::uint64_t k = 0;
        if (!in.next(Syntax::Unsigned, &k) || k > in.remaining())
            return false;
        for (std::uint64_t i = 0; i < k; ++i)
            if (!in.next(Syntax::Integer))
                return false;
        if (colours)
            in.skipLine();
    }
    return true;
}

bool MeshFileCheck::plausiblePly(const char* data, std::size_t size)
{
    if (!data || size == 0)
        return false;

    // Header.
    std::vector<PlyElement> elements;
    bool ascii = false, bigEndian = false, haveFormat = false;
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
        if (pos >= size)
            return false;  // no end of header
        const std::size_t end = afterFirstLine(data + pos, size - pos) + pos;
        const std::vector<std::string> w = splitLine(data + pos, data + end);
        pos = end;
        if (first) {
            if (w.size() != 1 || w[0] != "ply")
                return true;  // not a PLY file to the library
            first = false;
            continue;
        }
        if (w.empty() || w[0] == "comment" || w[0] == "obj_info")
            continue;
        if (w[0] == "end_header")
            break;
        if (w[0] == "format" && w.size() >= 2) {
            haveFormat = true;
            if (w[1] == "ascii")
                ascii = true;
            else if (w[1] == "binary_big_endian")
                bigEndian = true;
            else if (w[1] != "binary_little_endian")
                return false;
        } else if (w[0] == "element" && w.size() == 3) {
            PlyElement e;
            e.name = w[1];
            if (!matches(w[2].data(), w[2].size(), Syntax::Unsigned, &e.count) || e.count > size)
                return false;
            elements.push_back(e);
        } else if (w[0] == "property" && !elements.empty()) {
            PlyProperty prop;
            if (w.size() == 3) {
                prop.type = plyType(w[1]);
                prop.name = w[2];
            } else if (w.size() == 5 && w[1] == "list") {
                prop.countType = plyType(w[2]);
                prop.type = plyType(w[3]);
                prop.name = w[4];
                if (!prop.countType || prop.countType->isFloat)
                    return false;
            } else {
                return false;
            }
            if (!prop.type)
                return false;
            elements.back().properties.push_back(prop);
        } else {
            return false;
        }
    }
    if (!haveFormat)
        return false;

    // The library reads only the lists it knows (the vertex indices and
    // texture coordinates of faces) in full; any other list would make it
    // lose its place. Elements without properties would let a count stand
    // for nothing.
    for (const PlyElement& e : elements) {
        if (e.properties.empty() && e.count > 0)
            return false;
        for (const PlyProperty& prop : e.properties) {
            if (prop.countType) {
                const bool indices = prop.name == "vertex_indices" || prop.name == "vertex_index";
                if (e.name != "face" || !(indices || prop.name == "texcoord"))
                    return false;
                if (indices && prop.type->isFloat)
                    return false;
            } else if (!ascii && readAsReal(prop.name) && !prop.type->isFloat) {
                return false;
            }
        }
    }

    // Body, up to and including the faces, where the library stops.
    if (ascii) {
        Tokens in(data, size, pos);
        for (const PlyElement& e : elements) {
            for (std::uint64_t i = 0; i < e.count; ++i) {
                for (const PlyProperty& prop : e.properties) {
                    if (!prop.countType) {
                        if (!in.next(prop.type->isFloat ? Syntax::Real : Syntax::Integer))
                            return false;
                        continue;
                    }
                    std::uint64_t n = 0;
                    if (!in.next(Syntax::Unsigned, &n) || n > in.remaining())
                        return false;
                    const Syntax item = prop.name == "texcoord" ? Syntax::Any : Syntax::Integer;
                    for (std::uint64_t k = 0; k < n; ++k)
                        if (!in.next(item))
                            return false;
                }
            }
            if (e.name == "face")
                break;
        }
        return true;
    }

    Bytes in(data, size, pos);
    for (const PlyElement& e : elements) {
        for (std::uint64_t i = 0; i < e.count; ++i) {
            for (const PlyProperty& prop : e.properties) {
                if (!prop.countType) {
                    if (!in.skip(static_cast<std::uint64_t>(prop.type->size)))
                        return false;
                    continue;
                }
                std::uint64_t n = 0;
                if (!in.integer(prop.countType->size, prop.countType->isSigned, bigEndian, n)
                    || n > in.remaining() / static_cast<std::uint64_t>(prop.type->size)
                    || !in.skip(n * static_cast<std::uint64_t>(prop.type->size)))
                    return false;
            }
        }
        if (e.name == "face")
            break;
    }
    return true;
}

bool MeshFileCheck::plausibleOm(const char* data, std::size_t size)
{
    // "OM", mesh kind, version, then the vertex, face and edge counts as
    // little-endian uint32. Every vertex needs at least a position of three
    // floats, every face and edge at least a byte of connectivity.
    if (!data || size < 16)
        return false;
    if (data[0] != 'O' || data[1] != 'M')
        return true;  // not an OM file to the library
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const std::uint64_t nV = qFromLittleEndian<quint32>(p + 4);
    const std::uint64_t nF = qFromLittleEndian<quint32>(p + 8);
    const std::uint64_t nE = qFromLittleEndian<quint32>(p + 12);
    return 12 * nV + nF + 2 * nE <= size - 16;
}

}  // namespace ZEL
