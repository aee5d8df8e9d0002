/*
 * Surveys an STL file before the engine sees it: the whole file is read into memory, read chooses
 * binary or text parsing, and every corner is folded into an Extent that tracks the bounding box,
 * the counts and whether all coordinates were finite. A file whose size matches its header's
 * stated count is read as binary; one starting with "solid" is read as text, then as binary if no
 * facet turned up and every stated record fits. Meshes that are empty or hold a non-finite
 * coordinate are rejected, and only then is the box copied into the survey.
 */
#include "tools/slicer/StlSurvey.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace ZEL::Slicer {

namespace {

// An 80-byte header plus a 4-byte triangle count; each record is a 12-byte normal, three 12-byte
// corners and a 2-byte attribute.
constexpr std::uint64_t headerSize = 84;
constexpr std::uint64_t recordSize = 50;

// min starts at +infinity and max at -infinity so the first finite corner sets both; a non-finite
// corner clears finite and is neither counted nor boxed.
struct Extent {
    std::uint64_t triangles = 0;
    std::uint64_t corners = 0;
    double min[3] = {std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::infinity()};
    double max[3] = {-std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()};
    bool finite = true;

    void corner(double x, double y, double z)
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            finite = false;
            return;
        }
        const double p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
        ++corners;
    }
};

// Bytes 80 to 83, little-endian; the caller must ensure the file holds at least headerSize bytes.
std::uint32_t statedCount(const std::vector<char>& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 80;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16
           | std::uint32_t(p[3]) << 24;
}

// Assembles the bytes little-endian whatever the host's byte order, and memcpy moves the bits into
// a float without aliasing.
float floatAt(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    const std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8
                               | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The caller ensures count records fit; triangle 2 starts at 84 + 2 * 50 = 184, its corners at
// 196, 208 and 220 after the normal.
void readBinary(const std::vector<char>& bytes, std::uint64_t count, Extent& extent)
{
    for (std::uint64_t t = 0; t < count; ++t) {
        const char* record = bytes.data() + headerSize + t * recordSize;
        for (int k = 0; k < 3; ++k) {
            const char* c = record + 12 + 12 * k;
            extent.corner(floatAt(c), floatAt(c + 4), floatAt(c + 8));
        }
        ++extent.triangles;
    }
}

bool startsAsText(const std::vector<char>& bytes)
{
    size_t i = 0;
    while (i < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[i])))
        ++i;
    // i never exceeds size, so the subtraction cannot wrap.
    return bytes.size() - i >= 5 && std::memcmp(bytes.data() + i, "solid", 5) == 0;
}

// The "vertex x y z" lines of text STL; a facet is counted per "facet".
void readText(const std::vector<char>& bytes, Extent& extent)
{
    std::string text(bytes.begin(), bytes.end());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = text.find_first_not_of(" \t\r\n", pos);
        if (start == std::string::npos)
            break;
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const char* line = text.c_str() + start;
        // The trailing space or tab keeps words such as "facets" from counting, and "endfacet"
        // lines start with "end".
        if (text.compare(start, 6, "facet ") == 0 || text.compare(start, 6, "facet\t") == 0) {
            ++extent.triangles;
        } else if (text.compare(start, 6, "vertex") == 0) {
            char* stop = nullptr;
            const double x = std::strtod(line + 6, &stop);
            const double y = std::strtod(stop, &stop);
            const double z = std::strtod(stop, &stop);
            extent.corner(x, y, z);
        }
        // When the last line has no newline, end equals size and the loop ends.
        pos = end + 1;
    }
}

}  // namespace

bool StlSurvey::read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read input file " + path;
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const std::uint64_t size = bytes.size();
    // Both are 0 for a file shorter than the header, so exactBinary is then false.
    const std::uint64_t stated = size >= headerSize ? statedCount(bytes) : 0;
    const std::uint64_t held = size >= headerSize ? (size - headerSize) / recordSize : 0;

    Extent extent;
    // Two triangles give exactly 84 + 2 * 50 = 184 bytes; stated is 32-bit, so the product cannot
    // overflow 64 bits.
    const bool exactBinary = size >= headerSize && size == headerSize + stated * recordSize;
    if (exactBinary) {
        readBinary(bytes, stated, extent);
    } else if (startsAsText(bytes)) {
        readText(bytes, extent);
        // A binary file whose header begins with "solid" finds no facet as text; the reset drops
        // any corners the text pass gathered.
        if (extent.triangles == 0 && stated > 0 && stated <= held) {
            extent = Extent();
            readBinary(bytes, stated, extent);
        }
    } else if (size < headerSize) {
        error = "input file " + path + " is too short for STL (" + std::to_string(size) + " bytes)";
        return false;
    } else if (stated > held) {
        error = "input file " + path + " states " + std::to_string(stated) + " triangles but holds "
                + std::to_string(held);
        return false;
    } else {
        // Bytes beyond the stated records are ignored.
        readBinary(bytes, stated, extent);
    }

    if (!extent.finite) {
        error = "input file " + path + " has a coordinate that is not a finite number";
        return false;
    }
    // The corner count catches text with facet lines but no vertex lines.
    if (extent.triangles == 0 || extent.corners == 0) {
        error = "input file " + path + " holds no triangle";
        return false;
    }
    triangles = extent.triangles;
    width = extent.max[0] - extent.min[0];
    depth = extent.max[1] - extent.min[1];
    minZ = extent.min[2];
    maxZ = extent.max[2];
    return true;
}

}  // namespace ZEL::Slicer
