// Draws the pictures of the unfold plug-in: its button icon (a paper net of
// a cube with dashed folds) and the Expand and Print tool bar icons. File,
// Save and Clear use the program's tool bar pictures.
//
// Build and run from this folder to regenerate PaperCut.png, expand.png and
// print.png:
//   g++ -std=c++17 -fPIC make_pictures.cpp -o /tmp/make_unfold_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_unfold_pictures

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

const QColor kBlue(80, 160, 250);
const QColor kCut(200, 50, 50);
const QColor kInk(70, 70, 70);

QImage canvas(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A cross of six squares of side s with its top left at (x, y): the net of
// a cube, folds dashed, outline cut red.
void cubeNet(QPainter& p, double x, double y, double s, double width)
{
    const QPointF cells[] = {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}};
    p.setBrush(kBlue);
    p.setPen(Qt::NoPen);
    for (const QPointF& c : cells)
        p.drawRect(QRectF(x + c.x() * s, y + c.y() * s, s, s));
    QPen fold(Qt::black, width * 0.6, Qt::DashLine);
    p.setPen(fold);
    p.drawLine(QPointF(x + s, y + s), QPointF(x + 2 * s, y + s));
    p.drawLine(QPointF(x + s, y + 2 * s), QPointF(x + 2 * s, y + 2 * s));
    for (int k = 1; k <= 3; ++k)
        p.drawLine(QPointF(x + k * s, y + s), QPointF(x + k * s, y + 2 * s));
    QPen cut(kCut, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setPen(cut);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({{x + s, y},
                             {x + 2 * s, y},
                             {x + 2 * s, y + s},
                             {x + 4 * s, y + s},
                             {x + 4 * s, y + 2 * s},
                             {x + 2 * s, y + 2 * s},
                             {x + 2 * s, y + 3 * s},
                             {x + s, y + 3 * s},
                             {x + s, y + 2 * s},
                             {x, y + 2 * s},
                             {x, y + s},
                             {x + s, y + s}}));
}

QImage buttonIcon()
{
    QImage image = canvas(100);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    cubeNet(p, 6, 17, 22, 3);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A folded cube opening into a flat net: Expand.
QImage expandIcon()
{
    QImage image = canvas(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    cubeNet(p, 4, 14, 14, 2);
    p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(44, 8), QPointF(58, 8));
    p.drawPolyline(QPolygonF({{53, 3}, {58, 8}, {53, 13}}));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A printer with a sheet coming out: Print.
QImage printIcon()
{
    QImage image = canvas(64);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(18, 6, 28, 18));
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(QRectF(6, 22, 52, 24), 4, 4);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(16, 38, 32, 20));
    p.setPen(QPen(kBlue, 3));
    p.drawLine(QPointF(21, 46), QPointF(43, 46));
    p.drawLine(QPointF(21, 52), QPointF(37, 52));
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const struct {
        const char* name;
        QImage image;
    } pictures[] = {
        {"PaperCut.png", buttonIcon()}, {"expand.png", expandIcon()}, {"print.png", printIcon()}};
    for (const auto& picture : pictures) {
        if (!picture.image.save(QString::fromLatin1(picture.name))) {
            std::fprintf(stderr, "cannot write %s\n", picture.name);
            return 1;
        }
    }
    return 0;
}
