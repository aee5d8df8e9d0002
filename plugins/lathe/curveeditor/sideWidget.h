#pragma once

#include <QWidget>

class QToolButton;

namespace ZEL {
namespace Curvalio {

// The vase dialog's side panel: the mode indicator, the Rotate and Solid
// mode buttons (one checked) and the OK and close buttons. Mode 1 rotate,
// 2 solid (the start). The dialog connects to the four button signals.
class sideWidget : public QWidget {
    Q_OBJECT

public:
    explicit sideWidget(QWidget* dialog = nullptr);

    int mode() const { return modeValue; }
    QToolButton* rotateButton() const { return rotate; }
    QToolButton* solidButton() const { return solid; }
    QToolButton* okButton() const { return ok; }
    QToolButton* closeButton() const { return close; }
    QToolButton* indicatorButton() const { return indicator; }

signals:
    void setRSmode(int mode);
    // Forwarded clicks, emitted before the panel's own handling.
    void signalOk();
    void signalCancel();
    void signalRotate();
    void signalSolid();

public slots:
    void slotOkButton();
    void slotCancelButton();
    void slotSetrotate();
    void slotSetsolid();

private:
    void updateIndicator();

    int modeValue = 2;
    QToolButton* indicator = nullptr;
    QToolButton* ok = nullptr;
    QToolButton* close = nullptr;
    QToolButton* rotate = nullptr;
    QToolButton* solid = nullptr;
};

}  // namespace Curvalio
}  // namespace ZEL
