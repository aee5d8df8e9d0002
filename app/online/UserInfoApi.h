#pragma once

#include "app/online/ServiceAddresses.h"

#include <QObject>
#include <QString>

namespace ZEL {

class HttpApi;

// The client of the user's account on the web service: login, the user's
// public information, the picture download and feedback. One instance,
// created by the login dialog and reached through instance().
class UserInfoApi : public QObject {
    Q_OBJECT
public:
    explicit UserInfoApi(QObject* parent = nullptr);
    ~UserInfoApi() override;

    static UserInfoApi* instance();

    // Asks the account server, then the web server. Returns the first number
    // of the accepting reply (above 0) and puts the second into uid; 0 and
    // uid 0 when neither accepts. Empty name or password: 0 without asking.
    int login(const QString& userName, const QString& password, int& uid);

    // Posts feedback with the logged-in user's credentials and returns the
    // service's status (0 when there was no usable answer); with status -3
    // message receives the service's explanation.
    int addFeedback(const QString& title, const QString& content, const QString& type,
                    const QString& contact, QString& message);

    QString nickname() const { return m_nickname; }
    QString coverPath() const { return m_coverPath; }
    QString iconPath() const { return m_iconPath; }
    int points() const { return m_points; }
    int regTime() const { return m_regTime; }
    int modelCount() const { return m_modelCount; }
    bool iconUpdated() const { return m_iconUpdated; }
    QString iconFolder() const { return m_iconFolder; }
    HttpApi* httpClient() const { return m_httpClient; }

    const ServiceAddresses& addresses() const { return m_addresses; }
    void setAddresses(const ServiceAddresses& addresses);

public slots:
    void slotUpdateInfo();
    void slotDownloadIcon();
    void slotIconUpdated();

private:
    QString m_userName;
    QString m_password;
    QString m_nickname;
    QString m_coverPath;
    QString m_iconPath;
    int m_points = 0;
    int m_regTime = 0;
    int m_modelCount = 0;
    bool m_iconUpdated = false;
    HttpApi* m_httpClient = nullptr;
    QString m_iconFolder;
    ServiceAddresses m_addresses;
};

}  // namespace ZEL
