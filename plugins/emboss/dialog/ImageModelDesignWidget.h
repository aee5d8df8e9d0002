#pragma once

#include "common/OMesh.h"
#include "plugins/emboss/relief/MeshModel.h"

#include <QDialog>
#include <QSize>
#include <QString>

#include <memory>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

namespace ZEL {

class CanvasWidget;

namespace Plugins {

// The modal relief dialog: a picture, the base shape, which grey is high,
// which face carries the relief, smoothing and the four sizes in
// millimetres. Width and height stay tied to the picture's aspect ratio;
// values above their maximum are replaced while typing, values below their
// minimum are refused on finishing. Finishing builds a fresh model of the
// chosen kind and closes the dialog.
//
// Lengths are kept in tenths of a millimetre. Children carry object names
// for scripted runs: "loadImage", "width", "height", "depth", "base",
// "baseModel", "darkHeight", "reliefFace", "smoothDegree", "finish",
// "cancel".
class ImageModelDesignWidget : public QDialog {
    Q_OBJECT

public:
    explicit ImageModelDesignWidget(QWidget* parent = nullptr);
    ~ImageModelDesignWidget() override;

    // Loads the picture at path (see PictureFile: only a regular file, its
    // stated size checked before decoding). An empty path (no file chosen),
    // and a file that gives no picture (missing, empty, damaged, a folder
    // or device), are ignored without a word; a picture of more pixels than
    // the budget is
    // refused with a warning that gives its size; a picture whose aspect
    // ratio the limits cannot hold, or that would be under 3 pixels wide or
    // high once reduced to the model's limit, is refused with "Too Narrow
    // Picture!". A refused picture changes nothing. Accepting resets the
    // width and height limits, writes the default width (and through the
    // tie the height), shows the preview and hands the picture to the
    // model. Returns whether the picture was accepted.
    Q_INVOKABLE bool loadImageFile(const QString& path);

    // The mesh the last finish built when it has more than 3 vertices;
    // otherwise null.
    std::shared_ptr<OMesh> builtMesh() const;

    std::shared_ptr<MeshModel> currentModel() const { return model; }
    QString imagePath() const { return acceptedPath; }
    double aspectRatio() const { return aspect; }

    // Current values and limits, in tenths.
    int widthValue() const { return width; }
    int heightValue() const { return height; }
    int depthValue() const { return depth; }
    int baseValue() const { return base; }
    int widthMinimum() const { return widthMin; }
    int widthMaximum() const { return widthMax; }
    int heightMinimum() const { return heightMin; }
    int heightMaximum() const { return heightMax; }

    QLineEdit* widthEdit() const { return widthLine; }
    QLineEdit* heightEdit() const { return heightLine; }
    QLineEdit* depthEdit() const { return depthLine; }
    QLineEdit* baseEdit() const { return baseLine; }
    QComboBox* baseModelBox() const { return baseModelCombo; }
    QComboBox* darkHeightBox() const { return darkHeightCombo; }
    QComboBox* reliefFaceBox() const { return reliefFaceCombo; }
    QComboBox* smoothDegreeBox() const { return smoothCombo; }
    QPushButton* finishButton() const { return finish; }
    QPushButton* cancelButton() const { return cancel; }
    CanvasWidget* canvas() const { return preview; }

public slots:
    // File dialog, then loadImageFile with the result (even when empty).
    void loadImage();
    void setDarkerIsHigher(bool flag);
    // Replaces the model by a new plane (true) or cylinder (false) model
    // that takes over the previous model's picture.
    void setModelCatagory(bool flag);
    void setImageOutside(bool flag);

private slots:
    void slotLoadImage();
    void slotSetWidthRealValue(const QString& text);
    void slotSetHeightRealValue(const QString& text);
    void slotSetDepthRealValue(const QString& text);
    void slotSetBaseRealValue(const QString& text);
    void slotFinish();
    void slotCancel();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString chooseImageFile();
    // The warning for a picture over the pixel budget, or with a side
    // longer than the decoder takes.
    static QString tooLargeText(const QSize& size);
    QLineEdit* addValueRow(QGridLayout* grid, int row, const QString& label,
                           const char* name, int minimum, int maximum);
    QComboBox* addChoiceRow(QGridLayout* grid, int row, const QString& label,
                            const char* name, const QStringList& choices);

    QString acceptedPath;
    std::shared_ptr<MeshModel> model;
    double aspect = 1.0;
    double unit = 10.0;

    int width = 0;
    int height = 0;
    int depth = 0;
    int base = 0;
    int widthMin = 20;
    int widthMax = 2000;
    int heightMin = 20;
    int heightMax = 2000;
    int depthMin = 1;
    int depthMax = 100;
    int baseMin = 10;
    int baseMax = 1000;

    QLineEdit* widthLine = nullptr;
    QLineEdit* heightLine = nullptr;
    QLineEdit* depthLine = nullptr;
    QLineEdit* baseLine = nullptr;
    QComboBox* baseModelCombo = nullptr;
    QComboBox* darkHeightCombo = nullptr;
    QComboBox* reliefFaceCombo = nullptr;
    QComboBox* smoothCombo = nullptr;
    QPushButton* finish = nullptr;
    QPushButton* cancel = nullptr;
    CanvasWidget* preview = nullptr;
};

// Text of a value in millimetres as the dialog writes it ("%1", general
// format): 30, 0.4, 66.6.
QString millimetreText(double millimetres);

}  // namespace Plugins
}  // namespace ZEL
