#pragma once

// A password store that a machine without a keyring has: never available,
// it keeps nothing and finds nothing.

#include "app/online/PasswordStore.h"

#include <QString>

#include <optional>

class NoPasswordStore : public ZEL::PasswordStore {
public:
    bool isAvailable() override { return false; }
    bool save(const QString&, const QString&) override { return false; }
    std::optional<QString> load(const QString&) override { return std::nullopt; }
    void remove(const QString&) override {}
};
