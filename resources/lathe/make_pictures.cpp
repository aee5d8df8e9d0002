// Draws the pictures of the vase plug-in: the tool and mode icons compiled
// into the curve editor (icons/), the user-colour button's picture, the
// footprint pictures offered as drawing backgrounds and the plug-in button's
// icon (Vase/).
//
// Build and run from this folder to regenerate them:
//   g++ -std=c++17 -fPIC make_pictures.cpp -o /tmp/make_lathe_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_lathe_pictures

#include <QConicalGradient>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kInk(0x2f, 0x3b, 0x4c);
const QColor kBlue(0x18, 0x85, 0xf1);
const QColor kRed(0xe0, 0x3c, 0x31);
const QColor kGreen(0x24, 0xa3, 0x00);

// Paints one picture on a transparent canvas and writes it; the painter is ended before saving so
// all painting is done, and a failed write is printed and returns false.
bool save(const QString& path, int w, int h, const std::function<void(QPainter&)>& draw)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QPen pen(const QColor& c, double w)
{
    // Round caps and joins keep strokes soft at their ends and corners.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A vase profile: the right half of a bellied vase, from foot to lip.
QPainterPath vaseHalf(double cx, double top, double bottom, double r)
{
    // The profile runs from the foot's centre out to 0.55 r, bulges through the belly, narrows to
    // the neck at 0.45 r and flares to the lip at 0.65 r; for cx 24, top 8, bottom 42, r 13 the
    // foot corner is (31.15, 42) and the lip (32.45, 8).
    const double h = bottom - top;
    QPainterPath path(QPointF(cx, bottom));
    path.lineTo(cx + r * 0.55, bottom);
    path.cubicTo(cx + r * 1.3, bottom - h * 0.3, cx + r * 1.1, top + h * 0.45, cx + r * 0.45, top + h * 0.2);
    path.cubicTo(cx + r * 0.35, top + h * 0.1, cx + r * 0.5, top + h * 0.02, cx + r * 0.65, top);
    return path;
}

void drawVase(QPainter& p, double cx, double top, double bottom, double r)
{
    QPainterPath right = vaseHalf(cx, top, bottom, r);
    QTransform mirror;
    // Reflects about the vertical line x = cx, mapping x to 2 cx minus x; with cx 24 the foot
    // corner at 31.15 lands on 16.85.
    mirror.translate(cx, 0).scale(-1, 1).translate(-cx, 0);
    QPainterPath left = mirror.map(right);
    QPainterPath whole = right;
    // Reversed, the left half runs from lip to foot, so connectPath bridges lip to lip across the
    // mouth and the outline ends back at the foot's centre, where it started.
    whole.connectPath(left.toReversed());
    p.drawPath(whole);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // &= runs every save even after a failure, and ok stays false once any picture fails.
    bool ok = true;

    ok &= save("icons/rotate.png", 48, 48, [](QPainter& p) {
        p.setPen(QPen(kRed, 2, Qt::DashLine));
        p.drawLine(24, 3, 24, 45);
        p.setPen(pen(kBlue, 3));
        drawVase(p, 24, 8, 42, 13);
        p.setPen(pen(kInk, 2));
        // Angles are in sixteenths of a degree: starting at 200 degrees with a 140-degree span
        // covers the lower part of the ellipse, under the vase.
        p.drawArc(QRectF(8, 36, 32, 10), 200 * 16, 140 * 16);
    });
    ok &= save("icons/solid.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.setBrush(QColor(255, 236, 126));
        QPolygonF top({{10, 18}, {30, 10}, {40, 16}, {20, 24}});
        QPolygonF front({{10, 18}, {20, 24}, {20, 38}, {10, 32}});
        QPolygonF side({{20, 24}, {40, 16}, {40, 30}, {20, 38}});
        p.drawPolygon(top);
        p.setBrush(QColor(230, 200, 90));
        p.drawPolygon(front);
        p.setBrush(QColor(200, 170, 70));
        p.drawPolygon(side);
    });
    ok &= save("icons/right.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kGreen, 5));
        p.drawPolyline(QPolygonF({{10, 25}, {20, 35}, {39, 13}}));
    });
    ok &= save("icons/delete1.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kRed, 5));
        p.drawLine(13, 13, 35, 35);
        p.drawLine(35, 13, 13, 35);
    });
    ok &= save("icons/select.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{14, 8}, {14, 38}, {21, 31}, {27, 42}, {32, 40}, {26, 29}, {36, 29}}));
    });
    ok &= save("icons/open.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.setBrush(QColor(255, 201, 14));
        p.drawPolygon(QPolygonF({{6, 12}, {18, 12}, {22, 16}, {40, 16}, {40, 38}, {6, 38}}));
        p.setBrush(QColor(153, 217, 234));
        p.drawRect(QRectF(12, 20, 24, 14));
        p.setPen(pen(kGreen, 2));
        p.drawPolyline(QPolygonF({{14, 32}, {20, 25}, {25, 30}, {29, 26}, {34, 32}}));
    });
    ok &= save("icons/undo1.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kBlue, 4));
        QPainterPath path(QPointF(14, 20));
        // The curve bends right and back down to end below its start; the triangle at the upper
        // left is its arrowhead.
        path.cubicTo(22, 12, 40, 14, 38, 28);
        path.cubicTo(37, 36, 28, 38, 22, 38);
        p.drawPath(path);
        p.setBrush(kBlue);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({{8, 12}, {20, 12}, {10, 26}}));
    });
    ok &= save("icons/openline.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kInk, 3));
        QPainterPath path(QPointF(8, 36));
        path.cubicTo(16, 6, 28, 44, 40, 12);
        p.drawPath(path);
    });
    ok &= save("icons/closeline.png", 48, 48, [](QPainter& p) {
        p.setPen(pen(kBlue, 3));
        p.setBrush(QColor(255, 236, 126));
        QPainterPath path(QPointF(10, 30));
        path.cubicTo(6, 10, 30, 4, 38, 16);
        // The second cubic ends at the first point, so the filled shape closes.
        path.cubicTo(46, 28, 30, 44, 10, 30);
        p.drawPath(path);
    });

    // QImage::save does not create folders, so icons/, Vase/curvalio_res/Images/ and
    // Vase/footprint/ must already exist below the working directory.
    ok &= save("Vase/curvalio_res/Images/color_dialog.png", 28, 28, [](QPainter& p) {
        QConicalGradient wheel(14, 14, 0);
        for (int i = 0; i <= 6; ++i)
            wheel.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 255));
        p.setPen(Qt::NoPen);
        p.setBrush(wheel);
        p.drawEllipse(QRectF(1, 1, 26, 26));
        QRadialGradient centre(14, 14, 13);
        centre.setColorAt(0, Qt::white);
        centre.setColorAt(1, QColor(255, 255, 255, 0));
        // White fading to transparent at radius 13 washes the wheel out towards its middle.
        p.setBrush(centre);
        p.drawEllipse(QRectF(1, 1, 26, 26));
    });
    ok &= save("Vase/Vase.png", 64, 64, [](QPainter& p) {
        p.setPen(pen(kInk, 2));
        p.setBrush(QColor(36, 163, 0));
        drawVase(p, 32, 8, 58, 20);
    });

    // Footprints: outlines to trace or revolve, on white.
    auto footprint = [](QPainter& p, int w, int h) { p.fillRect(0, 0, w, h, Qt::white); };
    ok &= save("Vase/footprint/vase.png", 600, 400, [&](QPainter& p) {
        // Footprints are filled white, so unlike the icons they are opaque.
        footprint(p, 600, 400);
        p.setPen(pen(QColor(120, 120, 120), 3));
        // At this size the vase is 330 pixels tall, with the foot corner 82.5 and the lip 97.5
        // pixels from the centre line.
        drawVase(p, 300, 40, 370, 150);
    });
    ok &= save("Vase/footprint/cup.png", 600, 400, [&](QPainter& p) {
        footprint(p, 600, 400);
        p.setPen(pen(QColor(120, 120, 120), 3));
        p.drawPolyline(QPolygonF({{180, 60}, {210, 340}, {390, 340}, {420, 60}}));
        // Starting at -90 degrees and turning 180 draws the right half of the ellipse, a handle
        // beside the cup's right wall.
        p.drawArc(QRectF(400, 120, 90, 140), -90 * 16, 180 * 16);
    });
    ok &= save("Vase/footprint/star.png", 600, 400, [&](QPainter& p) {
        footprint(p, 600, 400);
        p.setPen(pen(QColor(120, 120, 120), 3));
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points 36 degrees apart, starting straight up since y points down, alternating
            // radius 170 and 70 around (300,210); the first point is (300,40).
            const double a = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 ? 70 : 170;
            star << QPointF(300 + r * std::cos(a), 210 + r * std::sin(a));
        }
        p.drawPolygon(star);
    });
    // Exit status 1 when any picture failed.
    return ok ? 0 : 1;
}
