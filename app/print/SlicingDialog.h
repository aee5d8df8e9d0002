#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

class QProgressBar;
class QTextEdit;
class QTimer;

// The small window of one slicing run: it reads the slicer's progress
// lines ("Layer count: N", "Progress:inset:i:N", "Progress:skin:i:N",
// "Progress:export:i:N", "Filament: mm", "Print time: s") into a progress
// bar over three phases (0..3N) and readable lines, shows the status texts
// of the print tab, and 1500 ms after a successful run asks for the
// preview.
class SlicingDialog : public QDialog {
    Q_OBJECT

public:
    explicit SlicingDialog(QWidget* parent = nullptr);

    // Empties the text and sets the bar to 0 (range and layer count stay).
    void clearProgress();
    // Adds a line of plain text (a failure's reason).
    void addReason(const QString& text);

    QTimer* panelTimer;
    QMap<QString, QString> messages;
    QTextEdit* textView;
    QProgressBar* progressBar;
    int layerCount = 0;

signals:
    void signalShowGcodePanl();

public slots:
    void addText(QString line);
    void afterSlicingDialogDone();
    void slotShowGCodePanel();
};
