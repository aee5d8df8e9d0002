// Draws the shell's pictures: the program logo, the alert and fix icons, the
// title-bar window buttons, the user icon and the tool box's section headers.
//
// Build and run from this folder to regenerate the files next to it:
//   g++ -std=c++17 -fPIC make_pictures.cpp -o /tmp/make_pictures \
//       $(pkg-config --cflags --libs Qt5Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_pictures

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

const QColor kBlue(0x18, 0x85, 0xf1);
const QColor kYellow(0xfe, 0xbf, 0x00);

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void save(const QImage& image, const QString& name)
{
    if (!image.save(name + QStringLiteral(".png")))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
}

void begin(QPainter& p, QImage& image)
{
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// A rounded white tile with a printer nozzle over a block of printed layers.
void logo()
{
    QImage image = canvas(64, 64);
    QPainter p;
    begin(p, image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setBrush(kBlue);
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(14 + 3 * i, 46 - 7 * i, 36 - 6 * i, 5), 2, 2);
    QPainterPath nozzle;
    nozzle.moveTo(24, 8);
    nozzle.lineTo(40, 8);
    nozzle.lineTo(40, 16);
    nozzle.lineTo(34, 22);
    nozzle.lineTo(30, 22);
    nozzle.lineTo(24, 16);
    nozzle.closeSubpath();
    p.setBrush(kYellow);
    p.drawPath(nozzle);
    p.end();
    save(image, QStringLiteral("tarvo"));
}

void alert()
{
    QImage image = canvas(32, 32);
    QPainter p;
    begin(p, image);
    QPainterPath triangle;
    triangle.moveTo(16, 3);
    triangle.lineTo(30, 28);
    triangle.lineTo(2, 28);
    triangle.closeSubpath();
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kYellow);
    p.drawPath(triangle);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 11), QPointF(16, 19));
    p.drawPoint(QPointF(16, 24));
    p.end();
    save(image, QStringLiteral("alert"));
}

// A wrench.
void fix()
{
    QImage image = canvas(32, 32);
    QPainter p;
    begin(p, image);
    p.translate(16, 16);
    p.rotate(45);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawRoundedRect(QRectF(-3, -4, 6, 18), 2, 2);
    QPainterPath head;
    head.addEllipse(QPointF(0, -8), 7, 7);
    QPainterPath jaw;
    jaw.addRect(QRectF(-2.5, -16, 5, 8));
    p.drawPath(head.subtracted(jaw));
    p.end();
    save(image, QStringLiteral("fix"));
}

QPen glyphPen()
{
    return QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

void windowButtons()
{
    {
        QImage image = canvas(40, 40);
        QPainter p;
        begin(p, image);
        p.setPen(glyphPen());
        p.drawLine(QPointF(14, 14), QPointF(26, 26));
        p.drawLine(QPointF(26, 14), QPointF(14, 26));
        p.end();
        save(image, QStringLiteral("close0"));
    }
    {
        QImage image = canvas(40, 40);
        QPainter p;
        begin(p, image);
        p.setPen(glyphPen());
        p.drawLine(QPointF(14, 20), QPointF(26, 20));
        p.end();
        save(image, QStringLiteral("minimize"));
    }
    {
        QImage image = canvas(40, 40);
        QPainter p;
        begin(p, image);
        p.setPen(glyphPen());
        p.drawRect(QRectF(14, 14, 12, 12));
        p.end();
        save(image, QStringLiteral("maximize"));
    }
    {
        QImage image = canvas(40, 40);
        QPainter p;
        begin(p, image);
        p.setPen(glyphPen());
        p.drawRect(QRectF(13, 17, 10, 10));
        p.drawPolyline(QPolygonF({QPointF(17, 17), QPointF(17, 13), QPointF(27, 13),
                                  QPointF(27, 23), QPointF(23, 23)}));
        p.end();
        save(image, QStringLiteral("normalize"));
    }
}

// Head and shoulders in a circle.
void userIcon()
{
    QImage image = canvas(40, 40);
    QPainter p;
    begin(p, image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1, 1, 38, 38));
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(20, 15), 7, 7);
    QPainterPath body;
    body.moveTo(7, 34);
    body.cubicTo(9, 22, 31, 22, 33, 34);
    body.closeSubpath();
    p.drawPath(body);
    p.end();
    save(image, QStringLiteral("icon"));
}

// Section header of the tool box: a 280 x 40 bar with the title and an arrow.
// state 1 closed, 2 open, 3 hovered.
void header(const QString& name, const QString& label, int state)
{
    QImage image = canvas(280, 40);
    QPainter p;
    begin(p, image);
    QColor fill;
    QColor text;
    switch (state) {
    case 1:
        fill = QColor(0xf2, 0xf4, 0xf7);
        text = QColor(0x33, 0x33, 0x33);
        break;
    case 2:
        fill = kBlue;
        text = Qt::white;
        break;
    default:
        fill = QColor(0xd6, 0xe5, 0xf2);
        text = QColor(0x10, 0x5c, 0xa8);
        break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1, 2, 278, 36), 6, 6);
    if (state != 2) {
        p.setBrush(kBlue);
        p.drawRoundedRect(QRectF(1, 2, 5, 36), 2, 2);
    }
    // The interface is Chinese: the titles are drawn in a CJK font
    // (Debian's fonts-wqy-microhei).
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    p.setPen(text);
    p.drawText(QRectF(20, 0, 220, 40), Qt::AlignLeft | Qt::AlignVCenter, label);
    // Arrow: right while closed, down while open.
    QPainterPath arrow;
    if (state == 2) {
        arrow.moveTo(252, 17);
        arrow.lineTo(264, 17);
        arrow.lineTo(258, 24);
    } else {
        arrow.moveTo(255, 14);
        arrow.lineTo(262, 20);
        arrow.lineTo(255, 26);
    }
    arrow.closeSubpath();
    p.setBrush(text);
    p.drawPath(arrow);
    p.end();
    save(image, name + QString::number(state));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    logo();
    alert();
    fix();
    windowButtons();
    userIcon();
    QDir().mkpath(QStringLiteral("headers"));
    // The section's English key (the picture's name, which the tool box
    // looks up by the section's title) and the title drawn on it.
    const QList<QPair<QString, QString>> titles = {
        {"Geometric", "\u51e0\u4f55\u4f53"},      {"Letters", "\u5b57\u6bcd"},
        {"Numbers", "\u6570\u5b57"},              {"Robots", "\u673a\u5668\u4eba"},
        {"Symbols", "\u7b26\u53f7"},              {"Models", "\u6a21\u578b"},
        {"Plugins", "\u63d2\u4ef6"},              {"MyFavourites", "\u6211\u7684\u6536\u85cf"},
        {"MyUploads", "\u6211\u7684\u4e0a\u4f20"}, {"Local Saves", "\u672c\u5730\u4fdd\u5b58"},
    };
    for (const auto& title : titles) {
        const QString file = QStringLiteral("headers/") + QString(title.first).remove(' ');
        for (int state = 1; state <= 3; ++state)
            header(file, title.second, state);
    }
    return 0;
}
