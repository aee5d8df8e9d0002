#include "app/online/BrowserPage.h"

#include "common/messages/MessageSink.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <mutex>

namespace ZEL {

namespace {

// While it lives, every Qt message that holds the address of a page (in any
// of the forms Qt writes it) reaches the handler that was installed before
// it only with the address written as "<address withheld>": Qt's own
// warning when no browser can be found quotes the whole address, page token
// and all. Messages without the address pass unchanged.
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
        const std::lock_guard<std::mutex> lock(state().mutex);
        state().forms = forms;
        state().previous = qInstallMessageHandler(&AddressWithheld::filter);
    }
    ~AddressWithheld()
    {
        const std::lock_guard<std::mutex> lock(state().mutex);
        qInstallMessageHandler(state().previous);
        state().previous = nullptr;
        state().forms.clear();
    }
    AddressWithheld(const AddressWithheld&) = delete;
    AddressWithheld& operator=(const AddressWithheld&) = delete;

private:
    struct State {
        std::mutex mutex;
        QStringList forms;
        QtMessageHandler previous = nullptr;
    };
    static State& state()
    {
        static State s;
        return s;
    }

    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QString text = message;
        QtMessageHandler previous = nullptr;
        {
            const std::lock_guard<std::mutex> lock(state().mutex);
            for (const QString& form : state().forms)
                text.replace(form, QStringLiteral("<address withheld>"));
            previous = state().previous;
        }
        // Qt hands back its default handler when none was installed.
        if (previous)
            previous(type, context, text);
    }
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
