/*
 * Routes lettering warnings to a replaceable handler or, when none is set, to a modal warning box.
 */
#include "plugins/lettering/text/LetteringMessage.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace ZEL::Trelsim {

namespace {

// A function-local static, created on first use, holds the handler that both functions share.
std::function<void(const QString&)>& handler()
{
    static std::function<void(const QString&)> h;
    return h;
}

}  // namespace

void showLetteringMessage(QWidget* parent, const QString& text)
{
    if (handler()) {
        handler()(text);
        return;
    }
    // The title is translated in the dialog's context.
    QMessageBox::warning(parent, QCoreApplication::translate("ZEL::Trelsim::InputTextDialog",
                                                             "Warning"),
                         text);
}

void setLetteringMessageHandler(std::function<void(const QString&)> h)
{
    handler() = std::move(h);
}

}  // namespace ZEL::Trelsim
