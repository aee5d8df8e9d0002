#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ZEL {

// Keeps Qt's record of where a top-level window lies on the screen in step
// with the window system.
//
// Qt learns a new window's screen position as the window manager takes the
// window in. A window manager that puts the window in its place only after
// that (on a busy machine, now and then) leaves the record at the corner of
// the screen until the window is moved: everything placed from the record
// (pop-up menus opened beside a button, dialogs opened beside the window,
// drags mapped into the 3D view) then lands that far off, and a click where
// a menu should be finds nothing.
//
// A mouse press says where the window really is: the window system gives
// its position on the screen and in the widget pressed. On every press on a
// widget of the window the record is checked against them and, when they
// differ, the window is moved to where it already is, which sets the record
// right before the press is handled (a menu that the press opens is placed
// from the corrected record).
class WindowPositionSync : public QObject {
    Q_OBJECT

public:
    // Watches the presses on window's widgets; a child of window.
    explicit WindowPositionSync(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window;
};

}  // namespace ZEL
