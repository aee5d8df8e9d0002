#pragma once

#include <QDialog>
#include <QString>

class GCodeEditor;
class GCodeParserThread;
class GCodeScene;
class GCodeViewWidget;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The G-code preview window: the text of a file with the layer controls on
// the left, the 3D tool paths on the right. Files are parsed on the
// panel's own thread; the text shows at once, the paths when the parse
// ends. The slicer's own output is shown with the start code in front and
// saved with start and end code; other files are shown and saved as they
// are, and never written to by opening them.
class GCodePanel : public QDialog {
    Q_OBJECT

public:
    explicit GCodePanel(QWidget* parent = nullptr);
    // Stops a running parse and waits for it.
    ~GCodePanel() override;

    void disableSliceScene();
    void enableSliceScene();

    // The file now shown and whether it is the slicer's own output.
    QString shownFile() const { return currentFile; }

    QPushButton* sliceSceneButton;
    GCodeViewWidget* viewWidget;
    QGroupBox* controls;
    GCodeScene* scene;
    GCodeEditor* editor;
    GCodeParserThread* parserThread;
    QProgressBar* parseProgress;
    QSlider* minSlider;
    QSlider* maxSlider;
    QSpinBox* minSpinBox;
    QSpinBox* maxSpinBox;
    QLabel* layerLabel;
    QRadioButton* singleLayerButton;
    QRadioButton* rangeLayerButton;
    QRadioButton* allLayerButton;

public slots:
    void slotClearDialog();
    // Asks for a file name (the dialog has no folder of its own, so it
    // starts in the user's documents) and saves; false when cancelled or
    // failed (the failure is reported).
    bool slotSaveDialog();
    // Writes what the panel shows to fileName, whole or not at all.
    bool saveTo(const QString& fileName, QString* error = nullptr);
    void changeShowMinValue(int val);
    void changeShowMaxValue(int val);
    void showSingleLayer(bool t);
    void showAllLayer(bool t);
    void showRangeLayer(bool t);
    // "First Row": the text view shows the first line of the lowest layer
    // chosen; "Last Row": the last line of the highest layer chosen.
    void moveCursorToFirstLayerRow();
    void moveCursorToLastLayerRow();
    // Loads a file into both views; slicerOutput marks the slicer's own
    // output, shown with the start code in front. A parse still running is
    // waited for first and its path shown.
    // False (reported) when the file cannot be read.
    bool loadGCodeFile(QString name, bool slicerOutput);
    bool loadGCodeFile(QString name);
    void loadFileFromThread();
    // The file states t layers: the parse's bar shows 0..t-1, the label
    // t-1 and the layer controls span 0..t-1, whatever t is.
    void setReadyLoading(int t);
    void setLoadingProgress(int t);
    // Asks for a G-code file, starting in the folder above the working
    // folder, and loads it; false when cancelled or the file cannot be
    // read.
    bool slot_openFiledialog();
    // Scrambles the decimal digits of gcode in place: each ASCII digit d
    // becomes the position of d in a fixed permutation of the ten digits
    // "7382596104": 0 becomes 8, 1 7, 2 3, 3 1, 4 9, 5 4, 6 6, 7 0, 8 2 and
    // 9 5. Every other character stays, including characters
    // whose code is 0 or 256 and above. Nothing in the program calls it.
    void encrypt(QString& gcode);

private:
    void applyRange();
    void setLayerRange(int low, int high);
    void takeResult();

    QString currentFile;
    bool currentIsSlicerOutput = false;
};
