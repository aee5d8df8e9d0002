// Draws the main window's pictures: the tool-bar icons, the File-panel marks
// and the side bar's fold tab.
//
// Build and run from this folder to regenerate the files in toolbar/:
//   g++ -std=c++17 -fPIC make_toolbar_pictures.cpp -o /tmp/make_toolbar_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_toolbar_pictures

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Draws the main window's pictures into PNG files under toolbar/: each drawing function hands a
// painting lambda to icon, which makes a transparent antialiased square canvas, runs the lambda on
// it and writes the result through save. The shared colours and the pen helper give every icon one
// palette and round strokes, and arrowHead adds the filled arrow tips. main has to create toolbar/
// before any drawing function runs, because save writes into it and only reports a failure on
// stderr. The fold tabs are 12 x 50 and not square, so they are painted directly instead of
// through icon.
const QColor kBlue(0x18, 0x85, 0xf1);
const QColor kDark(0x2f, 0x3b, 0x4c);
const QColor kLight(0xbf, 0xdc, 0xfb);
const QColor kYellow(0xfe, 0xbf, 0x00);
const QColor kRed(0xfd, 0x69, 0x77);
const QColor kGreen(0x2e, 0xb8, 0x72);

// Side of every square icon, and also the offset undoRedo mirrors about, so the mirrored redo
// stays on the canvas.
constexpr int kSize = 64;

void save(const QImage& image, const QString& name)
{
    // The path is relative to the working directory. A failed write is only printed, and the
    // program goes on and still exits 0.
    if (!image.save(QStringLiteral("toolbar/") + name + QStringLiteral(".png")))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
}

// A 64 x 64 picture drawn by paint on a transparent canvas.
void icon(const QString& name, const std::function<void(QPainter&)>& paint, int size = kSize)
{
    // QImage leaves new pixel data uninitialised, so the fill is what makes the corners
    // transparent.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // paint gets a fresh painter per icon, so pen, brush and transform changes it makes, such as
    // the redo mirror, stay within that one picture.
    paint(p);
    // Ending the painter finishes the painting before the image is written.
    p.end();
    save(image, name);
}

QPen pen(const QColor& c, double w)
{
    // Round caps and joins let stroke ends tuck under the arrow heads drawn over them.
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arrow head at tip, pointing along angle (degrees, 0 = +x, y down).
void arrowHead(QPainter& p, QPointF tip, double angle, double length, const QColor& c)
{
    // Example from open: tip (32, 8), angle -90, length 14 gives back (0, -14) and side (8.4, 0).
    // The base corners are then (40.4, 22) and (23.6, 22), so the head points up with its base 14
    // below the tip.
    const double a = angle * M_PI / 180.0;
    const QPointF back(std::cos(a) * length, std::sin(a) * length);
    const QPointF side(-std::sin(a) * length * 0.6, std::cos(a) * length * 0.6);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - back + side);
    head.lineTo(tip - back - side);
    head.closeSubpath();
    // The painter is left with no pen and brush c, and later shapes in the same lambda inherit
    // that. The centre dot of move relies on it.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

void menu()
{
    // Three bars at y 19, 32 and 45, 13 apart.
    icon(QStringLiteral("file"), [](QPainter& p) {
        p.setPen(pen(kBlue, 6));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(14, 19 + 13 * i), QPointF(50, 19 + 13 * i));
    });
}

QPainterPath folderPath()
{
    QPainterPath folder;
    // A tab from x 8 to 29 at the top left, over a body spanning 8..56 by 23..52.
    folder.moveTo(8, 18);
    folder.lineTo(24, 18);
    folder.lineTo(29, 23);
    folder.lineTo(56, 23);
    folder.lineTo(56, 52);
    folder.lineTo(8, 52);
    folder.closeSubpath();
    return folder;
}

void openAndSave()
{
    icon(QStringLiteral("open"), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawPath(folderPath());
        p.setPen(pen(kBlue, 5));
        // The shaft stops at y 20, inside the head whose base lies at 8 + 14 = 22, so its round
        // cap is covered.
        p.drawLine(QPointF(32, 46), QPointF(32, 20));
        arrowHead(p, QPointF(32, 8), -90, 14, kBlue);
    });
    // Export: a disk with an arrow going into it.
    auto disk = [](QPainter& p, const QColor& body) {
        // A square from 10 to 54 with the top right corner cut off at 45 degrees.
        QPainterPath shape;
        shape.moveTo(10, 10);
        shape.lineTo(46, 10);
        shape.lineTo(54, 18);
        shape.lineTo(54, 54);
        shape.lineTo(10, 54);
        shape.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawPath(shape);
        // Order matters: the white label, then the light shutter, then a body-coloured slot
        // painted over the shutter.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(18, 34, 28, 16), 2, 2);
        p.setBrush(kLight);
        p.drawRect(QRectF(20, 10, 20, 14));
        p.setBrush(body);
        p.drawRect(QRectF(33, 12, 5, 10));
    };
    // The same disk in two colours, the lambda captured by value into each painter.
    icon(QStringLiteral("save"), [disk](QPainter& p) { disk(p, kBlue); });
    icon(QStringLiteral("save2"), [disk](QPainter& p) { disk(p, kDark); });
}

void undoRedo()
{
    auto curve = [](QPainter& p, bool mirrored) {
        if (mirrored) {
            // Translating by kSize and then scaling x by -1 maps x to 64 - x. The undo arrow tip
            // at x 6 lands at 58, and its 180 degree head turns to point right.
            p.translate(kSize, 0);
            p.scale(-1, 1);
        }
        QPainterPath path;
        // A straight top run at y 24, a cubic bend down to y 52, and a straight run back. The head
        // at (6, 24) with length 16 has its base at x 22, so it covers the path start at 20.
        path.moveTo(20, 24);
        path.lineTo(38, 24);
        path.cubicTo(58, 24, 58, 52, 38, 52);
        path.lineTo(22, 52);
        p.setPen(pen(kBlue, 6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        arrowHead(p, QPointF(6, 24), 180, 16, kBlue);
    };
    icon(QStringLiteral("undo"), [curve](QPainter& p) { curve(p, false); });
    icon(QStringLiteral("redo"), [curve](QPainter& p) { curve(p, true); });
}

void transforms()
{
    icon(QStringLiteral("move"), [](QPainter& p) {
        p.setPen(pen(kBlue, 5));
        p.drawLine(QPointF(32, 14), QPointF(32, 50));
        p.drawLine(QPointF(14, 32), QPointF(50, 32));
        // The tips sit at 4 and 60 with bases 12 inward, covering the shaft ends at 14 and 50.
        arrowHead(p, QPointF(32, 4), -90, 12, kBlue);
        arrowHead(p, QPointF(32, 60), 90, 12, kBlue);
        arrowHead(p, QPointF(4, 32), 180, 12, kBlue);
        arrowHead(p, QPointF(60, 32), 0, 12, kBlue);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(32, 32), 5, 5);
    });
    icon(QStringLiteral("rotate"), [](QPainter& p) {
        p.setPen(pen(kBlue, 6));
        p.setBrush(Qt::NoBrush);
        // Qt takes arc angles in sixteenths of a degree. The sweep runs from 100 to 390 degrees,
        // leaving a 70 degree gap.
        p.drawArc(QRectF(12, 12, 40, 40), 100 * 16, 290 * 16);
        // The arc ends 30 degrees above the +x axis, turning
        // counter-clockwise.
        arrowHead(p, QPointF(44, 9), -120, 16, kBlue);
        p.setPen(Qt::NoPen);
        p.setBrush(kYellow);
        p.drawEllipse(QPointF(32, 32), 6, 6);
    });
    icon(QStringLiteral("scale"), [](QPainter& p) {
        p.setPen(pen(kLight, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8, 8, 48, 48));
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // The solid lower left quarter is the shape before scaling, and the light frame is the
        // shape after.
        p.drawRect(QRectF(8, 32, 24, 24));
        p.setPen(pen(kDark, 5));
        p.drawLine(QPointF(28, 36), QPointF(46, 18));
        // Tip (54, 10) at -45 degrees and length 14 puts the head's base near (44.1, 19.9), over
        // the line's end at (46, 18).
        arrowHead(p, QPointF(54, 10), -45, 14, kDark);
    });
}

void copyAndMirror()
{
    icon(QStringLiteral("copy"), [](QPainter& p) {
        p.setPen(pen(kBlue, 4));
        p.setBrush(kLight);
        p.drawRoundedRect(QRectF(8, 8, 32, 32), 4, 4);
        p.setBrush(kBlue);
        // Drawn second, the dark square covers the overlap of the light one.
        p.drawRoundedRect(QRectF(24, 24, 32, 32), 4, 4);
    });
    icon(QStringLiteral("symmetry"), [](QPainter& p) {
        QPainterPath left;
        left.moveTo(26, 12);
        left.lineTo(26, 52);
        left.lineTo(6, 52);
        left.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(left);
        QPainterPath right;
        right.moveTo(38, 12);
        right.lineTo(38, 52);
        right.lineTo(58, 52);
        right.closeSubpath();
        p.setBrush(kLight);
        p.drawPath(right);
        QPen dash = pen(kDark, 3);
        dash.setStyle(Qt::DashLine);
        p.setPen(dash);
        // The dashed axis is drawn last so it lies over both halves.
        p.drawLine(QPointF(32, 4), QPointF(32, 60));
    });
    icon(QStringLiteral("advanced_align"), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(12, 10, 40, 12), 3, 3);
        p.setBrush(kLight);
        p.drawRoundedRect(QRectF(12, 28, 26, 12), 3, 3);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(12, 46, 34, 12), 3, 3);
        p.setPen(pen(kRed, 4));
        // The red edge sits at x 8, left of where every bar starts at x 12.
        p.drawLine(QPointF(8, 4), QPointF(8, 60));
    });
}

void removal()
{
    icon(QStringLiteral("delete"), [](QPainter& p) {
        p.setPen(pen(kDark, 5));
        p.drawLine(QPointF(10, 16), QPointF(54, 16));
        p.drawLine(QPointF(25, 9), QPointF(39, 9));
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        QPainterPath can;
        can.moveTo(15, 22);
        can.lineTo(49, 22);
        can.lineTo(45, 58);
        can.lineTo(19, 58);
        can.closeSubpath();
        p.drawPath(can);
        p.setPen(pen(Qt::white, 3));
        for (int x : {25, 32, 39})
            p.drawLine(QPointF(x, 29), QPointF(x, 51));
    });
}

void booleans()
{
    // The two circles overlap between x 24 and 40.
    const QRectF a(6, 14, 34, 34);
    const QRectF b(24, 14, 34, 34);
    auto circles = [a, b](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(kDark, 3));
        p.drawEllipse(a);
        p.drawEllipse(b);
    };
    icon(QStringLiteral("boolean-union"), [=](QPainter& p) {
        QPainterPath pa, pb;
        pa.addEllipse(a);
        pb.addEllipse(b);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        // The union is filled without a pen and then outlined on its own, so only its outer edge
        // shows and not the inner arcs that circles would draw.
        p.drawPath(pa.united(pb));
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(kDark, 3));
        p.drawPath(pa.united(pb));
    });
    icon(QStringLiteral("boolean-difference"), [=](QPainter& p) {
        QPainterPath pa, pb;
        pa.addEllipse(a);
        pb.addEllipse(b);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(pa.subtracted(pb));
        circles(p);
    });
    icon(QStringLiteral("boolean-intersection"), [=](QPainter& p) {
        QPainterPath pa, pb;
        pa.addEllipse(a);
        pb.addEllipse(b);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(pa.intersected(pb));
        circles(p);
    });
    icon(QStringLiteral("boolean-minus"), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(6, 14, 40, 40), 6, 6);
        QPen dash = pen(kDark, 3);
        dash.setStyle(Qt::DashLine);
        p.setPen(dash);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(20, 24, 22, 22));
        p.setPen(pen(kRed, 6));
        // The red bar in the top right reads as a minus sign.
        p.drawLine(QPointF(44, 10), QPointF(60, 10));
    });
}

void groups()
{
    icon(QStringLiteral("group"), [](QPainter& p) {
        QPen dash = pen(kDark, 3);
        dash.setStyle(Qt::DashLine);
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(5, 5, 54, 54), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(14, 14, 16, 16), 3, 3);
        p.drawRoundedRect(QRectF(34, 34, 16, 16), 3, 3);
        p.setBrush(kLight);
        p.drawRoundedRect(QRectF(34, 14, 16, 16), 3, 3);
        p.drawRoundedRect(QRectF(14, 34, 16, 16), 3, 3);
    });
    icon(QStringLiteral("ungroup"), [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(4, 4, 18, 18), 3, 3);
        p.drawRoundedRect(QRectF(42, 42, 18, 18), 3, 3);
        p.setBrush(kLight);
        p.drawRoundedRect(QRectF(42, 4, 18, 18), 3, 3);
        p.drawRoundedRect(QRectF(4, 42, 18, 18), 3, 3);
        p.setPen(pen(kDark, 3));
        p.drawLine(QPointF(32, 20), QPointF(32, 44));
        p.drawLine(QPointF(20, 32), QPointF(44, 32));
    });
}

// The File panel's marks: a tick for a display that is on (work plane,
// coordinate axes, feature edges), and an empty picture for the rest.
void panelMarks()
{
    // darker(115) divides the yellow's value by 1.15.
    const QColor colours[3] = {kBlue, kGreen, kYellow.darker(115)};
    const char* names[3] = {"right", "right2", "right3"};
    for (int i = 0; i < 3; ++i) {
        const QColor c = colours[i];
        // Each lambda captures its own copy of the colour for its tick.
        icon(QString::fromLatin1(names[i]), [c](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(8, 8, 48, 48));
            p.setPen(pen(Qt::white, 6));
            p.drawPolyline(QPolygonF({QPointF(20, 33), QPointF(29, 42), QPointF(45, 23)}));
        });
    }
    // An empty painting lambda leaves a fully transparent 64 x 64 picture.
    icon(QStringLiteral("none"), [](QPainter&) {});
}

// The side bar's fold tab, 12 x 50: an arrow towards the side bar folds it
// away (retract), an arrow away from the edge brings it back (stretch).
void foldTabs()
{
    // pointRight 1 makes retract and 0 makes stretch, as the name chosen in the save call below
    // shows.
    for (int pointRight = 0; pointRight < 2; ++pointRight) {
        QImage image(12, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tab;
        // The shape runs the full height at the right edge x 12 and narrows to 10..40 at x 1.
        tab.moveTo(12, 49);
        tab.lineTo(1, 40);
        tab.lineTo(1, 10);
        tab.lineTo(12, 1);
        tab.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawPath(tab);
        QPainterPath arrow;
        if (pointRight) {
            arrow.moveTo(4, 19);
            arrow.lineTo(10, 25);
            arrow.lineTo(4, 31);
        } else {
            arrow.moveTo(10, 19);
            arrow.lineTo(4, 25);
            arrow.lineTo(10, 31);
        }
        // The chevron is stroked open, not filled.
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(Qt::white, 2));
        p.drawPath(arrow);
        p.end();
        save(image, pointRight ? QStringLiteral("retract") : QStringLiteral("stretch"));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // The application object loads Qt's platform plugin, which is why the run line sets offscreen
    // where there is no display.
    QGuiApplication app(argc, argv);
    // Creates toolbar/ if it is missing, before any save writes into it.
    QDir().mkpath(QStringLiteral("toolbar"));
    menu();
    openAndSave();
    undoRedo();
    transforms();
    copyAndMirror();
    removal();
    booleans();
    groups();
    panelMarks();
    foldTabs();
    return 0;
}
