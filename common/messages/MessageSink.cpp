#include "MessageSink.h"

#include <QMessageBox>
#include <QPixmap>

namespace ZEL {

namespace {

MessageSink::Handler& handler()
{
    static MessageSink::Handler h;
    return h;
}

void showDefault(const QString& title, const QString& text, int width, int height,
                 const QString& iconPath)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    const QPixmap icon(iconPath);
    if (!icon.isNull())
        box.setIconPixmap(icon);
    box.setMinimumSize(width, height);
    box.exec();
}

}  // namespace

void MessageSink::setHandler(Handler h)
{
    handler() = std::move(h);
}

void MessageSink::show(const QString& title, const QString& text, int width, int height,
                       const QString& iconPath)
{
    if (handler())
        handler()(title, text, width, height, iconPath);
    else
        showDefault(title, text, width, height, iconPath);
}

}  // namespace ZEL
