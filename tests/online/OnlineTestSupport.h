#pragma once

// Shared pieces of the online tests: a password store in memory, a recorder
// for message boxes, and a login dialog pointed at scripted servers.

#include "app/online/DeviceCredentials.h"
#include "app/online/LoginDlg.h"
#include "app/online/PasswordStore.h"
#include "app/online/RememberedUsers.h"
#include "app/online/UserInfoApi.h"
#include "tests/support/MessageRecorder.h"

#include <QFile>
#include <QMap>
#include <QStringList>

#include <memory>

class MemoryPasswordStore : public ZEL::PasswordStore
{
public:
    bool available = true;
    bool refusesSaves = false;  // a keyring that is there but takes nothing
    QMap<QString, QString> passwords;

    bool isAvailable() override { return available; }
    bool save(const QString& user, const QString& password) override
    {
        if (!available || refusesSaves)
            return false;
        passwords[user] = password;
        return true;
    }
    std::optional<QString> load(const QString& user) override
    {
        if (!available || !passwords.contains(user))
            return std::nullopt;
        return passwords.value(user);
    }
    void remove(const QString& user) override { passwords.remove(user); }
};

// Starts as the program does before anyone signs in: no remembered user, no
// device credential held in memory and no account client. The process-wide client an earlier test's login dialog
// made keeps that test's user, details and picture; once it is deleted, the
// next login dialog makes a fresh one.
inline void startSignedOut()
{
    delete ZEL::UserInfoApi::instance();
    ZEL::DeviceCredentials::forgetAll();
    QFile::remove(ZEL::RememberedUsers::defaultFilePath());
}
