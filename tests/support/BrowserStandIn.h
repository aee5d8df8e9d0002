#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// The user's web browser, for http and https addresses, while it lives: one
// that records every address it is asked to open (urls), or, Missing, the
// lack of one: every address is refused, as on a system without a browser.
class BrowserStandIn : public QObject {
    Q_OBJECT

public:
    enum Kind { Catching, Missing };
    explicit BrowserStandIn(Kind kind = Catching);
    ~BrowserStandIn() override;
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);
};
