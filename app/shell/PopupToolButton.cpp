/*
 * Builds a tool button with a corner popup. A main QToolButton shows the current entry, and a
 * CornerPopupWidget over its corner opens a menu that holds every entry. Pressing the main button
 * and choosing a menu entry both end in triggered(). With follow selection on, the chosen entry's
 * icon and text replace those of the main button.
 */
#include "app/shell/PopupToolButton.h"

#include "app/shell/CornerPopupWidget.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolButton>

namespace ZEL {

PopupToolButton::PopupToolButton(QWidget* parent, QStringList texts, QStringList icons,
                                 bool followSelection, QSize size, int cornerSize)
    : QWidget(parent)
    , entryTexts(std::move(texts))
    , iconPaths(std::move(icons))
    , entryMenu(std::make_unique<QMenu>())
    , followsSelection(followSelection)
{
    setObjectName(QStringLiteral("Popup"));
    setFixedSize(size);
    setContentsMargins(0, 0, 0, 0);

    const auto iconAt = [this](int i) {
        // Entries without an icon path get an empty icon, so the icon list may be shorter than the
        // text list.
        return i < iconPaths.size() ? QIcon(iconPaths.at(i)) : QIcon();
    };

    button = new QToolButton(this);
    if (!entryTexts.isEmpty()) {
        button->setText(entryTexts.first());
        button->setIcon(iconAt(0));
        currentEntryText = entryTexts.first();
    }
    button->setContentsMargins(0, 0, 0, 0);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFixedSize(size);

    entryMenu->setObjectName(QStringLiteral("State"));
    for (int i = 0; i < entryTexts.size(); ++i)
        entryMenu->addAction(iconAt(i), entryTexts.at(i));

    connect(entryMenu.get(), &QMenu::triggered, this, [this](QAction* action) {
        if (followsSelection) {
            button->setIcon(action->icon());
            button->setText(action->text());
            currentEntryText = action->text();
            if (button->isCheckable())
                button->setChecked(true);
        }
        emit triggered(action->text());
    });
    // Emits on press, not on release, and emits an empty text when there are no entries.
    connect(button, &QToolButton::pressed, this, [this] { emit triggered(currentEntryText); });

    cornerPopup = new CornerPopupWidget(this, cornerSize, entryMenu.get(), QColor(Qt::gray),
                                     QColor(87, 200, 174, 255));
    // With a size of 60 by 60 and a cornerSize of 10, the corner below lands at (48, 38) and is
    // then raised above the main button, which fills the widget from (0, 0).
    button->move(0, 0);
    // Both coordinates follow the width, as the tool-bar buttons were drawn.
    cornerPopup->move(width() - cornerSize - 2, width() - 2 * cornerSize - 2);
    cornerPopup->raise();
}

PopupToolButton::~PopupToolButton() = default;

void PopupToolButton::setEnabled(bool t)
{
    // Only the two parts change; the PopupToolButton widget itself keeps its own enabled state.
    button->setEnabled(t);
    cornerPopup->setEnabled(t);
}

void PopupToolButton::setCheckable(bool t)
{
    button->setCheckable(t);
}

void PopupToolButton::setChecked(bool t)
{
    button->setChecked(t);
}

void PopupToolButton::setShortcut(QKeySequence keySequence)
{
    button->setShortcut(keySequence);
}

}  // namespace ZEL
