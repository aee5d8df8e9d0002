#include "common/meshfile/MeshFileCheck.h"

#include "common/OMesh.h"
#include "common/meshfile/OffReader.h"
#include "common/meshfile/TextNumbers.h"

#include <QtEndian>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ZEL {

namespace {

using TextNumbers::isDigit;
using TextNumbers::isSpace;

// The value syntaxes a formatted stream read accepts in full, so that the
// read consumes exactly one token and leaves the stream good.
enum class Syntax {
    Any,  // a token read as a string
    Unsigned,  // a count: digits, no sign that could wrap it
    Integer,  // an int: optional sign, digits, within 32 bits
    Real  // a float: optional sign, digits with point and exponent, finite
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

    float unused = 0;
    return TextNumbers::readFloat(t, t + n, unused);
}

// Whitespace-separated tokens of text data, read the way a stream reads
// them.
class Tokens {
public:
    Tokens(const char* data, std::size_t size, std::size_t pos)
        : data_(data), size_(size), pos_(pos)
    {
    }

    bool next(Syntax syntax, std::uint64_t* value = nullptr)
    {
        while (pos_ < size_ && isSpace(data_[pos_]))
            ++pos_;
        const std::size_t begin = pos_;
        while (pos_ < size_ && !isSpace(data_[pos_]))
            ++pos_;
        return matches(data_ + begin, pos_ - begin, syntax, value);
    }

    // The next token as a string; false at the end of the data.
    bool word(std::string& out)
    {
        while (pos_ < size_ && isSpace(data_[pos_]))
            ++pos_;
        const std::size_t begin = pos_;
        while (pos_ < size_ && !isSpace(data_[pos_]))
            ++pos_;
        out.assign(data_ + begin, pos_ - begin);
        return pos_ > begin;
    }

    std::size_t position() const { return pos_; }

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
    Bytes(const char* data, std::size_t size, std::size_t pos) : data_(data), size_(size), pos_(pos)
    {
    }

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

// A coordinate token of a text format: Ok when it is a finite number
// written in full, NotFinite for NaN, infinities and values beyond the float
// range, Damaged for anything else.
ReadProblem::Kind coordinate(const char* t, std::size_t n)
{
    if (matches(t, n, Syntax::Real))
        return ReadProblem::None;
    std::size_t i = (n > 0 && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    auto startsWith = [&](const char* word) {
        for (std::size_t k = 0; word[k]; ++k)
            if (i + k >= n || (t[i + k] | 0x20) != word[k])
                return false;
        return true;
    };
    if (startsWith("nan") || startsWith("inf"))
        return ReadProblem::NotFinite;
    // Number syntax, but not finite as a float: too large.
    std::string text(t, n);
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (n > 0 && end == text.c_str() + n && (d != 0.0 || std::isinf(d)))
        return ReadProblem::NotFinite;
    return ReadProblem::Damaged;
}

// The lines of text data, trimmed of spaces, tabs and line ends at both
// ends, as the OBJ and STL readers trim them.
class Lines {
public:
    Lines(const char* data, std::size_t size) : data_(data), size_(size) { }

    bool next(const char*& begin, std::size_t& length)
    {
        if (pos_ >= size_)
            return false;
        const void* nl = std::memchr(data_ + pos_, '\n', size_ - pos_);
        std::size_t end
            = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data_) : size_;
        std::size_t b = pos_;
        pos_ = nl ? end + 1 : size_;
        auto trimmed = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        while (b < end && trimmed(data_[b]))
            ++b;
        while (end > b && trimmed(data_[end - 1]))
            --end;
        begin = data_ + b;
        length = end - b;
        return true;
    }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Whitespace-separated words of one line.
std::vector<std::pair<const char*, std::size_t>> wordsOf(const char* line, std::size_t length)
{
    std::vector<std::pair<const char*, std::size_t>> out;
    std::size_t i = 0;
    while (i < length) {
        while (i < length && isSpace(line[i]))
            ++i;
        const std::size_t b = i;
        while (i < length && !isSpace(line[i]))
            ++i;
        if (i > b)
            out.emplace_back(line + b, i - b);
    }
    return out;
}

bool sameWord(const std::pair<const char*, std::size_t>& w, const char* text)
{
    return std::strlen(text) == w.second && std::memcmp(w.first, text, w.second) == 0;
}

// The words of the next OBJ line that is neither empty nor a comment; false
// at the end of the data.
bool nextStatement(Lines& lines, std::vector<std::pair<const char*, std::size_t>>& words)
{
    const char* line;
    std::size_t length;
    while (lines.next(line, length)) {
        if (length == 0 || line[0] == '#')
            continue;
        words = wordsOf(line, length);
        if (!words.empty())
            return true;
    }
    return false;
}

// Words 1 to 3 of a vertex line (after its keyword) as coordinates.
ReadProblem::Kind threeCoordinates(const std::vector<std::pair<const char*, std::size_t>>& words)
{
    if (words.size() < 4)
        return ReadProblem::Damaged;
    for (int k = 1; k <= 3; ++k) {
        const ReadProblem::Kind c = coordinate(words[k].first, words[k].second);
        if (c != ReadProblem::None)
            return c;
    }
    return ReadProblem::None;
}

// ---------------------------------------------------------------- PLY

struct PlyType {
    const char* name;
    int size;
    bool isSigned;
    bool isFloat;
};

const PlyType kPlyTypes[] = {
    {"char", 1, true, false},    {"int8", 1, true, false},    {"uchar", 1, false, false},
    {"uint8", 1, false, false},  {"short", 2, true, false},   {"int16", 2, true, false},
    {"ushort", 2, false, false}, {"uint16", 2, false, false}, {"int", 4, true, false},
    {"int32", 4, true, false},   {"uint", 4, false, false},   {"uint32", 4, false, false},
    {"float", 4, true, true},    {"float32", 4, true, true},  {"double", 8, true, true},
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
    static const char* const names[]
        = {"x", "y", "z", "nx",        "ny",        "nz",        "u",
           "v", "s", "t", "texture_u", "texture_v", "texture_s", "texture_t"};
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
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
    if (suffix == QLatin1String("obj"))
        return plausibleObj(data, size);
    return true;
}

bool MeshFileCheck::plausibleObj(const char* data, std::size_t size)
{
    return checkObj(data, size) == ReadProblem::None;
}

ReadProblem::Kind MeshFileCheck::checkObj(const char* data, std::size_t size)
{
    if (!data)
        return ReadProblem::Damaged;
    // First pass, as the reader's: the vertices it keeps are the "v" lines
    // whose three coordinates it can read. Every one must be, so that the
    // numbering below is the reader's.
    std::int64_t vertices = 0;
    std::vector<std::pair<const char*, std::size_t>> words;
    {
        Lines lines(data, size);
        while (nextStatement(lines, words)) {
            if (!sameWord(words[0], "v"))
                continue;
            const ReadProblem::Kind c = threeCoordinates(words);
            if (c != ReadProblem::None)
                return c;
            ++vertices;
        }
    }

    // Second pass: every corner of every face. A corner is
    // vertex[/texture[/normal]]; its vertex number counts from 1, or from
    // the end of the vertices read so far when negative, and must name a
    // vertex of the file. A word without '/' that is no number is passed
    // over by the reader (a trailing comment); every other part must be a
    // whole number, as the reader would otherwise use the last number it
    // read, or none at all.
    std::int64_t seen = 0;
    Lines lines(data, size);
    while (nextStatement(lines, words)) {
        if (sameWord(words[0], "v")) {
            ++seen;
            continue;
        }
        if (!sameWord(words[0], "f"))
            continue;
        for (std::size_t w = 1; w < words.size(); ++w) {
            const char* t = words[w].first;
            const std::size_t n = words[w].second;
            const char* slash = static_cast<const char*>(std::memchr(t, '/', n));
            if (!slash && !matches(t, n, Syntax::Integer))
                continue;
            std::size_t begin = 0;
            int part = 0;
            while (begin <= n) {
                const char* next = static_cast<const char*>(std::memchr(t + begin, '/', n - begin));
                const std::size_t end = next ? static_cast<std::size_t>(next - t) : n;
                std::uint64_t magnitude = 0;
                if (end > begin) {
                    if (!matches(t + begin, end - begin, Syntax::Integer, &magnitude))
                        return ReadProblem::Damaged;
                } else if (part == 0) {
                    return ReadProblem::Damaged;  // a corner without its vertex
                }
                if (part == 0) {
                    if (magnitude == 0)
                        return ReadProblem::Damaged;  // read as no vertex at all
                    const bool negative = t[0] == '-';
                    const std::int64_t index = negative
                                                   ? seen - static_cast<std::int64_t>(magnitude)
                                                   : static_cast<std::int64_t>(magnitude) - 1;
                    if (index < 0 || index >= vertices)
                        return ReadProblem::Damaged;
                }
                ++part;
                if (!next)
                    break;
                begin = end + 1;
            }
        }
    }
    return ReadProblem::None;
}

ReadProblem::Kind MeshFileCheck::checkAsciiStl(const char* data, std::size_t size)
{
    if (!data)
        return ReadProblem::Damaged;
    // As the reader: a line holding "outer" starts a triangle, and the next
    // three lines are its corners, a keyword and three numbers each.
    Lines lines(data, size);
    const char* line;
    std::size_t length;
    bool endAfterLast = true;
    auto contains = [](const char* text, std::size_t n, const char* word) {
        const std::size_t k = std::strlen(word);
        for (std::size_t i = 0; i + k <= n; ++i)
            if (std::memcmp(text + i, word, k) == 0)
                return true;
        return false;
    };
    while (lines.next(line, length)) {
        if (contains(line, length, "outer") || contains(line, length, "OUTER")) {
            for (int corner = 0; corner < 3; ++corner) {
                if (!lines.next(line, length))
                    return ReadProblem::Damaged;
                const ReadProblem::Kind c = threeCoordinates(wordsOf(line, length));
                if (c != ReadProblem::None)
                    return c;
            }
            endAfterLast = false;
            continue;
        }
        const auto words = wordsOf(line, length);
        if (!words.empty()) {
            std::string first(words[0].first, words[0].second);
            for (char& c : first)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (first == "endsolid")
                endAfterLast = true;
        }
    }
    return endAfterLast ? ReadProblem::None : ReadProblem::Damaged;
}

bool MeshFileCheck::hasOffFaceColours(const char* data, std::size_t size)
{
    if (!data || size == 0)
        return false;
    const std::size_t bodyStart = afterFirstLine(data, size);
    Tokens in(data, size, bodyStart);
    std::uint64_t nV = 0, nF = 0, unused = 0;
    if (!in.next(Syntax::Unsigned, &nV) || !in.next(Syntax::Unsigned, &nF)
        || !in.next(Syntax::Unsigned, &unused) || nV > size)
        return false;
    in.skipLine();
    for (std::uint64_t v = 0; v < nV; ++v)
        in.skipLine();
    // The face lines: a count, that many corners and more values after.
    Lines lines(data + (size - in.remaining()), in.remaining());
    const char* line;
    std::size_t length;
    while (lines.next(line, length)) {
        const auto words = wordsOf(line, length);
        std::uint64_t k = 0;
        if (words.empty() || !matches(words[0].first, words[0].second, Syntax::Unsigned, &k))
            continue;
        if (words.size() > k + 1)
            return true;
    }
    return false;
}

bool MeshFileCheck::plausibleOff(const char* data, std::size_t size)
{
    return OffReader::plausible(data, size);
}

bool MeshFileCheck::plausiblePly(const char* data, std::size_t size)
{
    if (!data || size == 0)
        return false;

    // The first line is "ply"; the rest of the header is read token by token
    // as the library reads it. Any token it could not read would leave it
    // waiting for "end_header" for ever.
    std::size_t firstEnd = afterFirstLine(data, size);
    std::string first(data, firstEnd);
    while (!first.empty() && isSpace(first.back()))
        first.pop_back();
    while (!first.empty() && isSpace(first.front()))
        first.erase(first.begin());
    if (first != "ply" && first != "PLY")
        return true;  // not a PLY file to the library

    Tokens in(data, size, firstEnd);
    std::string keyword, format, word;
    if (!in.word(keyword) || !in.word(format) || !in.next(Syntax::Real))
        return false;
    if (format != "ascii" && format != "binary_little_endian" && format != "binary_big_endian")
        return true;  // the library refuses it by itself
    const bool ascii = format == "ascii";
    const bool bigEndian = format == "binary_big_endian";

    std::vector<PlyElement> elements;
    std::size_t lastEnd = in.position();
    if (!in.word(keyword))
        return false;
    while (keyword != "end_header") {
        if (keyword == "comment") {
            in.skipLine();
        } else if (keyword == "element") {
            PlyElement e;
            if (!in.word(e.name) || !in.next(Syntax::Unsigned, &e.count) || e.count > size)
                return false;
            for (const PlyElement& other : elements)
                if (other.name == e.name)
                    return false;
            elements.push_back(e);
        } else if (keyword == "property") {
            if (elements.empty() || !in.word(word))
                return false;
            PlyProperty prop;
            if (word == "list") {
                std::string countType, itemType;
                if (!in.word(countType) || !in.word(itemType) || !in.word(prop.name))
                    return false;
                if (countType != "uint8" && countType != "uint16" && countType != "uchar"
                    && countType != "int")
                    return false;
                prop.countType = plyType(countType);
                prop.type = plyType(itemType);
            } else {
                std::string second;
                if (!in.word(second))
                    return false;
                // "float x" and "x float" are both taken
                prop.type = plyType(word) ? plyType(word) : plyType(second);
                prop.name = plyType(word) ? second : word;
            }
            if (!prop.type)
                return false;
            elements.back().properties.push_back(prop);
        }
        // other keywords are passed over token by token, as the library does
        lastEnd = in.position();
        if (!in.word(keyword))
            return false;
    }

    // The library reads the lists it knows (the vertex indices and texture
    // coordinates of faces) in full and any other list as one value, which
    // would make it lose its place; it drops face properties declared before
    // the vertex indices. Elements without properties would let a count
    // stand for nothing.
    for (const PlyElement& e : elements) {
        if (e.properties.empty() && e.count > 0)
            return false;
        for (std::size_t i = 0; i < e.properties.size(); ++i) {
            const PlyProperty& prop = e.properties[i];
            const bool indices = prop.name == "vertex_indices" || prop.name == "vertex_index";
            if (e.name == "face" && indices && i > 0)
                return false;
            if (prop.countType) {
                if (e.name != "face" || !(indices || prop.name == "texcoord"))
                    return false;
                if (indices && prop.type->isFloat)
                    return false;
            } else if (!ascii && e.name == "vertex" && readAsReal(prop.name)
                       && !prop.type->isFloat) {
                return false;
            } else if (e.name == "face" && prop.name == "texnumber" && prop.type->isFloat) {
                return false;
            }
        }
    }

    // Body, up to and including the faces, where the library stops.
    if (ascii) {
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

    // Binary data starts where the library puts it: twelve bytes (a line
    // end, "end_header", a line end) after the token before "end_header",
    // fourteen with "\r\n" line ends.
    const bool crlf = lastEnd + 1 < size && data[lastEnd] == '\r' && data[lastEnd + 1] == '\n';
    Bytes body(data, size, std::min(size, lastEnd + (crlf ? 14 : 12)));
    for (const PlyElement& e : elements) {
        for (std::uint64_t i = 0; i < e.count; ++i) {
            for (const PlyProperty& prop : e.properties) {
                if (!prop.countType) {
                    if (!body.skip(static_cast<std::uint64_t>(prop.type->size)))
                        return false;
                    continue;
                }
                std::uint64_t n = 0;
                if (!body.integer(prop.countType->size, prop.countType->isSigned, bigEndian, n)
                    || n > body.remaining() / static_cast<std::uint64_t>(prop.type->size)
                    || !body.skip(n * static_cast<std::uint64_t>(prop.type->size)))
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
    // The library's OM reader takes connectivity indices from the file and
    // writes through them unchecked, and stops the program on chunk headers
    // it does not expect. So the file is walked chunk by chunk as the reader
    // walks it: every chunk complete, every header as the reader asserts it,
    // every next-halfedge index inside the mesh, no chunk data poured into
    // the mesh's own properties. The connectivity read is checked afterwards
    // (soundConnectivity).
    if (!data || size < 16 || data[0] != 'O' || data[1] != 'M')
        return false;
    const char kind = data[2];
    if (kind != 'T' && kind != 'Q' && kind != 'P')
        return false;
    const unsigned version = static_cast<unsigned char>(data[3]);
    if (version > 0x42)
        return false;  // newer than the library reads
    Bytes in(data, size, 4);
    std::uint64_t nV = 0, nF = 0, nE = 0;
    in.integer(4, false, false, nV);
    in.integer(4, false, false, nF);
    in.integer(4, false, false, nE);
    if (nV > size || nF > size || nE > size)
        return false;

    static const OMesh probe;
    std::string propertyName;  // the reader keeps the last name it read
    std::uint64_t vertices = 0, edges = 0;

    auto customChunk = [&](int entity) {
        if (version > 0x41) {
            std::uint64_t length = 0;
            if (!in.integer(1, false, false, length) || !in.skip(length))
                return false;
        }
        std::uint64_t block = 0;
        if (!in.integer(4, false, false, block) || !in.skip(block))
            return false;
        const std::string& n = propertyName;
        const bool own
            = (entity == 0 && probe._get_vprop(n)) || (entity == 2 && probe._get_fprop(n))
              || (entity == 4 && probe._get_eprop(n)) || (entity == 6 && probe._get_hprop(n))
              || (entity == 1 && probe._get_mprop(n));
        return !own;
    };

    while (in.remaining() >= 2) {
        std::uint64_t header = 0;
        in.integer(2, false, false, header);
        const bool named = (header >> 1) & 1;
        const int entity = static_cast<int>((header >> 2) & 7);
        const int type = static_cast<int>((header >> 5) & 15);
        const bool isFloat = (header >> 10) & 1;
        const std::uint64_t dims = ((header >> 11) & 7) + 1;
        const int bits = static_cast<int>((header >> 14) & 3);
        const std::uint64_t intSize = std::uint64_t(1) << bits;
        const std::uint64_t vectorSize
            = dims * (isFloat ? (std::uint64_t(1) << bits) : (std::uint64_t(4) << bits));
        if (named) {
            std::uint64_t length = 0;
            if (!in.integer(1, false, false, length) || length > in.remaining())
                return false;
            propertyName.assign(data + (size - in.remaining()), static_cast<std::size_t>(length));
            in.skip(length);
        }
        const std::size_t before = in.remaining();
        auto elements = [&](std::uint64_t n, std::uint64_t each) {
            return each == 0 || (n <= in.remaining() / each && in.skip(n * each));
        };
        enum { Pos = 0, Normal = 1, Texcoord = 2, Status = 3, Color = 4, Custom = 6, Topology = 7 };
        bool ok = true;
        switch (entity) {
        case 0:  // vertices
            if (type == Pos || type == Normal) {
                ok = dims == 3 && bits <= 1 && elements(nV, bits == 0 ? 12 : 24);
                if (type == Pos)
                    vertices += nV;
            } else if (type == Texcoord) {
                ok = dims == 2 && elements(nV, 8);
            } else if (type == Color) {
                ok = dims == 3 && elements(nV, 3);
            } else if (type == Status) {
                ok = dims == 1 && elements(nV, 4);
            } else if (type == Custom) {
                ok = customChunk(entity);
            } else if (type == Topology) {
                ok = vertices >= nV && elements(nV, intSize);
            } else {
                ok = elements(nV, vectorSize);
            }
            break;
        case 2:  // faces
            if (type == Topology && version < 0x40) {
                for (std::uint64_t f = 0; ok && f < nF; ++f) {
                    std::uint64_t corners = kind == 'T' ? 3 : 4;
                    if (kind == 'P')
                        ok = in.integer(2, false, false, corners);
                    ok = ok && elements(corners, intSize);
                }
            } else if (type == Topology) {
                ok = elements(nF, intSize);
            } else if (type == Normal) {
                ok = dims == 3 && bits <= 1 && elements(nF, bits == 0 ? 12 : 24);
            } else if (type == Color) {
                ok = dims == 3 && elements(nF, 3);
            } else if (type == Status) {
                ok = dims == 1 && elements(nF, 4);
            } else if (type == Custom) {
                ok = customChunk(entity);
            } else {
                ok = elements(nF, vectorSize);
            }
            break;
        case 4:  // edges
            if (type == Custom)
                ok = customChunk(entity);
            else if (type == Status)
                ok = dims == 1 && elements(nE, 4);
            else
                ok = elements(nE, vectorSize);
            ok = ok && in.remaining() < before;
            break;
        case 6:  // halfedges
            if (type == Custom) {
                ok = customChunk(entity);
            } else if (type == Texcoord) {
                ok = dims == 2 && elements(2 * nE, 8);
            } else if (type == Status) {
                ok = dims == 1 && elements(2 * nE, 4);
            } else if (type == Topology) {
                edges += nE;
                for (std::uint64_t e = 0; ok && e < 2 * nE; ++e) {
                    std::uint64_t next = 0, unused = 0;
                    ok = in.integer(static_cast<int>(intSize), false, false, next)
                         && in.integer(static_cast<int>(intSize), false, false, unused)
                         && in.integer(static_cast<int>(intSize), false, false, unused);
                    // read as signed by the library: any set top bit is negative
                    ok = ok && (intSize == 8 || next >> (8 * intSize - 1) == 0) && next < 2 * edges;
                }
            } else {
                ok = elements(2 * nE, vectorSize);
            }
            ok = ok && in.remaining() < before;
            break;
        case 1:  // the mesh
            ok = (type == Custom ? customChunk(entity) : elements(1, vectorSize))
                 && in.remaining() < before;
            break;
        case 7:  // end marker
            return true;
        default:
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}

bool MeshFileCheck::soundConnectivity(const OMesh& mesh)
{
    using namespace OpenMesh;
    const int nV = static_cast<int>(mesh.n_vertices());
    const int nH = static_cast<int>(mesh.n_halfedges());
    const int nF = static_cast<int>(mesh.n_faces());
    auto halfedgeOk = [nH](HalfedgeHandle h) { return h.idx() >= 0 && h.idx() < nH; };
    for (int i = 0; i < nH; ++i) {
        const HalfedgeHandle h(i);
        const HalfedgeHandle next = mesh.next_halfedge_handle(h);
        const VertexHandle to = mesh.to_vertex_handle(h);
        const FaceHandle face = mesh.face_handle(h);
        if (!halfedgeOk(next) || to.idx() < 0 || to.idx() >= nV || face.idx() < -1
            || face.idx() >= nF)
            return false;
        // next is a permutation that continues at the vertex reached and
        // stays in the face
        if (mesh.prev_halfedge_handle(next) != h || mesh.face_handle(next) != face)
            return false;
        const VertexHandle nextFrom = mesh.to_vertex_handle(mesh.opposite_halfedge_handle(next));
        if (nextFrom != to)
            return false;
    }
    for (int i = 0; i < nF; ++i) {
        const HalfedgeHandle h = mesh.halfedge_handle(FaceHandle(i));
        if (!halfedgeOk(h) || mesh.face_handle(h) != FaceHandle(i))
            return false;
        int corners = 1;
        for (HalfedgeHandle k = mesh.next_halfedge_handle(h); k != h;
             k = mesh.next_halfedge_handle(k))
            ++corners;
        if (corners < 3)
            return false;
    }
    for (int i = 0; i < nV; ++i) {
        const HalfedgeHandle h = mesh.halfedge_handle(VertexHandle(i));
        if (!h.is_valid())
            continue;
        if (!halfedgeOk(h)
            || mesh.to_vertex_handle(mesh.opposite_halfedge_handle(h)) != VertexHandle(i))
            return false;
    }
    return true;
}

}  // namespace ZEL
