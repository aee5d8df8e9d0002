#include "MessageSink.h"

#include "common/messages/MessagesLog.h"

#include <QMessageBox>
#include <QPixmap>

namespace ZEL {

namespace {

MessageSink::Handler& handler()
{
    static MessageSink::Handler h;
    return h;
}

MessageSink::Asker& asker()
{
    static MessageSink::Asker a;
    return a;
}

void showDefault(const QString& title, const QString& text, int width, int height,
                 const QString& iconPath)
{
    const bool information = iconPath == MessageSink::informationIcon();
    QMessageBox box(information ? QMessageBox::Information : QMessageBox::Warning, title, text,
                    QMessageBox::Ok);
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
    logShownMessage(title, text);
    if (handler())
        handler()(title, text, width, height, iconPath);
    else
        showDefault(title, text, width, height, iconPath);
}

void MessageSink::setAsker(Asker a)
{
    asker() = std::move(a);
}

bool MessageSink::ask(const QString& title, const QString& text)
{
    logShownMessage(title, text);
    if (asker())
        return asker()(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace ZEL
