#pragma once

#include <QList>
#include <QPointF>
#include <QToolButton>

namespace ZEL {
namespace Curvalio {

class FiguresManager;

// A checkable button for one figure kind, showing the kind's icon outline
// read once from its shape file (see ShapeFile.h). A missing file leaves the
// icon empty; the button still works.
class ShapeButton : public QToolButton {
    Q_OBJECT

public:
    ShapeButton(int typeId, FiguresManager* manager, QWidget* parent = nullptr);

    int typeId() const { return typeIdValue; }
    const QList<QPointF>& outline() const { return outlinePoints; }
    void setOutlineSize(int width, int height);
    // Where outline point p lands on the button, in pixels.
    QPoint iconPoint(const QPointF& p) const;

signals:
    void signalShapeClicked(int id);

public slots:
    void slotClick();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int typeIdValue;
    bool hovered = false;
    int outlineWidth = 40;
    int outlineHeight = 40;
    QList<QPointF> outlinePoints;
    FiguresManager* manager;
};

}  // namespace Curvalio
}  // namespace ZEL
