/*
 * Keeps the dialog's size factor and its warning route, each of which a test can replace through
 * its setter.
 */
#include "plugins/emboss/dialog/ReliefUi.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace ZEL {
namespace Plugins {

namespace {

double scaleOverride = 0.0;

WarningSink& warningSink()
{
    static WarningSink sink;
    return sink;
}

}  // namespace

double uiScale()
{
    if (scaleOverride > 0.0)
        return scaleOverride;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || screen->geometry().height() <= 0)
        return 1.0;
    // A 1440-pixel-high screen gives 1.333 and a 720-pixel one gives 0.667.
    return screen->geometry().height() / 1080.0;
}

void setUiScale(double scale)
{
    scaleOverride = scale;
}

void showWarning(QWidget* parent, const QString& text)
{
    // The title is translated in the dialog's context. While no sink is set, the function-local
    // sink stays empty and the message box is used.
    const QString title = QCoreApplication::translate("ZEL::Plugins::ImageModelDesignWidget", "Warning");
    if (warningSink())
        warningSink()(parent, title, text);
    else
        QMessageBox::about(parent, title, text);
}

void setWarningSink(WarningSink sink)
{
    warningSink() = std::move(sink);
}

}  // namespace Plugins
}  // namespace ZEL
