/*
 * Builds the context menu of a local design and turns a picked entry into one of four signals.
 * Three of them carry the path and id stored by setTarget, and the personal-centre signal carries
 * neither. setTarget should run before the menu is shown, or those signals carry an empty path and
 * id -1.
 */
#include "app/online/ButtonMenu.h"

#include <QActionGroup>

namespace ZEL::Design {

ButtonMenu::ButtonMenu(QWidget* parent)
    : QMenu(parent)
{
    auto* group = new QActionGroup(this);
    // An entry's code, not its place in the list, picks the signal: cancel (2) is listed before
    // upload (1).
    const struct {
        const char* text;
        int code;
    } entries[] = {{QT_TR_NOOP("modify name"), 0},
                   {QT_TR_NOOP("cancel"), 2},
                   {QT_TR_NOOP("upload to cload"), 1},
                   {QT_TR_NOOP("enter personal center"), 3}};
    for (const auto& e : entries) {
        QAction* action = group->addAction(tr(e.text));
        action->setCheckable(false);
        action->setData(e.code);
        addAction(action);
    }
    connect(group, &QActionGroup::triggered, this, &ButtonMenu::slot_operate_menu);
}

void ButtonMenu::setTarget(const QString& basePath, int buttonId)
{
    filename = basePath;
    id = buttonId;
}

void ButtonMenu::slot_operate_menu(QAction* a)
{
    switch (a->data().toInt()) {
    case 0:
        emit signal_modify_name(filename, id);
        break;
    case 1:
        emit signal_upload_to_cloud(filename, id);
        break;
    case 2:
        emit signal_cancel_model(filename, id);
        break;
    case 3:
        emit signal_enter_personal_center();
        break;
    default:
        break;
    }
}

}  // namespace ZEL::Design
