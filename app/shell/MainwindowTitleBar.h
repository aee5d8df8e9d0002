#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace ZEL {

// Title bar of the frameless main window: logo, edition label, the logged-in
// user's button (opens the account dialog), minimise, maximise and close.
// Dragging the bar's free area moves the window.
class MainwindowTitleBar : public QWidget {
    Q_OBJECT

public:
    // How the bar reaches the account dialog: the user name it shows (read
    // once, by the constructor) and the action of the user button. The main
    // window fills it from the account dialog, which it makes before the bar.
    struct AccountAccess {
        std::function<QString()> userName;
        std::function<void()> showAccount;
    };

    // window is the bar's parent and the window it moves, minimises,
    // maximises and closes. Maximising calls the window's slot
    // slotShowMaximizeOrNormalize() when it has one.
    MainwindowTitleBar(QWidget* window, int height, QColor colour,
                       AccountAccess account = AccountAccess());

    bool isMaximized() const { return maximized; }

    QPushButton* maximizeButton() const { return maximizeButtonWidget; }
    QToolButton* userButton() const { return userButtonWidget; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleMaximize();

    QPushButton* logoButton = nullptr;
    QLabel* editionLabel = nullptr;
    QToolButton* userButtonWidget = nullptr;
    QHBoxLayout* rowLayout = nullptr;
    QHBoxLayout* windowButtons = nullptr;
    QPushButton* minimizeButton = nullptr;
    QPushButton* maximizeButtonWidget = nullptr;
    QPushButton* closeButton = nullptr;
    QWidget* hostWindow = nullptr;
    AccountAccess accountAccess;
    QColor barColour;
    bool maximized = false;
    bool dragging = false;
    QPoint dragOffset;
    int barHeight = 0;
    // Used only when the window has no slotShowMaximizeOrNormalize().
    QRect geometryBeforeMaximize;
};

}  // namespace ZEL
