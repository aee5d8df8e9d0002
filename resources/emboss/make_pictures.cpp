// Draws the pictures of the relief plug-in: its button icon (a plaque whose
// raised mountain catches the light) and the finish and cancel buttons of
// its dialog.
//
// Build and run from this folder to regenerate Relief.png, finish.png and
// cancel.png:
//   g++ -std=c++17 -fPIC make_pictures.cpp -o /tmp/make_relief_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_relief_pictures

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor kOrange(255, 125, 55);
const QColor kShade(196, 84, 28);
const QColor kLight(255, 196, 150);
const QColor kGreen(46, 160, 90);
const QColor kRed(214, 64, 52);

QImage canvas(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A slab seen slightly from above with a raised mountain on its face.
QImage reliefIcon()
{
    QImage image = canvas(100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(100.0 / 64, 100.0 / 64);  // drawn on a 64-unit grid
    p.setPen(Qt::NoPen);
    p.setBrush(kShade);
    p.drawPolygon(QPolygonF({QPointF(6, 44), QPointF(58, 44), QPointF(58, 52), QPointF(6, 52)}));
    p.setBrush(kOrange);
    p.drawPolygon(QPolygonF({QPointF(14, 16), QPointF(50, 16), QPointF(58, 44), QPointF(6, 44)}));
    QPainterPath hill;
    hill.moveTo(12, 42);
    hill.lineTo(26, 22);
    hill.lineTo(32, 30);
    hill.lineTo(38, 24);
    hill.lineTo(52, 42);
    hill.closeSubpath();
    p.setBrush(kLight);
    p.drawPath(hill);
    p.setBrush(kShade);
    QPainterPath shadow;
    shadow.moveTo(26, 22);
    shadow.lineTo(30, 42);
    shadow.lineTo(12, 42);
    shadow.closeSubpath();
    p.drawPath(shadow);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A round button with a tick (finish) or a cross (cancel).
QImage roundButton(bool tick)
{
    QImage image = canvas(48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tick ? kGreen : kRed);
    p.drawEllipse(QRectF(3, 3, 42, 42));
    QPen pen(Qt::white, 5.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (tick) {
        p.drawPolyline(QPolygonF({QPointF(14, 25), QPointF(21, 32), QPointF(34, 17)}));
    } else {
        p.drawLine(QPointF(16, 16), QPointF(32, 32));
        p.drawLine(QPointF(32, 16), QPointF(16, 32));
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int failures = 0;
    const struct {
        QImage image;
        const char* name;
    } pictures[] = {{reliefIcon(), "Relief.png"},
                    {roundButton(true), "finish.png"},
                    {roundButton(false), "cancel.png"}};
    for (const auto& picture : pictures) {
        if (!picture.image.save(QString::fromLatin1(picture.name))) {
            std::fprintf(stderr, "cannot write %s\n", picture.name);
            ++failures;
        }
    }
    return failures;
}
