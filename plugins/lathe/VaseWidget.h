#pragma once

#include "common/OMesh.h"
#include "plugins/triwrap/PlanarTypes.h"

#include <QDialog>
#include <QImage>

#include <memory>

class QAbstractButton;
class QToolButton;

namespace ZEL {

namespace Curvalio {
class CurvalioWidget;
class sideWidget;
}  // namespace Curvalio

namespace Plugins {

// The vase dialog: the curve editor on the left, the mode and OK/close panel
// on the right. OK completes the figure being drawn (so that the stored
// design holds everything built), renders the drawn figures into a picture,
// traces its outlines and builds the result: in rotate mode (1) every long outline,
// folded onto the left half of the canvas, is revolved about the centre line
// into a tube (a third of the pixel size); in solid mode (2) the filled
// outlines become a slab 50 units thick. A new dialog starts in solid mode
// with fill draw chosen.
class VaseWidget : public QDialog {
    Q_OBJECT

public:
    // The factor on the sizes of the editor and its dialog (1: as drawn).
    static constexpr double kUiScale = 1.0;

    explicit VaseWidget(QWidget* parent = nullptr);
    ~VaseWidget() override;

    int mode() const { return modeValue; }
    int lineConstraint() const { return lineConstraintValue; }
    Curvalio::CurvalioWidget* editor() const { return editorWidget; }
    Curvalio::sideWidget* sidePanel() const { return side; }
    QToolButton* selectButton() const { return selectTool; }
    QToolButton* freeDrawButton() const { return freeDrawTool; }
    QToolButton* fillDrawButton() const { return fillDrawTool; }
    std::shared_ptr<OMesh> workingMesh() const { return working; }

    // Copies the result into mesh and returns true when there is a result
    // with at least one face; otherwise false and mesh is left alone.
    bool resultMesh(OMesh& mesh) const;
    // Hands the result over without copying it (a million-triangle vase
    // takes hundreds of megabytes): the result when it has a face, else
    // null. The dialog keeps no result afterwards.
    std::shared_ptr<OMesh> takeResult();

    // The figures drawn in black on white at the canvas's size, nothing
    // highlighted: pen width 1 and 24-bit RGB in rotate mode, width 3 and
    // 32-bit RGBA in solid mode.
    QImage renderFigures();
    // The rendered picture with every dark pixel of the right half mirrored
    // onto the left half (and a 2-px white border), for revolving.
    static QImage foldOntoLeftHalf(const QImage& rendered);

    // Traces the picture's dark outlines into contours (OutlineTracer); each
    // loop's point count goes out as signalAddMaximun. Returns the
    // black-and-white picture traced.
    QImage traceOutlines(OutlineList& contours, const QImage& image);

signals:
    void signalAddValue(int value);
    void signalAddMaximun(int count);
    void signalFinish();

public slots:
    void slotOpenImage();
    void slotUndo();
    void slotRotate();
    void slotSolid();
    void slotRemoveSelection();
    void slotGenerateModel();
    // The single steps of the tracing, as OutlineTracer defines them.
    bool getStartPoint(const QImage& image, int width_, int height_);
    Vec2 getNextPoint(const QImage& image, int last_width_, int last_height_, int width_, int height_);
    Vec2 rotateCW(const Vec2& site);
    Vec2 rotateAC(const Vec2& site);
    void slotBackToRender();
    void slotSaveModel();
    void slotOutputMesh();
    void slotCloseWidget();
    void slotSwitchConstraint(bool open);
    void slotOk();
    void slotCancel();
    void slotOpenLineConstraint();
    void slotCloseLineConstraint();
    void slotSelectMode(bool t);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* makeToolButton(const QString& icon, const QString& text, const QString& tip,
                                const QKeySequence& shortcut, bool checkable);
    void setMode(int mode);
    void generateRotate();
    void generateSolid();

    Curvalio::sideWidget* side = nullptr;
    QToolButton* freeDrawTool = nullptr;
    QToolButton* fillDrawTool = nullptr;
    QToolButton* selectTool = nullptr;
    Curvalio::CurvalioWidget* editorWidget = nullptr;
    std::shared_ptr<OMesh> working;
    std::shared_ptr<OMesh> result;
    int modeValue = 1;
    int lineConstraintValue = 1;
};

}  // namespace Plugins
}  // namespace ZEL
