#pragma once

#include <QObject>

class QMenu;

namespace ZEL {

// Keeps a menu that has no entries from opening. Qt shows such a menu as a
// popup of no size: nothing appears, yet it holds the mouse, and the next
// click anywhere in the program only closes it. Whichever way the menu is
// asked to open (popup, exec, a tool button's arrow), it closes again at
// once while it is empty; with entries it opens as usual.
class EmptyMenuGuard : public QObject {
public:
    // Watches menu for as long as it lives (the guard is its child).
    static void install(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EmptyMenuGuard(QMenu* menu);
};

}  // namespace ZEL
