#pragma once

#include <QString>

#include <optional>

namespace ZEL {

// Where the login dialog keeps recorded passwords, one per user name.
class PasswordStore {
public:
    virtual ~PasswordStore();

    // False when no store can be reached; the dialog then records nothing.
    virtual bool isAvailable() = 0;
    virtual bool save(const QString& userName, const QString& password) = 0;
    // The recorded password, or nothing when none is recorded.
    virtual std::optional<QString> load(const QString& userName) = 0;
    virtual void remove(const QString& userName) = 0;
};

}  // namespace ZEL
