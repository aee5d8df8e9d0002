#pragma once

#include <QObject>

#include <string>

namespace ZEL {

// The process-wide progress source of surface generation. Constructing one
// makes it current(); destroying the current one clears current(). The
// generator reports through current() when there is one; the dialog
// connects the signals to its progress dialog.
class ProgressTool : public QObject {
    Q_OBJECT
public:
    explicit ProgressTool(QObject* parent = nullptr);
    ~ProgressTool() override;

    // The most recently constructed live progress source, or null.
    static ProgressTool* current();

signals:
    void signalInitProgress(int maxSize, std::string progressName);
    void signalInitProgress(int maxSize);
    void signalSetProgressPos(int pos);
    void signalFinishProgress();
};

}  // namespace ZEL
