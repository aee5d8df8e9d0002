#include "app/shell/TinkerToolBoxItem.h"

#include "app/shell/TinkerToolBox.h"
#include "common/UiGlobals.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

TinkerToolBoxItem::TinkerToolBoxItem(int id, QWidget* content, const QString& title,
                                     QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_id(id)
    , m_title(title)
{
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("TINKER_ITEM"));
    m_button->installEventFilter(this);
    m_button->setCheckable(true);

    if (m_content) {
        m_content->setParent(this);
        m_content->hide();
    }
    setPicture(1);
    setHeaderIconSize();

    const int contentHeight = m_content ? m_content->height() : 0;
    m_expandedHeight = int(m_button->height() + contentHeight + 2 * uiScaleFactor());

    connect(m_button, &QPushButton::clicked, this, &TinkerToolBoxItem::slotOnClicked);
    if (auto* box = qobject_cast<TinkerToolBox*>(parent))
        connect(this, &TinkerToolBoxItem::signalItemClicked, box, &TinkerToolBox::slotItemClicked);
}

void TinkerToolBoxItem::setExpandedHeight(int height)
{
    m_expandedHeight = height;
}

bool TinkerToolBoxItem::isOpen() const
{
    return m_content && !m_content->isHidden();
}

int TinkerToolBoxItem::itemHeight() const
{
    if (isOpen())
        return std::max(m_button->height() + m_content->height(), m_expandedHeight);
    return m_button->height();
}

void TinkerToolBoxItem::setBrother(QList<TinkerToolBoxItem*> brothers)
{
    m_brothers = std::move(brothers);
}

void TinkerToolBoxItem::slotClicked()
{
    slotOnClicked(true);
}

void TinkerToolBoxItem::slotOnClicked(bool)
{
    if (m_content) {
        if (m_content->isHidden()) {
            setPicture(2);
            m_content->show();
            m_content->repaint();
        } else {
            setPicture(3);
            m_content->hide();
        }
    }
    for (TinkerToolBoxItem* brother : qAsConst(m_brothers)) {
        if (!brother || brother->getID() == m_id)
            continue;
        if (brother->m_content)
            brother->m_content->hide();
        brother->updatePicture();
        brother->m_button->setChecked(false);
    }
    emit signalItemClicked();
    setHeaderIconSize();
}

bool TinkerToolBoxItem::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_button) {
        if (event->type() == QEvent::Enter) {
            if (!isOpen())
                setPicture(3);
        } else if (event->type() == QEvent::Leave) {
            updatePicture();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TinkerToolBoxItem::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_button->resize(int(280 * uiScaleFactor()), int(40 * uiScaleFactor()));
    if (m_content) {
        const int x = qobject_cast<TinkerToolBox*>(m_content) ? 0 : 30;
        m_content->move(x, m_button->height());
    }
}

void TinkerToolBoxItem::setPicture(int state)
{
    const QPixmap picture(QStringLiteral(":/toolbox/") + m_title + QString::number(state));
    m_button->setIcon(picture.isNull() ? QIcon() : QIcon(picture));
}

void TinkerToolBoxItem::updatePicture()
{
    setPicture(isOpen() ? 2 : 1);
}

void TinkerToolBoxItem::setHeaderIconSize()
{
    m_button->setIconSize(QSize(int(280 * uiScaleFactor()), int(40 * uiScaleFactor())));
}
