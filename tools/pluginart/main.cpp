// Draws the plug-in pictures into <folder> (the repository's
// resources/plugins):
//   images/right.png, images/delete.png    OK and cancel, shared by plug-ins
//   lettering/textitalic.png, textbold.png, support.png, Text.png
//
//   tarvo-pluginart <folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Paints into a transparent square of size pixels and hands draw the size as a double, so shapes
// can be given as fractions of it. The painter lives in its own block so painting has ended before
// the image is saved. Missing folders are created first, and a failed write is reported and
// returns false.
bool save(const QString& path, int size, const std::function<void(QPainter&, double)>& draw)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Filled circle inset 6% on each side: at 48 pixels it starts at 2.88 and is 42.24 across.
void disc(QPainter& p, double s, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
}

// Centred glyph with a pixel size of 80% of the square, cut to an int, so 25 pixels on the
// 32-pixel pictures.
void letter(QPainter& p, double s, const QString& text, bool bold, bool italic)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(static_cast<int>(s * 0.8));
    font.setBold(bold);
    font.setItalic(italic);
    p.setFont(font);
    p.setPen(QColor(60, 60, 60));
    p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, text);
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before the application is built, so the offscreen platform is used and no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tarvo-pluginart <folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // With &= the run goes on after a failed picture, so each one is tried; the exit code is 1 if
    // any failed.
    bool ok = true;

    ok &= save(root + "/images/right.png", 48, [](QPainter& p, double s) {
        disc(p, s, QColor(36, 163, 0));
        QPainterPath tick;
        // The tick runs from the left to its low point and up to the right, as fractions of the
        // square.
        tick.moveTo(s * 0.27, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.68);
        tick.lineTo(s * 0.74, s * 0.34);
        p.setPen(QPen(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    });
    ok &= save(root + "/images/delete.png", 48, [](QPainter& p, double s) {
        disc(p, s, QColor(220, 70, 60));
        // Two crossing strokes with round caps on the red disc, each running from 33% to 67% of
        // the square.
        p.setPen(QPen(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.33, s * 0.33), QPointF(s * 0.67, s * 0.67));
        p.drawLine(QPointF(s * 0.67, s * 0.33), QPointF(s * 0.33, s * 0.67));
    });
    ok &= save(root + "/lettering/textitalic.png", 32, [](QPainter& p, double s) {
        letter(p, s, QStringLiteral("I"), false, true);
    });
    ok &= save(root + "/lettering/textbold.png", 32, [](QPainter& p, double s) {
        letter(p, s, QStringLiteral("B"), true, false);
    });
    ok &= save(root + "/lettering/support.png", 32, [](QPainter& p, double s) {
        // Letters standing on a plate.
        p.setPen(Qt::NoPen);
        // A dark plate across the bottom and three orange bars standing on it; the middle bar
        // starts lower down, so it is shorter.
        p.setBrush(QColor(90, 90, 90));
        p.drawRect(QRectF(s * 0.1, s * 0.72, s * 0.8, s * 0.14));
        p.setBrush(QColor(255, 125, 80));
        p.drawRect(QRectF(s * 0.2, s * 0.2, s * 0.14, s * 0.52));
        p.drawRect(QRectF(s * 0.43, s * 0.35, s * 0.14, s * 0.37));
        p.drawRect(QRectF(s * 0.66, s * 0.2, s * 0.14, s * 0.52));
    });
    ok &= save(root + "/lettering/Text.png", 64, [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 125, 80));
        // Rounded square with a corner radius of 18% of the size, then a bold white T at 62% of
        // the size: 39 pixels at 64.
        p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(static_cast<int>(s * 0.62));
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("T"));
    });
    // Exit code 1 means at least one picture could not be written.
    return ok ? 0 : 1;
}
