/*
 * Sends each message either to the installed handler or, when none is set, to a plain Qt warning
 * box. The handler lives in one function-local static, which setHandler and show share.
 */
#include "app/print/PrintMessageSink.h"

#include <QMessageBox>

namespace ZEL {

namespace {

PrintMessageSink::Handler& handler()
{
    static PrintMessageSink::Handler h;
    return h;
}

}  // namespace

void PrintMessageSink::setHandler(Handler h)
{
    handler() = std::move(h);
}

void PrintMessageSink::show(const QString& title, const QString& text, int width, int height,
                            const QString& iconPath)
{
    if (handler()) {
        handler()(title, text, width, height, iconPath);
        return;
    }
    // Without the program's box: Qt's own, at its own size.
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace ZEL
