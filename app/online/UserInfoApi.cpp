#include "app/online/UserInfoApi.h"
#include "app/online/OnlineLog.h"

#include "app/online/DeviceCredentials.h"
#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/LoginDlg.h"
#include "app/online/ServerPath.h"
#include "app/online/ServicePaths.h"

#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>

namespace ZEL {

namespace {

UserInfoApi* g_instance = nullptr;

// A JSON string holding a decimal integer; anything else reads as 0.
int decimalString(const QJsonObject& object, const QString& key)
{
    const QJsonValue v = object.value(key);
    return v.isString() ? v.toString().toInt(nullptr, 10) : 0;
}

}  // namespace

UserInfoApi::UserInfoApi(QObject* parent)
    : QObject(parent)
    , serviceAddresses(ServiceAddresses::fromEnvironment())
{
    g_instance = this;
    http = new HttpApi(this);
    iconFolderPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                   + QStringLiteral("/TARVO/UserIcons/");
    connect(http, &HttpApi::downloadFinished, this, &UserInfoApi::slotIconUpdated);
}

UserInfoApi::~UserInfoApi()
{
    if (g_instance == this)
        g_instance = nullptr;
}

UserInfoApi* UserInfoApi::instance()
{
    return g_instance;
}

void UserInfoApi::setAddresses(const ServiceAddresses& addresses)
{
    serviceAddresses.account = ServiceAddresses::normalized(addresses.account);
    serviceAddresses.web = ServiceAddresses::normalized(addresses.web);
    serviceAddresses.feedback = ServiceAddresses::normalized(addresses.feedback);
}

int UserInfoApi::login(const QString& userName, const QString& password, int& uid)
{
    loginName = userName;
    loginPassword = password;
    // Another sign-in: the information and picture of the last one are not
    // this user's.
    iconChanged = false;
    uid = 0;
    loginWaitSeconds = 0;
    loginFailed = HttpApi::Failure::None;
    loginFailedStatus = 0;
    handedCredential.clear();
    stopped = false;
    if (userName.isEmpty() || password.isEmpty())
        return 0;
    // A stop ends the whole sign-in, also one that comes as a reply arrives:
    // no later address is asked and no acceptance counts.
    const QMetaObject::Connection stopWatch
        = connect(http, &HttpApi::stop, this, [this] { stopped = true; });

    const QByteArray body = FormBody(userName, password).bytes();
    QStringList accepted;
    QString acceptedBy;
    // A server that checked the password and refused it settles that it is
    // wrong; only when every answer asked to wait is the user told to.
    bool checkedAndRefused = false;
    int soonest = 0;
    // Why the last server asked gave no answer at all.
    HttpApi::Failure unanswered = HttpApi::Failure::None;
    int unansweredStatus = 0;
    // Each server is asked once: where one address serves both, a second
    // request would count one wrong password twice at its brake.
    QStringList bases{ServiceAddresses::normalized(serviceAddresses.account)};
    if (ServiceAddresses::normalized(serviceAddresses.web) != bases.first())
        bases << ServiceAddresses::normalized(serviceAddresses.web);
    for (const QString& base : bases) {
        const QString text
            = http->postText(ServiceAddresses::join(base, ServicePaths::Login), body)
                  .trimmed();
        qCDebug(lcOnline) << "res:" << text;
        // Stopped by the user: no other server is asked.
        if (http->failure() == HttpApi::Failure::Stopped)
            stopped = true;
        if (stopped)
            break;
        const QStringList pieces = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (!text.isEmpty() && pieces.first().toInt(nullptr, 10) > 0) {
            accepted = pieces;
            acceptedBy = base;
            const QString credential = QString::fromLatin1(
                http->replyHeader(DeviceCredentials::kReplyHeader).trimmed());
            if (DeviceCredentials::isWellFormed(credential))
                handedCredential = credential;
            break;
        }
        const int wait = http->retryAfter();
        if (wait > 0)
            soonest = soonest > 0 ? std::min(soonest, wait) : wait;
        else if (!text.isEmpty())
            checkedAndRefused = true;
        if (text.isEmpty() && wait <= 0 && http->failure() != HttpApi::Failure::None) {
            unanswered = http->failure();
            unansweredStatus = http->replyStatus();
        }
    }
    disconnect(stopWatch);
    if (stopped) {
        handedCredential.clear();
        return 0;
    }
    qCDebug(lcOnline) << "success url" << acceptedBy;
    if (accepted.isEmpty() && !checkedAndRefused)
        loginWaitSeconds = soonest;
    if (accepted.isEmpty() && !checkedAndRefused && soonest == 0) {
        loginFailed = unanswered;
        loginFailedStatus = unansweredStatus;
    }

    const int result = accepted.size() > 0 ? accepted.at(0).toInt(nullptr, 10) : 0;
    uid = accepted.size() > 1 ? accepted.at(1).toInt(nullptr, 10) : 0;
    return result;
}

void UserInfoApi::slotUpdateInfo()
{
    if (!LoginDlg::instance())
        return;
    const QJsonObject info = http->postJson(
        ServiceAddresses::join(serviceAddresses.web, ServicePaths::UserInfo),
        FormBody(loginName, loginPassword).bytes());
    // Stopped by the user: what is known stays, and nothing more is asked.
    if (http->failure() == HttpApi::Failure::Stopped)
        return;
    nicknameText = info.value(QStringLiteral("nickname")).toString();
    coverFilePath = info.value(QStringLiteral("cover_path")).toString();
    pointTotal = decimalString(info, QStringLiteral("points"));
    registrationTime = decimalString(info, QStringLiteral("reg_time"));

    iconFilePath.clear();
    if (!coverFilePath.isEmpty()) {
        const QString name = ServerPath::safeFileName(coverFilePath);
        if (!name.isEmpty() && ServerPath::resolve(serviceAddresses.web, coverFilePath).isValid())
            iconFilePath = iconFolderPath + name;
        else
            qCWarning(lcOnline) << "UserInfoApi: ignoring the picture path the server gave";
    }

    const QJsonObject list = http->postJson(
        ServiceAddresses::join(serviceAddresses.web, ServicePaths::ModelList),
        FormBody(loginName, loginPassword).add(QStringLiteral("type"), QStringLiteral("1")).bytes(),
        ReplyKind::List);
    if (http->failure() == HttpApi::Failure::Stopped)
        return;
    const QJsonValue lists = list.value(QStringLiteral("lists"));
    modelTotal = lists.isArray() ? lists.toArray().size() : 0;
}

void UserInfoApi::slotDownloadIcon()
{
    if (coverFilePath.isEmpty() || iconFilePath.isEmpty())
        return;
    if (!ServerPath::resolve(serviceAddresses.web, coverFilePath).isValid())
        return;
    QDir().mkpath(iconFolderPath);
    http->download(ServiceAddresses::normalized(serviceAddresses.web) + coverFilePath, iconFilePath,
                   ReplyKind::Avatar);
}

void UserInfoApi::slotIconUpdated()
{
    // Set whatever the outcome: a picture that failed is not asked for
    // again during this run (the account dialog then stops asking).
    iconChanged = true;
}

int UserInfoApi::addFeedback(const QString& title, const QString& content, const QString& type,
                             const QString& contact, QString& message)
{
    const LoginDlg* dialog = LoginDlg::instance();
    if (!dialog)
        return 0;
    const QByteArray body = FormBody(dialog->userName(), dialog->password())
                                .add(QStringLiteral("title"), title)
                                .add(QStringLiteral("type"), type)
                                .add(QStringLiteral("contact"), contact)
                                .add(QStringLiteral("content"), content)
                                .bytes();
    const QJsonObject reply = http->postJson(
        ServiceAddresses::join(serviceAddresses.feedback, ServicePaths::Feedback), body);
    const int status = decimalString(reply, QStringLiteral("status"));
    if (status == -3)
        message = reply.value(QStringLiteral("msg")).toString();
    return status;
}

}  // namespace ZEL
