#include "app/online/BrowserPage.h"

#include "common/messages/MessageSink.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <mutex>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace ZEL {

namespace {

// While it lives, every Qt message that holds the address of a page (in any
// of the forms Qt writes it) reaches the handler that was installed before
// it only with the address written as "<address withheld>": Qt's own
// warning when no browser can be found quotes the whole address, page token
// and all. Messages without the address pass unchanged. The messages are
// handed on when it goes, since meanwhile the standard output and error
// streams (file descriptors 1 and 2) lead nowhere: a browser or opener that
// Qt starts keeps them, and whatever it says on either, the address included
// (as xdg-open does when it finds no browser), reaches no terminal.
class AddressWithheld {
public:
    explicit AddressWithheld(const QUrl& page)
    {
        QStringList forms{page.toString(), page.toString(QUrl::FullyEncoded),
                          page.toDisplayString(), page.path(QUrl::FullyEncoded), page.path(),
                          page.query(QUrl::FullyEncoded), page.query()};
        forms.removeAll(QString());
        forms.removeAll(QStringLiteral("/"));
        forms.removeDuplicates();
        // The whole address before its parts, so no part of it is left over.
        std::sort(forms.begin(), forms.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        {
            const std::lock_guard<std::mutex> lock(state().mutex);
            state().forms = forms;
            state().held.clear();
            state().previous = qInstallMessageHandler(&AddressWithheld::filter);
        }
#ifdef Q_OS_UNIX
        std::fflush(stdout);
        std::fflush(stderr);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        for (int fd : {1, 2}) {
            saved[fd] = ::dup(fd);
            if (saved[fd] >= 0 && nowhere >= 0)
                ::dup2(nowhere, fd);
        }
        if (nowhere >= 0)
            ::close(nowhere);
#endif
    }
    ~AddressWithheld()
    {
#ifdef Q_OS_UNIX
        std::fflush(stdout);
        std::fflush(stderr);
        for (int fd : {1, 2}) {
            if (saved[fd] >= 0) {
                ::dup2(saved[fd], fd);
                ::close(saved[fd]);
            }
        }
#endif
        QtMessageHandler previous = nullptr;
        QList<Held> held;
        {
            const std::lock_guard<std::mutex> lock(state().mutex);
            qInstallMessageHandler(state().previous);
            previous = state().previous;
            state().previous = nullptr;
            state().forms.clear();
            held.swap(state().held);
        }
        // Qt hands back its default handler when none was installed.
        if (!previous)
            return;
        for (const Held& m : held) {
            const QMessageLogContext context(m.file.constData(), m.line, m.function.constData(),
                                             m.category.constData());
            previous(m.type, context, m.text);
        }
    }
    AddressWithheld(const AddressWithheld&) = delete;
    AddressWithheld& operator=(const AddressWithheld&) = delete;

private:
    // A message kept until the error stream leads to the terminal again.
    struct Held {
        QtMsgType type;
        QByteArray file;
        int line;
        QByteArray function;
        QByteArray category;
        QString text;
    };
    struct State {
        std::mutex mutex;
        QStringList forms;
        QtMessageHandler previous = nullptr;
        QList<Held> held;
    };
    static State& state()
    {
        static State s;
        return s;
    }

    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QString text = message;
        const std::lock_guard<std::mutex> lock(state().mutex);
        for (const QString& form : state().forms)
            text.replace(form, QStringLiteral("<address withheld>"));
        state().held.append({type, QByteArray(context.file), context.line,
                             QByteArray(context.function), QByteArray(context.category), text});
    }

    // The standard output and error streams while they lead nowhere, by
    // descriptor (0 unused).
    int saved[3] = {-1, -1, -1};
};

}  // namespace

bool BrowserPage::open(const QUrl& page, const QString& title, const QString& noBrowserText,
                       Address address)
{
    bool opened = false;
    if (address == Address::Withheld) {
        const AddressWithheld withheld(page);
        opened = QDesktopServices::openUrl(page);
    } else {
        opened = QDesktopServices::openUrl(page);
    }
    if (opened)
        return true;
    QString text = noBrowserText;
    if (address == Address::Shown)
        text += QLatin1Char('\n') + MessageSink::wrappableAtSlashes(page.toString());
    MessageSink::show(title, text);
    return false;
}

}  // namespace ZEL
