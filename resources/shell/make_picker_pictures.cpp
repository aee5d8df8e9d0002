// Draws the pictures of the colour picker and the hole action: the picker's
// "more" and "scale back" arrows and the tool-bar hole icon.
//
// Build and run from this folder to regenerate the files next to it:
//   g++ -std=c++17 -fPIC make_picker_pictures.cpp -o /tmp/make_picker_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_picker_pictures

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cstdio>

namespace {

const QColor kBlue(0x18, 0x85, 0xf1);
const QColor kGrey(0x66, 0x66, 0x66);

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void save(const QImage& image, const char* name)
{
    if (!image.save(QString::fromLatin1(name) + QStringLiteral(".png")))
        std::fprintf(stderr, "cannot write %s\n", name);
}

// A filled chevron triangle on a 16 x 16 canvas, pointing up or right.
void arrow(const char* name, bool up)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kGrey);
    QPolygonF shape;
    if (up)
        shape << QPointF(2, 11) << QPointF(8, 4) << QPointF(14, 11);
    else
        shape << QPointF(5, 2) << QPointF(12, 8) << QPointF(5, 14);
    p.drawPolygon(shape);
    p.end();
    save(image, name);
}

// A blue block with a round hole punched through it, the hole drawn with a
// dashed rim.
void hole()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath block;
    block.addRoundedRect(QRectF(3, 7, 26, 20), 3, 3);
    QPainterPath bore;
    bore.addEllipse(QPointF(16, 17), 6.5, 6.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawPath(block.subtracted(bore));
    p.setBrush(Qt::NoBrush);
    QPen rim(Qt::white, 1.5, Qt::DashLine);
    p.setPen(rim);
    p.drawEllipse(QPointF(16, 17), 6.5, 6.5);
    p.setPen(QPen(kBlue.darker(130), 1.5));
    p.drawRoundedRect(QRectF(3, 7, 26, 20), 3, 3);
    p.end();
    save(image, "hole");
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    arrow("up_arrow", true);
    arrow("right_arrow", false);
    hole();
    return 0;
}
