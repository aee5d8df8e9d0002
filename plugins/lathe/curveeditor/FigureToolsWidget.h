#pragma once

#include <QWidget>

namespace ZEL {
namespace Curvalio {

class ColorWidget;
class CurvalioWidget;
class ExternalButtonsWidget;
class FiguresManager;
class ShapesWidget;

// The editor's tool strip: function panel, shapes panel and colour panel in
// one row of fixed height.
class FigureToolsWidget : public QWidget {
    Q_OBJECT

public:
    FigureToolsWidget(FiguresManager* manager, CurvalioWidget* editor);

    ExternalButtonsWidget* functionPanel() const { return functions; }
    ShapesWidget* shapesPanel() const { return shapes; }
    ColorWidget* colorPanel() const { return colors; }

private:
    ExternalButtonsWidget* functions = nullptr;
    ShapesWidget* shapes = nullptr;
    ColorWidget* colors = nullptr;
};

}  // namespace Curvalio
}  // namespace ZEL
