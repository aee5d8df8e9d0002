#pragma once

#include <QWidget>

namespace ZEL {

// The main window's floating File panel. It folds itself away when the main
// window loses activation (another application or a modal dialog takes the
// focus).
class MyWidget : public QWidget {
    Q_OBJECT

public:
    explicit MyWidget(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace ZEL
