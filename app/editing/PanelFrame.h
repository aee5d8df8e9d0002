#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace ZEL {

// The frame shared by the editing panels: the rounded outline and the title
// bar, whose object names ("ICON", "TitleLabel", "CLOSE") the application's
// style sheet styles.
class PanelFrame {
public:
    // Cuts widget to a rounded rectangle of its full (fixed) size.
    static void roundCorners(QWidget* widget, double radius);

    // A title bar of width x 40 named objectName on parent: the "ICON"
    // button with the program's icon, a stretch, the "TitleLabel" with title,
    // a stretch and the "CLOSE" button, returned through closeButton. With
    // iconLeft the icon is aligned to the left of its cell.
    static QWidget* titleBar(QWidget* parent, const QString& objectName, const QString& title,
                             int width, bool iconLeft, QPushButton** closeButton);
};

}  // namespace ZEL
