// Draws the pictures of the cage-box plug-in: its button icon
// (PolyCube.png) and the icons of its dialog (Resources/*.png).
//
// Build and run from this folder to regenerate them:
//   g++ -std=c++17 -fPIC make_pictures.cpp -o /tmp/make_cagebox_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_cagebox_pictures

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kBlue(40, 110, 200);
const QColor kOrange(255, 125, 80);
const QColor kGrey(90, 90, 90);
const QColor kGreen(46, 160, 90);
const QColor kRed(214, 64, 52);

// A 64 x 64 picture drawn on a 64-unit grid.
QImage draw(int side, const std::function<void(QPainter&)>& paint)
{
    // A premultiplied canvas cleared to transparent, so anything left unpainted stays see-through
    // in the PNG.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling by side/64 lets every picture use 64-unit coordinates at any size: at side 100 the
    // factor is 1.5625, so the cube's 32-unit front face comes out 50 pixels wide.
    p.scale(side / 64.0, side / 64.0);
    paint(p);
    return image;
}

// A cube in cabinet view; `front` fills the front face.
void cube(QPainter& p, const QColor& line, const QColor& front, double width = 3)
{
    p.setPen(QPen(line, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(front);
    // The front face spans (10,22) to (42,54); the top and right faces are parallelograms shifted
    // 12 units up and right, which gives the oblique depth.
    p.drawRect(QRectF(10, 22, 32, 32));
    // The same colour lightened for the top and darkened for the side keeps the three faces apart.
    p.setBrush(front.lighter(130));
    p.drawPolygon(QPolygonF({QPointF(10, 22), QPointF(22, 10), QPointF(54, 10), QPointF(42, 22)}));
    p.setBrush(front.darker(120));
    p.drawPolygon(QPolygonF({QPointF(42, 22), QPointF(54, 10), QPointF(54, 42), QPointF(42, 54)}));
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c)
{
    p.setPen(QPen(c, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // d is the unit vector from from to to, so from and to must differ; from (32,32) to (56,32)
    // gives d = (1,0).
    const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
    // n is d turned a quarter turn, here (0,1), and spreads the head sideways.
    const QPointF n(-d.y(), d.x());
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    // The tip lies 6 units beyond to and the base 4 units behind it, 14 units wide; for to =
    // (56,32) and d = (1,0) the corners are (62,32), (52,39) and (52,25).
    p.drawPolygon(QPolygonF({to + d * 6, to - d * 4 + n * 7, to - d * 4 - n * 7}));
}

void curvedArrow(QPainter& p, bool forward, const QColor& c)
{
    p.setPen(QPen(c, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    if (forward) {
        path.moveTo(12, 44);
        path.cubicTo(12, 18, 40, 14, 50, 28);
        p.drawPath(path);
        arrow(p, QPointF(46, 22), QPointF(52, 32), c);
    } else {
        // The backward arrow mirrors the forward one about x = 32: each x becomes 64 minus it, so
        // 12 turns into 52 and 50 into 14.
        path.moveTo(52, 44);
        path.cubicTo(52, 18, 24, 14, 14, 28);
        p.drawPath(path);
        arrow(p, QPointF(18, 22), QPointF(12, 32), c);
    }
}

// The pick-mode pictures: a quad whose face, edges and corners light up.
void pickMode(QPainter& p, bool face, bool edge, bool vertex)
{
    const QPolygonF quad({QPointF(12, 16), QPointF(52, 10), QPointF(56, 50), QPointF(8, 54)});
    // A lit edge is orange and 5 units thick, otherwise a thin grey line.
    p.setPen(QPen(edge ? kOrange : kGrey, edge ? 5 : 2));
    // A lit face is orange at alpha 160; an unlit one is a faint grey at alpha 80.
    p.setBrush(face ? QColor(255, 125, 80, 160) : QColor(200, 200, 200, 80));
    p.drawPolygon(quad);
    p.setPen(Qt::NoPen);
    p.setBrush(vertex ? kOrange : kGrey);
    // Drawn after the quad with no pen, the corner dots sit on top of the edges; radius 5.5 when
    // lit, 3 otherwise.
    for (const QPointF& c : quad)
        p.drawEllipse(c, vertex ? 5.5 : 3, vertex ? 5.5 : 3);
}

bool save(const QImage& image, const QString& path)
{
    // QImage::save picks the format from the file suffix; a failure is printed and reported so the
    // caller can go on with the other pictures.
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The folder is made relative to the working directory, which is why the program has to run
    // from this folder.
    QDir().mkpath(QStringLiteral("Resources"));
    // The button icon is 100 pixels square but drawn on the same 64-unit grid as the 64-pixel
    // dialog icons.
    bool ok = save(draw(100, [](QPainter& p) { cube(p, kOrange.darker(150), kOrange); }),
                   QStringLiteral("PolyCube.png"));
    // Each entry becomes Resources/<name>.png at 64 pixels; the seven pick-mode entries cover
    // every mix of face, edge and vertex except all three together.
    const struct {
        const char* name;
        std::function<void(QPainter&)> paint;
    } icons[] = {
        {"status", [](QPainter& p) { pickMode(p, false, false, false); }},
        {"onlyface", [](QPainter& p) { pickMode(p, true, false, false); }},
        {"onlyedge", [](QPainter& p) { pickMode(p, false, true, false); }},
        {"onlyvertex", [](QPainter& p) { pickMode(p, false, false, true); }},
        {"onlyface_edge", [](QPainter& p) { pickMode(p, true, true, false); }},
        {"onlyface_vertex", [](QPainter& p) { pickMode(p, true, false, true); }},
        {"onlyedge_vertex", [](QPainter& p) { pickMode(p, false, true, true); }},
        {"apply",
         [](QPainter& p) {
             p.setPen(QPen(kGreen, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.drawPolyline(QPolygonF({QPointF(12, 34), QPointF(26, 48), QPointF(52, 16)}));
         }},
        {"delete",
         [](QPainter& p) {
             p.setPen(QPen(kRed, 8, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(16, 16, 48, 48);
             p.drawLine(48, 16, 16, 48);
         }},
        {"new",
         [](QPainter& p) {
             p.setPen(QPen(kGrey, 3));
             p.setBrush(Qt::white);
             p.drawRect(14, 8, 36, 48);
             p.setPen(QPen(kGreen, 6, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(32, 22, 32, 42);
             p.drawLine(22, 32, 42, 32);
         }},
        {"cube", [](QPainter& p) { cube(p, kBlue.darker(140), kBlue.lighter(150)); }},
        {"sphere",
         [](QPainter& p) {
             // The gradient's centre sits up and left of the disc's centre at (32,32), which puts
             // the white highlight off-centre.
             QRadialGradient g(QPointF(26, 24), 30);
             g.setColorAt(0, Qt::white);
             g.setColorAt(1, kBlue);
             p.setPen(QPen(kBlue.darker(140), 2));
             p.setBrush(g);
             p.drawEllipse(QPointF(32, 32), 24, 24);
         }},
        {"cylinder",
         [](QPainter& p) {
             p.setPen(QPen(kBlue.darker(140), 2.5));
             p.setBrush(kBlue.lighter(150));
             p.drawRect(QRectF(14, 16, 36, 34));
             // The bottom ellipse drawn over the body rounds its base; the lighter top ellipse,
             // drawn last, caps it.
             p.drawEllipse(QRectF(14, 42, 36, 14));
             p.setBrush(kBlue.lighter(170));
             p.drawEllipse(QRectF(14, 9, 36, 14));
         }},
        {"load",
         [](QPainter& p) {
             p.setPen(QPen(QColor(190, 140, 40), 3));
             p.setBrush(QColor(250, 205, 90));
             p.drawRect(8, 20, 48, 34);
             p.drawRect(8, 14, 18, 8);
             arrow(p, QPointF(32, 46), QPointF(32, 28), kBlue);
         }},
        {"save",
         [](QPainter& p) {
             p.setPen(QPen(kBlue.darker(140), 3));
             p.setBrush(kBlue.lighter(140));
             p.drawRoundedRect(10, 10, 44, 44, 4, 4);
             p.setBrush(Qt::white);
             p.drawRect(18, 10, 28, 16);
             p.drawRect(18, 36, 28, 18);
         }},
        {"undo", [](QPainter& p) { curvedArrow(p, false, kBlue); }},
        {"redo", [](QPainter& p) { curvedArrow(p, true, kBlue); }},
        {"replay",
         [](QPainter& p) {
             p.setPen(QPen(kGreen, 4));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(32, 32), 24, 24);
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(26, 20), QPointF(46, 32), QPointF(26, 44)}));
         }},
        {"extrude",
         [](QPainter& p) {
             p.setPen(QPen(kGrey, 3));
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(10, 40, 44, 14);
             p.setBrush(kOrange);
             p.drawRect(20, 20, 24, 20);
             arrow(p, QPointF(32, 30), QPointF(32, 10), kBlue);
         }},
        {"translate",
         [](QPainter& p) {
             // Three axes from a shared origin at (32,32): red to the right, green up, blue down
             // and to the left.
             arrow(p, QPointF(32, 32), QPointF(56, 32), kRed);
             arrow(p, QPointF(32, 32), QPointF(32, 8), kGreen);
             arrow(p, QPointF(32, 32), QPointF(14, 50), kBlue);
         }},
        {"smooth",
         [](QPainter& p) {
             p.setPen(QPen(kGrey, 2, Qt::DashLine));
             p.setBrush(Qt::NoBrush);
             p.drawRect(12, 12, 40, 40);
             p.setPen(QPen(kOrange, 5));
             // The rounded square sits just inside the dashed one, showing the same square with
             // its corners smoothed.
             p.drawRoundedRect(14, 14, 36, 36, 14, 14);
         }},
        {"split",
         [](QPainter& p) {
             p.setPen(QPen(kGrey, 3));
             p.setBrush(QColor(220, 220, 220));
             p.drawRect(10, 10, 44, 44);
             p.setPen(QPen(kOrange, 4));
             p.drawRect(22, 22, 20, 20);
         }},
        {"ruler",
         [](QPainter& p) {
             p.save();
             p.translate(32, 32);
             // A negative angle tilts the ruler counter-clockwise on screen, since Qt's y axis
             // points down.
             p.rotate(-35);
             p.setPen(QPen(QColor(150, 110, 30), 2.5));
             p.setBrush(QColor(250, 215, 110));
             p.drawRect(QRectF(-28, -9, 56, 18));
             // Ticks start at -22 and step by 7, giving seven ticks at -22, -15, -8, -1, 6, 13 and
             // 20 along the ruler's top edge.
             for (int i = -22; i <= 22; i += 7)
                 p.drawLine(QPointF(i, -9), QPointF(i, i % 14 == 0 ? -1 : -4));
             p.restore();
         }},
    };
    for (const auto& icon : icons)
        ok = save(draw(64, icon.paint), QStringLiteral("Resources/%1.png").arg(icon.name)) && ok;
    // Exit status 1 when any picture could not be written.
    return ok ? 0 : 1;
}
