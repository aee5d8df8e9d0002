#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QToolButton>

class QMouseEvent;

namespace ZEL {

class OperationManager;
class RenderWidget;

// One preset of the shape library. A left press starts the import of the
// preset's shape (its ".tvm" project file when there is one, else its
// ".stl") in the preset's colour; while the button stays pressed the new
// model follows the mouse in the 3D view, and a release over the view places
// it there. A release elsewhere leaves the import following the mouse in the
// view until the user clicks there.
//
// The button handles press, move and release itself: it never shows a
// pressed state and emits no clicked().
class PresetsButton : public QToolButton {
    Q_OBJECT

public:
    // path is the shape files' path without extension. The parent argument
    // is not used: the button gets its parent from its group's layout.
    PresetsButton(const QString& name, const QString& path, const QColor& colour,
                  QWidget* parent = nullptr);
    ~PresetsButton() override;

    QString path() const { return shapePath; }
    QString name() const { return presetName; }
    QColor colour() const { return presetColour; }
    bool isDragging() const { return heldDown; }

    // The file a press imports: path + ".tvm" when that file exists,
    // otherwise path + ".stl".
    QString shapeFile() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag(QMouseEvent* event);
    void dragTo(QMouseEvent* event);
    void endDrag(QMouseEvent* event);

    QString shapePath;
    QString presetName;
    QColor presetColour;
    bool heldDown = false;
    QPointer<OperationManager> manager;  // OperationManager::instance at construction
    QPointer<RenderWidget> view;         // looked up at each press
};

}  // namespace ZEL
