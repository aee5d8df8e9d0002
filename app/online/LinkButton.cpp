/*
 * Shows one design as a fixed-size tool button, its picture decoded only at first paint above its
 * elided name. A left press opens the design's .tvm project when that file exists; a right press
 * asks for its menu with the button's id and base path.
 */
#include "app/online/LinkButton.h"

#include "app/online/DesignFiles.h"
#include "common/UiGlobals.h"
#include "common/meshfile/RegularPicture.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPixmap>

#include <algorithm>

namespace ZEL::Design {

LinkButton::LinkButton(const QString& folder, const QString& pictureName, int id, QWidget*)
    : folder(folder)
    , buttonId(id)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFixedSize(uiScaled(112), uiScaled(112));
    // The picture leaves room for one line of the name under it.
    const int side = std::min(uiScaled(110), height() - fontMetrics().height() - 8);
    setIconSize(QSize(side, side));
    setAutoRaise(true);
    setPictureName(pictureName);
}

void LinkButton::setPictureName(const QString& name)
{
    picture = name;
    const int room = width() - 6;
    QString shown = fontMetrics().elidedText(designName(), Qt::ElideRight, room);
    // "&" would otherwise mark a shortcut and vanish.
    setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    setToolTip(designName());
}

void LinkButton::setBrief(const QString& brief)
{
    briefText = brief;
    briefKnown = true;
    // The field string is derived here, so this overwrites whatever setFields() set.
    fieldText = DesignFiles::fieldString(brief);
}

QString LinkButton::designName() const
{
    // Drops the four-character extension: "Chair.png" gives "Chair".
    return picture.left(picture.size() - 4);
}

QString LinkButton::basePath() const
{
    return folder + QLatin1Char('/') + designName();
}

void LinkButton::reloadIcon()
{
    const QImage image = RegularPicture::read(folder + QLatin1Char('/') + picture, iconSize());
    setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
    iconLoaded = true;
}

void LinkButton::paintEvent(QPaintEvent* event)
{
    // Painted only once in view: a long list decodes what is seen.
    if (!iconLoaded)
        reloadIcon();
    QToolButton::paintEvent(event);
}

void LinkButton::slot_down_load_model()
{
    const QString project = basePath() + QStringLiteral(".tvm");
    if (QFileInfo::exists(project))
        emit signal_open(project);
}

void LinkButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        slot_down_load_model();
    else if (event->button() == Qt::RightButton)
        emit signal_show_menu(buttonId, basePath());
    // Every press is accepted here, so the base class never sees it and no click follows.
    event->accept();
}

}  // namespace ZEL::Design
