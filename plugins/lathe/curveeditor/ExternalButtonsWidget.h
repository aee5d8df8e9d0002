#pragma once

#include <QList>
#include <QWidget>

class QHBoxLayout;
class QToolButton;

namespace ZEL {
namespace Curvalio {

// The function panel of the tool strip: a row of the dialog's tool buttons.
class ExternalButtonsWidget : public QWidget {
    Q_OBJECT

public:
    explicit ExternalButtonsWidget(QWidget* parent = nullptr);

    // Pixels kept free on each side of a button's label.
    static constexpr int labelMargin = 3;

    // Takes the button over: icon 46 x 46, fixed size 54 x 74, left aligned.
    // A label wider than the button less its margins is set in a smaller font
    // (down to 6 points) so that it shows whole instead of elided.
    void addButton(QToolButton* button);
    QList<QToolButton*> buttons() const { return buttonList; }

private:
    QHBoxLayout* layout = nullptr;
    QList<QToolButton*> buttonList;
};

}  // namespace Curvalio
}  // namespace ZEL
