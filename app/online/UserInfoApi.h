#pragma once

#include "app/online/HttpApi.h"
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

    // Asks the account server, then the web server when it has another
    // address and the account server did not accept, for a new sign-in (the
    // user's information and picture are fetched again afterwards). Returns
    // the first number of the accepting reply (above 0) and puts the second
    // into uid; 0 and uid 0 when neither accepts. Empty name or password: 0
    // without asking. Emitting httpClient()'s stop() while it runs ends the
    // whole login at once: 0 and uid 0 whatever a server answered, and no
    // further server asked (see loginStopped()).
    int login(const QString& userName, const QString& password, int& uid);
    // Whether the last login was ended by httpClient()'s stop().
    bool loginStopped() const { return stopped; }
    // After a login that neither server accepted: when every server that
    // answered asked to wait (so none checked the password), the seconds
    // until the sooner of them checks again; 0 when a server refused the
    // password itself, or none asked to wait.
    int loginWait() const { return loginWaitSeconds; }
    // After a login that no server accepted, refused or held back: why the
    // request to the last server asked failed (no connection, a stall, no
    // answer in time, an unreadable answer, an error status), and that
    // status; None when a server answered (or the user stopped it).
    HttpApi::Failure loginFailure() const { return loginFailed; }
    int loginFailureStatus() const { return loginFailedStatus; }
    // The device credential the server that accepted the last login handed
    // out with it (see DeviceCredentials); "" when it gave none or none
    // accepted.
    QString deviceCredential() const { return handedCredential; }

    // Posts feedback with the logged-in user's credentials and returns the
    // service's status (0 when there was no usable answer); with status -3
    // message receives the service's explanation.
    int addFeedback(const QString& title, const QString& content, const QString& type,
                    const QString& contact, QString& message);

    QString nickname() const { return nicknameText; }
    QString coverPath() const { return coverFilePath; }
    QString iconPath() const { return iconFilePath; }
    int points() const { return pointTotal; }
    int regTime() const { return registrationTime; }
    int modelCount() const { return modelTotal; }
    bool iconUpdated() const { return iconChanged; }
    QString iconFolder() const { return iconFolderPath; }
    HttpApi* httpClient() const { return http; }

    const ServiceAddresses& addresses() const { return serviceAddresses; }
    void setAddresses(const ServiceAddresses& addresses);

public slots:
    // Fetches the user's information and the number of uploads. A request
    // stopped through httpClient()'s stop() keeps what was known and asks
    // nothing more.
    void slotUpdateInfo();
    void slotDownloadIcon();
    void slotIconUpdated();

private:
    QString loginName;
    QString loginPassword;
    QString nicknameText;
    QString coverFilePath;
    QString iconFilePath;
    int pointTotal = 0;
    int registrationTime = 0;
    int modelTotal = 0;
    int loginWaitSeconds = 0;
    HttpApi::Failure loginFailed = HttpApi::Failure::None;
    int loginFailedStatus = 0;
    bool stopped = false;
    QString handedCredential;
    bool iconChanged = false;
    HttpApi* http = nullptr;
    QString iconFolderPath;
    ServiceAddresses serviceAddresses;
};

}  // namespace ZEL
