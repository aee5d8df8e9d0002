/*
 * Implements the outline tracer on a DarkPixelMask. traceOutlines paints the mask into a
 * black-and-white image, scans interior pixels in reading order for loop starts, and walks each
 * new loop with Walk before smoothing and appending it. Walk shares two per-pixel arrays with the
 * scan. The visited array stops the scan from restarting a loop that was already walked. The
 * arrivals array records which directions each pixel was entered from during one walk, and is
 * cleared afterwards. The static helpers apply the same start and step rules to a plain QImage
 * through ImagePixels, one step at a time.
 */
#include "plugins/lathe/geometry/OutlineTracer.h"

#include "plugins/triwrap/DarkPixelMask.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ZEL {

namespace {

// The eight neighbour offsets in rotateAC order: index k + 1 is one step
// "AC" from k, k - 1 one step "CW".
constexpr int offsetX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
// Index 0 to 7 runs right, down-right, down, down-left, left, up-left, up, up-right, so each index
// step is a 45-degree turn.
constexpr int offsetY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The mask with 7 wraps the index: turnAC(7) = 0 and turnCW(0) = 7, because adding 7 is
// subtracting 1 mod 8.
int turnAC(int k) { return (k + 1) & 7; }
int turnCW(int k) { return (k + 7) & 7; }

// Index of the offset (dx, dy), or -1.
int offsetIndex(int dx, int dy)
{
    for (int k = 0; k < 8; ++k)
        if (offsetX[k] == dx && offsetY[k] == dy)
            return k;
    return -1;
}

// Matches real-valued offsets within 1e-7, so (1.00000001, 0) still gives index 0.
int offsetIndex(const Vec2& site)
{
    for (int k = 0; k < 8; ++k)
        if ((site - Vec2(offsetX[k], offsetY[k])).length() < 1e-7)
            return k;
    return -1;
}

// Pixel tests on a QImage through QImage::pixel, for the single-step calls.
// Dark: red below 100; white: red above 100; outside: white.
struct ImagePixels {
    const QImage& image;
    bool inside(int x, int y) const { return image.valid(x, y); }
    bool dark(int x, int y) const
    {
        // A red value exactly at the threshold is neither dark nor white here, unlike MaskPixels,
        // where white is simply not dark.
        return inside(x, y) && qRed(image.pixel(x, y)) < DarkPixelMask::threshold;
    }
    bool white(int x, int y) const
    {
        return !inside(x, y) || qRed(image.pixel(x, y)) > DarkPixelMask::threshold;
    }
    int width() const { return image.width(); }
    int height() const { return image.height(); }
};

// The same tests on a mask, where white is exactly not dark.
struct MaskPixels {
    const DarkPixelMask& mask;
    bool dark(int x, int y) const { return mask.darkOrFalse(x, y); }
    bool white(int x, int y) const { return !mask.darkOrFalse(x, y); }
    int width() const { return mask.width(); }
    int height() const { return mask.height(); }
};

template <typename Pixels>
bool isStart(const Pixels& px, int x, int y)
{
    // Border pixels are rejected, so every start has all eight neighbours inside the picture.
    if (x <= 0 || y <= 0 || x >= px.width() - 1 || y >= px.height() - 1)
        return false;
    if (!px.dark(x, y))
        return false;
    return px.white(x + 1, y) || px.white(x - 1, y) || px.white(x, y + 1)
           || px.white(x, y - 1);
}

// Offset index of the pixel after (x, y) when the previous pixel lies at
// offset index back; -1 when no neighbour is dark.
template <typename Pixels>
int nextOffset(const Pixels& px, int back, int x, int y)
{
    // Example: arriving from the left (back = 4). If down-left (3) is white, the search tries 3,
    // 2, 1, 0, 7 and so on; otherwise it tries 5, 6, 7, 0 and so on. Either way the way back comes
    // last, so a dead end returns to the previous pixel.
    const bool clockwise = px.white(x + offsetX[turnCW(back)], y + offsetY[turnCW(back)]);
    int r = clockwise ? turnCW(back) : turnAC(back);
    for (int t = 0; t < 8; ++t) {
        if (px.dark(x + offsetX[r], y + offsetY[r]))
            return r;
        r = clockwise ? turnCW(r) : turnAC(r);
    }
    return -1;
}

struct Pixel {
    int x;
    int y;
    bool operator==(const Pixel& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Pixel& o) const { return !(*this == o); }
};

// One traced loop, walked on the mask.
class Walk {
public:
    Walk(const DarkPixelMask& mask, std::vector<std::uint8_t>& visited,
         std::vector<std::uint8_t>& arrivals)
        : px{mask}, w(mask.width()), h(mask.height()), visited(visited), arrivals(arrivals)
    {
    }

    // The loop from start pixel s, or an empty outline when s has no dark
    // neighbour.
    Outline trace(Pixel s)
    {
        Outline contour;
        // The start pixel is the first point; the walk ends when it would step back onto it.
        visit(contour, s);
        // Seed: per column offset i, the first white neighbour (i, j), then
        // turn clockwise to the first dark one.
        for (int i = -1; i <= 1; ++i) {
            int k = -1;
            for (int j = -1; j <= 1 && k < 0; ++j)
                if ((i != 0 || j != 0) && px.white(s.x + i, s.y + j))
                    k = offsetIndex(i, j);
            if (k < 0)
                continue;
            bool found = false;
            for (int t = 0; t < 8 && !found; ++t) {
                if (px.dark(s.x + offsetX[k], s.y + offsetY[k]))
                    found = true;
                else
                    k = turnCW(k);
            }
            if (!found)
                return Outline();
            visit(contour, Pixel{s.x + offsetX[k], s.y + offsetY[k]});
        }

        Pixel prev = s;
        Pixel cur = toPixel(contour.last());
        // This equals the number of (pixel, arrival direction) states. Since each step either
        // marks a new state or stops, the arrivals test ends the walk no later than this limit.
        const long long limit = 8LL * w * h;
        std::vector<size_t> touched;
        for (long long step = 0; step < limit; ++step) {
            const int back = offsetIndex(prev.x - cur.x, prev.y - cur.y);
            // The walk's state is (current pixel, where it came from); meeting
            // one again means a cycle that never reaches the start.
            const size_t at = static_cast<size_t>(cur.y) * w + cur.x;
            if (back < 0 || (arrivals[at] & (1u << back)))
                break;
            // touched lists only the pixels marked in this walk, so clearing them afterwards
            // leaves arrivals all zero without rewriting all w times h bytes.
            if (!arrivals[at])
                touched.push_back(at);
            arrivals[at] |= static_cast<std::uint8_t>(1u << back);
            const int r = nextOffset(px, back, cur.x, cur.y);
            if (r < 0)
                break;
            const Pixel next{cur.x + offsetX[r], cur.y + offsetY[r]};
            // Reaching the start closes the loop without appending the start a second time.
            if (next == s)
                break;
            visit(contour, next);
            prev = cur;
            cur = next;
        }
        for (size_t t : touched)
            arrivals[t] = 0;
        return contour;
    }

private:
    static Pixel toPixel(const Vec3& p)
    {
        // Undoes the column shift of 2 that visit applies: a stored x of 7 is column 5.
        return Pixel{static_cast<int>(std::lround(p.raw(0))) - 2,
                     static_cast<int>(std::lround(p.raw(1)))};
    }
    void visit(Outline& contour, Pixel p)
    {
        contour.append(Vec3(p.x + 2, p.y, 0.0));
        // Every appended pixel, seeds included, is marked here so that the scan never starts
        // another loop from it.
        visited[static_cast<size_t>(p.y) * w + p.x] = 1;
    }

    MaskPixels px;
    int w;
    int h;
    std::vector<std::uint8_t>& visited;
    std::vector<std::uint8_t>& arrivals;
};

bool hasDarkNeighbour(const DarkPixelMask& mask, int x, int y)
{
    for (int k = 0; k < 8; ++k)
        if (mask.darkOrFalse(x + offsetX[k], y + offsetY[k]))
            return true;
    return false;
}

}  // namespace

QImage OutlineTracer::traceOutlines(OutlineList& contours, const QImage& image)
{
    const DarkPixelMask mask(image);
    const int w = mask.width();
    const int h = mask.height();

    // The white fill comes first. In RGB888 each pixel is three bytes, so column x starts at byte
    // 3x, and dark pixels have all three bytes set to 0.
    QImage bw(image.width(), image.height(), QImage::Format_RGB888);
    // A null image, from an empty source or a failed allocation, returns at once and leaves
    // contours untouched.
    if (bw.isNull())
        return bw;
    bw.fill(Qt::white);
    for (int y = 0; y < h; ++y) {
        uchar* line = bw.scanLine(y);
        for (int x = 0; x < w; ++x)
            if (mask.dark(x, y))
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = 0;
    }

    // One byte per pixel, in row order at y * w + x, which is how Walk indexes them.
    std::vector<std::uint8_t> visited(static_cast<size_t>(w) * h, 0);
    std::vector<std::uint8_t> arrivals(static_cast<size_t>(w) * h, 0);
    const MaskPixels px{mask};
    Walk walk(mask, visited, arrivals);
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            if (visited[at] || !isStart(px, x, y))
                continue;
            // An isolated dark pixel is marked visited and never reaches Walk, so it makes no
            // loop.
            if (!hasDarkNeighbour(mask, x, y)) {
                visited[at] = 1;
                continue;
            }
            Outline contour = walk.trace(Pixel{x, y});
            if (contour.isEmpty())
                continue;
            // smoothContour itself skips loops under five points, and smoothing keeps the point
            // count.
            for (int pass = 0; pass < 5; ++pass)
                smoothContour(contour);
            // The count emitted is the loop's size after smoothing, sent once per appended loop.
            const int n = contour.size();
            contours.append(contour);
            emit signalAddMaximun(n);
        }
    }
    return bw;
}

bool OutlineTracer::getStartPoint(const QImage& image, int x, int y)
{
    return isStart(ImagePixels{image}, x, y);
}

Vec2 OutlineTracer::getNextPoint(const QImage& image, int lastX, int lastY, int x, int y)
{
    // back is the index of the previous pixel as seen from the current one; when the two are not
    // neighbours, or are the same pixel, the current pixel is returned.
    const int back = offsetIndex(lastX - x, lastY - y);
    if (back < 0)
        return Vec2(x, y);
    const int r = nextOffset(ImagePixels{image}, back, x, y);
    // With no dark neighbour, the previous pixel is returned, whereas Walk stops in that case.
    if (r < 0)
        return Vec2(lastX, lastY);
    return Vec2(x + offsetX[r], y + offsetY[r]);
}

Vec2 OutlineTracer::rotateCW(const Vec2& site)
{
    const int k = offsetIndex(site);
    if (k < 0)
        return site;
    // Example: (1, 0) is index 0, which turns to index 7, giving (1, -1).
    const int r = turnCW(k);
    return Vec2(offsetX[r], offsetY[r]);
}

Vec2 OutlineTracer::rotateAC(const Vec2& site)
{
    const int k = offsetIndex(site);
    if (k < 0)
        return site;
    const int r = turnAC(k);
    return Vec2(offsetX[r], offsetY[r]);
}

void OutlineTracer::smoothContour(Outline& contour)
{
    const int n = contour.size();
    if (n < 5)
        return;
    // The copy keeps every average based on the unsmoothed loop rather than on points already
    // overwritten in this pass.
    const Outline old = contour;
    Vec3* out = contour.data();
    for (int k = 0; k < n; ++k) {
        const Vec3& a = old[(k + n - 2) % n];
        const Vec3& b = old[(k + n - 1) % n];
        const Vec3& c = old[(k + 1) % n];
        const Vec3& d = old[(k + 2) % n];
        // The modulo wraps around the closed loop, and the weights sum to 1 without the point
        // itself. Example: with neighbour x values 0, 3, 6 and 9, the new x is 9/6 + 9/3 = 4.5.
        out[k] = (a + d) / 6.0 + (b + c) / 3.0;
    }
}

}  // namespace ZEL
