#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class QToolButton;

namespace ZEL {
namespace Curvalio {

class ColorButton;
class FiguresManager;

// The colour panel: the line-colour and fill-colour buttons (one of them is
// selected), sixteen palette swatches and a button for any colour. A chosen
// colour goes to the selected button and to the figure being created.
class ColorWidget : public QWidget {
    Q_OBJECT

public:
    ColorWidget(FiguresManager* manager, QWidget* parent = nullptr);

    ColorButton* lineColorButton() const { return lineButton; }
    ColorButton* fillColorButton() const { return fillButton; }
    QList<ColorButton*> swatches() const { return swatchList; }
    QToolButton* userColorButton() const { return userButton; }

public slots:
    void slotTypeSelected(int button_type);
    // An invalid colour (a cancelled colour dialog) changes nothing.
    void slotColorSelected(QColor color);
    void slotOpenColorDialog();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FiguresManager* manager;
    ColorButton* lineButton = nullptr;
    ColorButton* fillButton = nullptr;
    QList<ColorButton*> swatchList;
    QToolButton* userButton = nullptr;
};

}  // namespace Curvalio
}  // namespace ZEL
