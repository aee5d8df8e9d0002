#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ZEL {
namespace Plugins {

// Size factor of the relief dialog's widgets and of the picture limit: the
// primary screen's height / 1080 (1 without a screen), unless a test set
// its own with setUiScale (0 goes back to the screen).
double uiScale();
void setUiScale(double scale);

// Shows a warning box (title tr("Warning")) over parent and waits for the
// user. Every warning of the plug-in goes through here; tests put their own
// sink in place (an empty function restores the message box).
void showWarning(QWidget* parent, const QString& text);
using WarningSink = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
void setWarningSink(WarningSink sink);

}  // namespace Plugins
}  // namespace ZEL
