// Draws the pictures of the editing panels: the closed and the open padlock
// of the scale page's proportional-scaling button.
//
// Build and run from this folder to regenerate lock.png and unlock.png:
//   g++ -std=c++17 -fPIC make_pictures.cpp -o /tmp/make_editing_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_editing_pictures

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kBody(0x18, 0x85, 0xf1);
const QColor kShackle(0x2f, 0x3b, 0x4c);
const QColor kHole(0xff, 0xff, 0xff);

constexpr int kSize = 60;

// A padlock: a rounded body in the lower half and a shackle above it, shut
// or swung open to the right.
QImage padlock(bool shut)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QPen shackle(kShackle, 5.0, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    QPainterPath arc;
    if (shut) {
        arc.moveTo(19, 30);
        arc.lineTo(19, 20);
        arc.arcTo(QRectF(19, 8, 22, 24), 180, -180);
        arc.lineTo(41, 30);
    } else {
        arc.moveTo(19, 30);
        arc.lineTo(19, 14);
        arc.arcTo(QRectF(19, 2, 22, 24), 180, -180);
        arc.lineTo(41, 18);
    }
    p.drawPath(arc);

    p.setPen(Qt::NoPen);
    p.setBrush(kBody);
    p.drawRoundedRect(QRectF(12, 28, 36, 26), 5, 5);
    p.setBrush(kHole);
    p.drawEllipse(QPointF(30, 38), 4, 4);
    p.drawRect(QRectF(28.5, 39, 3, 8));
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int failures = 0;
    if (!padlock(true).save(QStringLiteral("lock.png"))) {
        std::fprintf(stderr, "cannot write lock.png\n");
        ++failures;
    }
    if (!padlock(false).save(QStringLiteral("unlock.png"))) {
        std::fprintf(stderr, "cannot write unlock.png\n");
        ++failures;
    }
    return failures;
}
