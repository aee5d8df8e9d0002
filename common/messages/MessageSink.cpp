/*
 * Routes messages and yes/no questions to this copy's handler or asker, else to another copy's
 * relay, else to plain Qt boxes. Setting a handler or asker makes this copy's relay at once.
 * show() and ask() only look for a foreign relay when this copy has neither. The Here variants log
 * the text and never forward it.
 */
#include "MessageSink.h"

#include "common/messages/MessagesLog.h"
#include "MessageRelay.h"

#include <QMessageBox>
#include <QPixmap>

namespace ZEL {

namespace {

// These are function-local statics, so each library's copy of this code holds its own handler,
// constructed on first use.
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
    // Only the exact informationIcon() path picks the information standard icon. Any other path,
    // the default included, picks the warning one, which a loadable pixmap then replaces.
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
    if (handler())
        MessageRelay::ensureOwn();
}

void MessageSink::show(const QString& title, const QString& text, int width, int height,
                       const QString& iconPath)
{
    if (!handler()) {
        QObject* relay = MessageRelay::foreign();
        // With DirectConnection the call runs at once in this thread, so show() returns only after
        // the box is closed. A false return, such as no matching method, falls through to this
        // copy's own display.
        if (relay
            && QMetaObject::invokeMethod(relay, "show", Qt::DirectConnection, Q_ARG(QString, title),
                                         Q_ARG(QString, text), Q_ARG(int, width),
                                         Q_ARG(int, height), Q_ARG(QString, iconPath)))
            return;
    }
    showHere(title, text, width, height, iconPath);
}

void MessageSink::showHere(const QString& title, const QString& text, int width, int height,
                           const QString& iconPath)
{
    logShownMessage(title, text);
    if (handler())
        handler()(title, text, width, height, iconPath);
    else
        showDefault(title, text, width, height, iconPath);
}

QString MessageSink::wrappableAtSlashes(const QString& text)
{
    QString wrappable = text;
    wrappable.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return wrappable;
}

void MessageSink::setAsker(Asker a)
{
    asker() = std::move(a);
    if (asker())
        MessageRelay::ensureOwn();
}

bool MessageSink::ask(const QString& title, const QString& text)
{
    if (!asker()) {
        bool yes = false;
        if (QObject* relay = MessageRelay::foreign()) {
            if (QMetaObject::invokeMethod(relay, "ask", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, yes), Q_ARG(QString, title),
                                          Q_ARG(QString, text)))
                return yes;
        }
    }
    return askHere(title, text);
}

bool MessageSink::askHere(const QString& title, const QString& text)
{
    logShownMessage(title, text);
    if (asker())
        return asker()(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    // Enter without a choice answers no, and any result other than Yes, closing the box included,
    // gives false.
    box.setDefaultButton(QMessageBox::No);
    box.setWindowModality(Qt::ApplicationModal);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace ZEL
