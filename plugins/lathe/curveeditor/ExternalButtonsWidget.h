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

    // Takes the button over: icon 46 x 46, fixed size 54 x 74, left aligned.
    void addButton(QToolButton* button);
    QList<QToolButton*> buttons() const { return buttonList; }

private:
    QHBoxLayout* layout = nullptr;
    QList<QToolButton*> buttonList;
};

}  // namespace Curvalio
}  // namespace ZEL
