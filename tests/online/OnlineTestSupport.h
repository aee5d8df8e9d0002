#pragma once

// Shared pieces of the online tests: a password store in memory, a recorder
// for message boxes, and a login dialog pointed at scripted servers.

#include "app/online/LoginDlg.h"
#include "app/online/PasswordStore.h"
#include "app/online/RememberedUsers.h"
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

// Forgets every remembered user.
inline void clearRememberedUsers()
{
    QFile::remove(ZEL::RememberedUsers::defaultFilePath());
}
