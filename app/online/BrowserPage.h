#pragma once

#include <QString>

class QUrl;

namespace ZEL {

// Opens a page of the web service in the user's web browser, and tells the
// user when no browser could be started, instead of leaving a click without
// any sign on screen.
class BrowserPage {
public:
    // Whether the page's address may be shown to the user.
    enum class Address {
        Shown,
        Withheld,  // it carries a secret, a page token say
    };

    // Opens page in the default browser and returns whether one took it.
    // When none did, shows the user (MessageSink, under title) noBrowserText
    // and, on a line of its own, the page's address, which wraps at its
    // slashes; with Address::Withheld the text alone, no message Qt writes
    // while it tries to open the page (its "Unable to detect a web browser
    // to launch" names the address) shows the address, and what the opener
    // or browser it starts writes to the standard output or error stream
    // goes nowhere.
    static bool open(const QUrl& page, const QString& title, const QString& noBrowserText,
                     Address address = Address::Shown);
};

}  // namespace ZEL
