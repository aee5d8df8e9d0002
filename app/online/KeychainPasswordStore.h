#pragma once

#include "app/online/PasswordStore.h"

#include <QString>

namespace QKeychain {
class Job;
}

namespace ZEL {

// Passwords in the system keyring (the Secret Service on Linux, the
// credential store elsewhere), through QtKeychain. Never falls back to a
// plain file: without a keyring, isAvailable() is false.
class KeychainPasswordStore : public PasswordStore {
public:
    explicit KeychainPasswordStore(const QString& service = QStringLiteral("Tarvo"),
                                   int timeoutMs = 5000);

    bool isAvailable() override;
    bool save(const QString& userName, const QString& password) override;
    std::optional<QString> load(const QString& userName) override;
    void remove(const QString& userName) override;

private:
    // Runs the job to its end (or the time limit); false on time-out.
    bool run(QKeychain::Job* job);

    QString serviceName;
    int jobTimeoutMs;
    int available = -1;  // -1 not probed yet
};

}  // namespace ZEL
