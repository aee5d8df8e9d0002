#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QSpinBox;

namespace ZEL {
namespace Curvalio {

// The pen-width bar: a spin box and a slider for the width of open figures
// (3 to 20, 6 at start) and for closed figures (1 to 20, 2 at start), kept
// in step. A change reaches the editor through the spin boxes' valueChanged.
class penWidthWidget : public QWidget {
    Q_OBJECT

public:
    explicit penWidthWidget(QWidget* editor);

    int openWidth() const { return openWidthValue; }
    int closedWidth() const { return closedWidthValue; }
    QSpinBox* openSpinBox() const { return openSpin; }
    QSpinBox* closedSpinBox() const { return closedSpin; }
    QSlider* openSlider() const { return openSliderWidget; }
    QSlider* closedSlider() const { return closedSliderWidget; }

public slots:
    void slotChangeOpenSlider(int width1);
    void slotChangeCloseSlider(int width2);
    void slotChangeOpenSpinbox(int width1);
    void slotChangeCloseSpinbox(int width2);

private:
    int openWidthValue = 6;
    int closedWidthValue = 2;
    QLabel* openLabel = nullptr;
    QLabel* closedLabel = nullptr;
    QSpinBox* openSpin = nullptr;
    QSpinBox* closedSpin = nullptr;
    QSlider* openSliderWidget = nullptr;
    QSlider* closedSliderWidget = nullptr;
};

}  // namespace Curvalio
}  // namespace ZEL
