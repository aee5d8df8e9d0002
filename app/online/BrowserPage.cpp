#include "app/online/BrowserPage.h"

#include "common/messages/MessageSink.h"

#include <QDesktopServices>
#include <QUrl>

namespace ZEL {

bool BrowserPage::open(const QUrl& page, const QString& title, const QString& noBrowserText,
                       Address address)
{
    if (QDesktopServices::openUrl(page))
        return true;
    QString text = noBrowserText;
    if (address == Address::Shown)
        text += QLatin1Char('\n') + MessageSink::wrappableAtSlashes(page.toString());
    MessageSink::show(title, text);
    return false;
}

}  // namespace ZEL
