/*
 * Encodes a picture as a one-frame GIF in memory with giflib and saves it whole. indexColours
 * builds a palette from each pixel's opaque RGB and gives every pixel an index into it. encodeGif
 * pads that palette to a power-of-two colour table, then writes the screen descriptor, control
 * block, image descriptor and rows through appendToArray into a QByteArray. Any failure yields an
 * empty array, and writeGif reports that before writing anything.
 */
#include "plugins/unfold/sheetfile/GifWriter.h"

#include "common/savefile/WholeFile.h"

#include <QHash>

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace ZEL {

namespace {

// The palette of a picture and each pixel's index into it.
struct Indexed {
    // Holds at most 256 opaque colours; pixels holds one index per pixel, row after row, width
    // times height in all.
    std::vector<QRgb> palette;
    std::vector<GifByteType> pixels;
};

// Squared RGB distance; at most 3 × 255² = 195075, so it fits an int.
int distance2(QRgb a, QRgb b)
{
    const int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return r * r + g * g + bl * bl;
}

Indexed indexColours(const QImage& rgb)
{
    const int w = rgb.width(), h = rgb.height();
    QHash<QRgb, int> frequency;
    std::vector<QRgb> order;  // first appearance, for a stable palette
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            // The top byte is forced to 0xff so pixels that differ only there key the same colour;
            // the lookup at the end masks the same way.
            const QRgb c = line[x] | 0xff000000u;
            auto it = frequency.find(c);
            if (it == frequency.end()) {
                frequency.insert(c, 1);
                order.push_back(c);
            } else {
                ++it.value();
            }
        }
    }
    Indexed out;
    out.palette = order;
    if (out.palette.size() > 256) {
        // Most frequent first; the stable sort keeps first-appearance order among equal counts, so
        // the cut at 256 always drops the same colours.
        std::stable_sort(out.palette.begin(), out.palette.end(),
                         [&](QRgb a, QRgb b) { return frequency.value(a) > frequency.value(b); });
        out.palette.resize(256);
    }
    QHash<QRgb, int> index;
    for (int i = 0; i < static_cast<int>(out.palette.size()); ++i)
        index.insert(out.palette[i], i);
    // Kept colours already map to themselves; each dropped colour maps to its nearest kept one,
    // and with strict < the earliest palette entry wins a tie.
    for (const QRgb c : order) {
        if (index.contains(c))
            continue;
        int best = 0, bestDistance = INT_MAX;
        for (int i = 0; i < static_cast<int>(out.palette.size()); ++i) {
            const int d = distance2(c, out.palette[i]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        index.insert(c, best);
    }
    // Every masked pixel colour is a key of index by now, so each lookup finds its entry and
    // yields a value below 256.
    out.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            out.pixels[static_cast<size_t>(y) * w + x] =
                static_cast<GifByteType>(index.value(line[x] | 0xff000000u));
    }
    return out;
}

// giflib's output callback: UserData is the QByteArray given to EGifOpen, and returning length
// reports that every byte was taken.
int appendToArray(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

}  // namespace

QByteArray encodeGif(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const Indexed indexed = indexColours(rgb);

    // The colour table's size must be a power of two, at least 2.
    int tableSize = 2;
    // E.g. 5 colours give a table of 8, while 0, 1 or 2 colours give 2; entries past the palette
    // stay black.
    while (tableSize < static_cast<int>(indexed.palette.size()))
        tableSize *= 2;
    std::vector<GifColorType> colours(tableSize, GifColorType{0, 0, 0});
    for (size_t i = 0; i < indexed.palette.size(); ++i)
        colours[i] = GifColorType{static_cast<GifByteType>(qRed(indexed.palette[i])),
                                  static_cast<GifByteType>(qGreen(indexed.palette[i])),
                                  static_cast<GifByteType>(qBlue(indexed.palette[i]))};

    QByteArray out;
    int error = 0;
    // From here on, written bytes land in out through appendToArray.
    GifFileType* gif = EGifOpen(&out, appendToArray, &error);
    if (!gif)
        return QByteArray();
    bool ok = true;
    ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background colour index 0.
    ok = map && EGifPutScreenDesc(gif, rgb.width(), rgb.height(), 8, 0, map) == GIF_OK;

    GraphicsControlBlock control;
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = 0;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType block[4];
    EGifGCBToExtension(&control, block);
    // The control block goes before the image descriptor so that it applies to this frame.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, rgb.width(), rgb.height(), false, nullptr) == GIF_OK;
    // Rows go top to bottom, each width indices taken from the flat pixel array; the loop stops at
    // the first failed row.
    for (int y = 0; ok && y < rgb.height(); ++y)
        ok = EGifPutLine(gif, const_cast<GifByteType*>(&indexed.pixels[static_cast<size_t>(y) * rgb.width()]),
                         rgb.width())
            == GIF_OK;
    // Closing is reached on every path after a successful open, and a failed close also fails the
    // result.
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok ? out : QByteArray();
}

bool writeGif(const QImage& image, const QString& path, QString* error)
{
    const QByteArray bytes = encodeGif(image);
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("the picture could not be encoded");
        return false;
    }
    // Only a non-empty encoding reaches WholeFile::save.
    return WholeFile::save(path, bytes, error);
}

}  // namespace ZEL
