#pragma once

#include <QImage>
#include <QPen>
#include <QSize>
#include <QWidget>

#include <memory>

class QToolButton;

namespace ZEL {
namespace Curvalio {

class CanvasWidget;
class FigureToolsWidget;
class FiguresManager;
class penWidthWidget;

// The curve editor: a column of the tool strip (the dialog's function
// buttons, the shape buttons, the colours), the pen-width bar and the
// drawing canvas, around one figures manager. Also holds the background
// picture and the drawing mode (1 rotate: the canvas shows the revolution
// axis; 2 solid).
class CurvalioWidget : public QWidget {
    Q_OBJECT

public:
    explicit CurvalioWidget(QWidget* dialog = nullptr);
    ~CurvalioWidget() override;

    FiguresManager* figuresManager() const { return manager.get(); }
    std::shared_ptr<FiguresManager> sharedManager() const { return manager; }
    CanvasWidget* canvasWidget() const { return canvas; }
    FigureToolsWidget* toolStrip() const { return tools; }
    penWidthWidget* penWidthBar() const { return penWidths; }

    // Moves a dialog's tool button into the function panel (icon 46 x 46,
    // fixed size 54 x 74).
    void addToolButton(QToolButton* button);

    // Loads a background picture; the canvas then lets it follow the mouse
    // until the next release places it. A picture wider than 1000 px (and
    // wider than twice its height) is scaled to that width and drawn at its
    // own size. A size with a width other than 0 is taken as the display size
    // instead. A file that does not load leaves no picture, takes size as the
    // display size and leaves the canvas's picture state as it was. Returns
    // whether the file loaded.
    bool loadPicture(const QString& path, QSize size = QSize(0, 0));

    QPen figurePen() const { return pen; }
    QSize pictureSize() const { return pictureSizeValue; }
    const QImage& picture() const { return pictureValue; }
    int mode() const { return modeValue; }
    void setMode(int mode) { modeValue = mode; }

    // Asks the dialog to switch its select tool on or off (the shape buttons
    // switch it off).
    void requestSelectMode(bool on) { emit signalSelectMode(on); }

signals:
    void signalSelectMode(bool on);

public slots:
    void getRSmode(int a);
    // The select tool: true edits figures, false creates them.
    void slotChangeMode(bool t);
    void slotSetPenWidth();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int modeValue = 2;
    CanvasWidget* canvas = nullptr;
    std::shared_ptr<FiguresManager> manager;
    FigureToolsWidget* tools = nullptr;
    penWidthWidget* penWidths = nullptr;
    QImage pictureValue;
    QSize pictureSizeValue{-1, -1};
    QPen pen;
    QWidget* dialog = nullptr;
};

}  // namespace Curvalio
}  // namespace ZEL
