#pragma once

#include "plugins/unfold/window/QtDialogLanguage.h"

#include <QDialog>
#include <QString>

#include <memory>

class QMenu;
class QPainter;
class QPrinter;
class QRect;
class QToolBar;

namespace ZEL {

class PaperModelScene;
class PaperViewWidget;
class RenderWidget;

// The unfold window: a tool bar over the 3D view of the model and the sheet
// of its nets. The user opens a mesh file or a basic shape, presses Expand
// to unfold it, arranges the parts on the sheet and prints the sheet or
// saves it as a picture. Basic shapes are read from data/Models/Geometric/
// in the application folder, wherever the program was started from. Qt's
// own dialogs follow the language of the window's texts (see
// QtDialogLanguage).
class PaperCutMainWindow : public QDialog {
    Q_OBJECT

public:
    explicit PaperCutMainWindow(QWidget* parent = nullptr);
    ~PaperCutMainWindow() override;

    PaperModelScene& modelScene() const { return *scene; }
    PaperViewWidget* sheetView() const { return sheet; }
    RenderWidget* renderView() const { return renderWidget; }

    // The folder the basic shapes are read from, ending in '/'; by default
    // data/Models/Geometric/ in the application folder (see
    // applicationDataPath).
    QString shapeFolder() const { return shapePrefix; }
    void setShapeFolder(const QString& folder);

    static constexpr int kSheetWidth = 420;
    static constexpr int kSheetHeight = 594;

public slots:
    // Asks for a mesh file; a cancelled dialog changes nothing. The chosen
    // file replaces the model and the sheet is cleared; a file that cannot
    // be read leaves the model and the sheet as they were and is reported.
    void slot_open_mesh();
    // The basic shapes: cube, cylinder, pyramid, half cylinder, hexagonal
    // beam, paraboloid and tube. The sheet keeps its parts; a shape that
    // cannot be read leaves the model as it was and is reported.
    void slot_load_shortcut_0();
    void slot_load_shortcut_1();
    void slot_load_shortcut_2();
    void slot_load_shortcut_3();
    void slot_load_shortcut_4();
    void slot_load_shortcut_5();
    void slot_load_shortcut_6();
    // Unfolds the model and lays its nets out on the sheet; nothing for an
    // empty model.
    void slot_expand_mesh();
    // Empties the model and the sheet.
    void slot_clear_Model();
    // The net the sheet has selected (-1: none) shows orange in 3D.
    void slot_change_selected_part(int i);
    // Print preview of the sheet: the page shows what the sheet's view
    // shows, at its zoom and scroll, scaled to the page with its aspect
    // ratio kept.
    void previewAndPrint();
    // Paints what the sheet's view shows onto one page of the printer (see
    // printSheet); a printer that cannot be written to is reported.
    void plotPic(QPrinter* printer);
    // Saves the sheet as a JPG, PNG, BMP, SVG or GIF picture (see
    // saveSheetPicture); a failed write is reported.
    void slot_save_pic();

protected:
    // The dialogs, replaceable in tests. Empty when cancelled.
    virtual QString askMeshFile();
    virtual QString askPictureFile(QString* selectedFilter);
    virtual void showProblem(const QString& text);

private:
    void loadShape(const QString& file);
    // Loads path into the scene; reports a file that cannot be read, which
    // changes nothing. Returns whether the model was replaced.
    bool loadModel(const QString& path);
    void buildToolBar();
    // Draws what the sheet's view shows into target, aspect ratio kept.
    void paintSheet(QPainter& painter, const QRect& target) const;

    // First, so that every dialog the window opens has it.
    QtDialogLanguage qtLanguage;
    RenderWidget* renderWidget = nullptr;
    PaperViewWidget* sheet = nullptr;
    std::shared_ptr<PaperModelScene> scene;
    QString shapePrefix;
    QMenu* fileMenu = nullptr;
    QToolBar* toolBar = nullptr;
};

}  // namespace ZEL
