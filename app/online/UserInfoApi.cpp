#include "app/online/UserInfoApi.h"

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
    , m_addresses(ServiceAddresses::fromEnvironment())
{
    g_instance = this;
    m_httpClient = new HttpApi(this);
    m_iconFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                   + QStringLiteral("/TARVO/UserIcons/");
    connect(m_httpClient, &HttpApi::downloadFinished, this, &UserInfoApi::slotIconUpdated);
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
    m_addresses.account = ServiceAddresses::normalized(addresses.account);
    m_addresses.web = ServiceAddresses::normalized(addresses.web);
    m_addresses.feedback = ServiceAddresses::normalized(addresses.feedback);
}

int UserInfoApi::login(const QString& userName, const QString& password, int& uid)
{
    m_userName = userName;
    m_password = password;
    uid = 0;
    if (userName.isEmpty() || password.isEmpty())
        return 0;

    const QByteArray body = FormBody(userName, password).bytes();
    QStringList accepted;
    QString acceptedBy;
    for (const QString& base : {m_addresses.account, m_addresses.web}) {
        const QString text
            = m_httpClient->postText(ServiceAddresses::join(base, ServicePaths::Login), body)
                  .trimmed();
        qDebug() << "res:" << text;
        const QStringList pieces = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (!text.isEmpty() && pieces.first().toInt(nullptr, 10) > 0) {
            accepted = pieces;
            acceptedBy = base;
            break;
        }
    }
    qDebug() << "success url" << acceptedBy;

    const int result = accepted.size() > 0 ? accepted.at(0).toInt(nullptr, 10) : 0;
    uid = accepted.size() > 1 ? accepted.at(1).toInt(nullptr, 10) : 0;
    return result;
}

void UserInfoApi::slotUpdateInfo()
{
    if (!LoginDlg::instance())
        return;
    const QJsonObject info = m_httpClient->postJson(
        ServiceAddresses::join(m_addresses.web, ServicePaths::UserInfo),
        FormBody(m_userName, m_password).bytes());
    m_nickname = info.value(QStringLiteral("nickname")).toString();
    m_coverPath = info.value(QStringLiteral("cover_path")).toString();
    m_points = decimalString(info, QStringLiteral("points"));
    m_regTime = decimalString(info, QStringLiteral("reg_time"));

    m_iconPath.clear();
    if (!m_coverPath.isEmpty()) {
        const QString name = ServerPath::safeFileName(m_coverPath);
        if (!name.isEmpty() && ServerPath::resolve(m_addresses.web, m_coverPath).isValid())
            m_iconPath = m_iconFolder + name;
        else
            qWarning() << "UserInfoApi: ignoring the picture path the server gave";
    }

    const QJsonObject list = m_httpClient->postJson(
        ServiceAddresses::join(m_addresses.web, ServicePaths::ModelList),
        FormBody(m_userName, m_password).add(QStringLiteral("type"), QStringLiteral("1")).bytes());
    const QJsonValue lists = list.value(QStringLiteral("lists"));
    m_modelCount = lists.isArray() ? lists.toArray().size() : 0;
}

void UserInfoApi::slotDownloadIcon()
{
    if (m_coverPath.isEmpty() || m_iconPath.isEmpty())
        return;
    if (!ServerPath::resolve(m_addresses.web, m_coverPath).isValid())
        return;
    QDir().mkpath(m_iconFolder);
    m_httpClient->download(ServiceAddresses::normalized(m_addresses.web) + m_coverPath, m_iconPath);
}

void UserInfoApi::slotIconUpdated()
{
    m_iconUpdated = true;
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
    const QJsonObject reply = m_httpClient->postJson(
        ServiceAddresses::join(m_addresses.feedback, ServicePaths::Feedback), body);
    const int status = decimalString(reply, QStringLiteral("status"));
    if (status == -3)
        message = reply.value(QStringLiteral("msg")).toString();
    return status;
}

}  // namespace ZEL
