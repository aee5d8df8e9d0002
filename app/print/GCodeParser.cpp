#include "app/print/GCodeParser.h"

#include "common/meshfile/RegularFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace ZEL {

namespace {

bool startsWith(const char* begin, const char* end, const char* prefix, size_t length)
{
    return size_t(end - begin) >= length && std::memcmp(begin, prefix, length) == 0;
}

#define STARTS_WITH(b, e, literal) startsWith(b, e, literal, sizeof(literal) - 1)

// A decimal number filling [begin, end) exactly; a leading "+" is allowed.
bool toDouble(const char* begin, const char* end, double& out)
{
    if (begin < end && *begin == '+')
        ++begin;
    double v = 0;
    const auto r = std::from_chars(begin, end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Whether c ends a word of a command: a blank or the start of a comment.
inline bool endsWord(char c)
{
    return c == ' ' || c == ';';
}

// The word value starting at p, up to the next blank, comment or the line
// end; returns where the word ends. converted tells whether the whole
// value is a finite decimal number (as toDouble), out is set when it is.
//
// Fast path for the plain numbers G-code is made of ("-12.345"): with at
// most 15 digits both the digits and the power of ten are exact doubles, so
// one division gives the correctly rounded value, the same as the general
// conversion.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline const char*
readValue(const char* p, const char* end, double& out, bool& converted)
{
    static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* begin = p;
    if (p < end && *p == '+')
        ++p;
    const bool negative = p < end && *p == '-';
    if (negative)
        ++p;
    const char* first = p;
    const char* dot = nullptr;
    unsigned long long digits = 0;  // wraps harmlessly past 19 digits; used up to 15
    for (; p < end; ++p) {
        const unsigned d = unsigned(*p) - unsigned('0');
        if (d < 10) {
            digits = digits * 10 + d;
        } else if (*p == '.' && !dot) {
            dot = p;
        } else {
            break;
        }
    }
    const long count = long(p - first) - (dot ? 1 : 0);
    if ((p == end || endsWord(*p)) && count > 0 && count <= 15) {
        const double v = double(digits) / powers[dot ? p - dot - 1 : 0];
        out = negative ? -v : v;
        converted = true;
        return p;
    }
    while (p < end && !endsWord(*p))
        ++p;
    converted = toDouble(begin, p, out);
    return p;
}

// A decimal integer filling [begin, end) apart from blanks around it.
bool toInt(const char* begin, const char* end, int& out)
{
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t'))
        --end;
    if (begin < end && *begin == '+')
        ++begin;
    int v = 0;
    const auto r = std::from_chars(begin, end, v, 10);
    if (r.ec != std::errc() || r.ptr != end || begin == end)
        return false;
    out = v;
    return true;
}

struct TypeComment {
    const char* text;
    size_t length;
    int type;
};

const TypeComment typeComments[] = {
    {";TYPE:SKIRT", 11, GCodePoint3D::Skirt},
    {";TYPE:SUPPORT", 13, GCodePoint3D::Support},
    {";TYPE:WALL-INNER", 16, GCodePoint3D::InnerWall},
    {";TYPE:WALL-OUTER", 16, GCodePoint3D::OuterWall},
    {";TYPE:FILL", 10, GCodePoint3D::Fill},
};

// Calls f(letter, valueBegin, valueEnd) for each blank-separated word of a
// command's arguments, up to a comment.
template <typename F>
void forEachWord(const char* p, const char* end, F&& f)
{
    if (const void* semicolon = std::memchr(p, ';', size_t(end - p)))
        end = static_cast<const char*>(semicolon);
    while (p < end) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char* wordEnd = static_cast<const char*>(std::memchr(p, ' ', size_t(end - p)));
        if (!wordEnd)
            wordEnd = end;
        f(*p, p + 1, wordEnd);
        p = wordEnd;
    }
}

// 0, 1, 2 for the words X, Y, Z; -1 for any other.
int axisOf(char letter)
{
    return letter >= 'X' && letter <= 'Z' ? letter - 'X' : -1;
}

}  // namespace

GCodeParser::GCodeParser(GCodePath& path) : path(path) {}

void GCodeParser::parseLine(const char* begin, const char* end)
{
    ++lines;
    if (end > begin && end[-1] == '\r')
        --end;
    if (begin == end)
        return;
    if (*begin == ';') {
        comment(begin, end);
        return;
    }
    if (*begin == 'M') {
        machineCommand(begin + 1, end);
        return;
    }
    if (*begin != 'G' || end - begin < 2)
        return;
    const char* p = begin + 1;
    // G90, G91 and G92, ended like the move words below.
    if (*p == '9' && end - p >= 2 && p[1] >= '0' && p[1] <= '2' &&
        (end - p == 2 || p[2] == ' ' || p[2] == ';')) {
        if (p[1] == '2')
            setPosition(p + 2, end);
        else
            relative = p[1] == '1';
        return;
    }
    // The command word: G0, G00, G1 or G01, ended by a blank, a comment or
    // the line end (so G10, G11, G2 ... are not moves).
    if (*p == '0' && p + 1 < end && (p[1] == '0' || p[1] == '1'))
        ++p;
    if (*p != '0' && *p != '1')
        return;
    const bool extrusion = *p == '1';
    ++p;
    if (p < end && *p != ' ' && *p != ';')
        return;
    move(p, end, extrusion);
}

void GCodeParser::comment(const char* begin, const char* end)
{
    if (STARTS_WITH(begin, end, ";TYPE:")) {
        for (const TypeComment& t : typeComments) {
            if (startsWith(begin, end, t.text, t.length)) {
                type = t.type;
                return;
            }
        }
        return;
    }
    int n = 0;
    if (STARTS_WITH(begin, end, ";LAYER:")) {
        if (toInt(begin + 7, end, n)) {
            layer = n;
            lowest = std::min(lowest, n);
            highest = std::max(highest, n);
            if (onLayer)
                onLayer(n);
        }
    } else if (STARTS_WITH(begin, end, ";Layer count: ")) {
        if (toInt(begin + 14, end, n) && onLayerCount)
            onLayerCount(n);
    } else if (STARTS_WITH(begin, end, ";LAYER_COUNT:")) {
        if (toInt(begin + 13, end, n) && onLayerCount)
            onLayerCount(n);
    }
}

void GCodeParser::machineCommand(const char* p, const char* end)
{
    // M82 and M83, ended like the move words.
    if (end - p < 2 || p[0] != '8' || (p[1] != '2' && p[1] != '3'))
        return;
    if (end - p == 2 || p[2] == ' ' || p[2] == ';')
        extruderRelative = p[1] == '3';
}

void GCodeParser::move(const char* p, const char* end, bool extrusion)
{
    bool xyConverted = false;
    bool any = false;
    bool feeds = true;  // no E word: the current type
    while (p < end) {
        const char c = *p;
        if (c == ' ') {
            ++p;
            continue;
        }
        if (c == ';')
            break;
        const int axis = axisOf(c);
        ++p;
        if (c == 'E') {
            double e = 0;
            bool converted = false;
            p = readValue(p, end, e, converted);
            if (converted) {
                const double next = relative || extruderRelative ? extruder + e : e;
                feeds = next > extruder;
                if (std::isfinite(next))
                    extruder = next;
            }
            continue;
        }
        if (axis < 0) {
            while (p < end && !endsWord(*p))
                ++p;
            continue;
        }
        double v = 0;
        bool converted = false;
        p = readValue(p, end, v, converted);
        if (converted) {
            v = relative ? position[axis] + v : v + offset[axis];
            converted = std::isfinite(v);
            if (converted)
                position[axis] = v;
        }
        if (axis < 2) {
            any = true;
            xyConverted = converted;
        }
    }
    if (!any || !xyConverted)
        return;
    const Vec3 point(position[0], position[1], position[2]);
    const bool added = extrusion && feeds
                           ? path.addPoint(point, layer, type, true)
                           : path.addPoint(point, layer, GCodePoint3D::Travel, false);
    if (!added)
        full = true;
}

void GCodeParser::setPosition(const char* p, const char* end)
{
    forEachWord(p, end, [&](char letter, const char* begin, const char* wordEnd) {
        const int axis = axisOf(letter);
        double v = 0;
        bool converted = false;
        if (letter == 'E' && readValue(begin, wordEnd, v, converted) == wordEnd && converted) {
            extruder = v;
            return;
        }
        if (axis >= 0 && readValue(begin, wordEnd, v, converted) == wordEnd && converted
            && std::isfinite(position[axis] - v))
            offset[axis] = position[axis] - v;
    });
}

void GCodeParser::finish()
{
    path.minLayer = lowest;
    path.maxLayer = highest;
}

bool GCodeParser::parseFile(const QString& fileName, const std::atomic<bool>* stop)
{
    RegularFile file(fileName);
    if (!file.isOpen())
        return false;
    // Read in chunks into one buffer that stays in the cache, the
    // unfinished line at a chunk's end carried to the next.
    constexpr size_t chunk = 256 * 1024;
    std::vector<char> buffer(chunk + size_t(maxLineLength));
    size_t carried = 0;  // bytes of an unfinished line at the buffer's start
    bool skipping = false;  // inside a line that is too long to keep
    while (!full) {
        if (stop && stop->load(std::memory_order_relaxed))
            break;
        const long long n = file.read(buffer.data() + carried, chunk);
        if (n <= 0)
            break;
        const char* data = buffer.data();
        const char* end = data + carried + size_t(n);
        const char* line = data;
        while (const void* found = std::memchr(line, '\n', size_t(end - line))) {
            const char* nl = static_cast<const char*>(found);
            if (skipping)
                skipping = false;
            else if (nl - line <= maxLineLength)
                parseLine(line, nl);
            line = nl + 1;
            if (full)
                break;
        }
        carried = size_t(end - line);
        if (skipping || carried > size_t(maxLineLength)) {
            // The rest of an overlong line: dropped up to its line end.
            skipping = true;
            carried = 0;
        } else if (carried > 0) {
            std::memmove(buffer.data(), line, carried);
        }
    }
    if (carried > 0 && !skipping && !full)
        parseLine(buffer.data(), buffer.data() + carried);
    finish();
    return true;
}

}  // namespace ZEL
