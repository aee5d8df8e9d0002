/*
 * Installs this object as QDesktopServices' handler for http and https when made and removes both
 * handlers when destroyed; the open slot collects each address it is handed.
 */
#include "BrowserStandIn.h"

#include <QDesktopServices>

namespace {

const char* const kSchemes[] = {"http", "https"};

}  // namespace

BrowserStandIn::BrowserStandIn(Kind kind)
{
    // A handler without the named slot makes the open fail.
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this,
                                        kind == Catching ? "open" : "noSuchSlot");
}

BrowserStandIn::~BrowserStandIn()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void BrowserStandIn::open(const QUrl& url)
{
    // Reached only when the kind was Catching.
    urls << url;
}
