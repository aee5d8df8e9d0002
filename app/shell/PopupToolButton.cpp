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
    , m_texts(std::move(texts))
    , m_icons(std::move(icons))
    , m_menu(std::make_unique<QMenu>())
    , m_followSelection(followSelection)
{
    setObjectName(QStringLiteral("Popup"));
    setFixedSize(size);
    setContentsMargins(0, 0, 0, 0);

    const auto iconAt = [this](int i) {
        return i < m_icons.size() ? QIcon(m_icons.at(i)) : QIcon();
    };

    m_button = new QToolButton(this);
    if (!m_texts.isEmpty()) {
        m_button->setText(m_texts.first());
        m_button->setIcon(iconAt(0));
        m_currentText = m_texts.first();
    }
    m_button->setContentsMargins(0, 0, 0, 0);
    m_button->setIconSize(QSize(32, 32));
    m_button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_button->setFixedSize(size);

    m_menu->setObjectName(QStringLiteral("State"));
    for (int i = 0; i < m_texts.size(); ++i)
        m_menu->addAction(iconAt(i), m_texts.at(i));

    connect(m_menu.get(), &QMenu::triggered, this, [this](QAction* action) {
        if (m_followSelection) {
            m_button->setIcon(action->icon());
            m_button->setText(action->text());
            m_currentText = action->text();
            if (m_button->isCheckable())
                m_button->setChecked(true);
        }
        emit triggered(action->text());
    });
    connect(m_button, &QToolButton::pressed, this, [this] { emit triggered(m_currentText); });

    m_corner = new CornerPopupWidget(this, cornerSize, m_menu.get(), QColor(Qt::gray),
                                     QColor(87, 200, 174, 255));
    m_button->move(0, 0);
    // Both coordinates follow the width, as the tool-bar buttons were drawn.
    m_corner->move(width() - cornerSize - 2, width() - 2 * cornerSize - 2);
    m_corner->raise();
}

PopupToolButton::~PopupToolButton() = default;

void PopupToolButton::setEnabled(bool t)
{
    m_button->setEnabled(t);
    m_corner->setEnabled(t);
}

void PopupToolButton::setCheckable(bool t)
{
    m_button->setCheckable(t);
}

void PopupToolButton::setChecked(bool t)
{
    m_button->setChecked(t);
}

void PopupToolButton::setShortcut(QKeySequence keySequence)
{
    m_button->setShortcut(keySequence);
}

}  // namespace ZEL
