#pragma once

#include <QDialog>
#include <QString>

class QProgressBar;

namespace ZEL {

// The small progress window of a support run: one bar that restarts at 0
// for every step of the generator.
class SupportDialog : public QDialog {
    Q_OBJECT

public:
    explicit SupportDialog(QWidget* parent = nullptr);

    QProgressBar* progressBar;

public slots:
    void slot_init(int number, QString s);
    void slot_set_pos(int data);
    void slot_finish();
};

}  // namespace ZEL
