#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ZEL::Trelsim {

// Tells the user why a design was not made: a warning box with one OK
// button. Tests replace the box by setLetteringMessageHandler.
void showLetteringMessage(QWidget* parent, const QString& text);

// Replaces the box (a null handler restores it).
void setLetteringMessageHandler(std::function<void(const QString&)> handler);

}  // namespace ZEL::Trelsim
