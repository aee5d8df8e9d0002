#pragma once

#include <QString>

namespace ZEL {

class PasswordStore;

// The device credential the web service hands the program at each sign-in
// (in a header of the login's reply), kept per user name: every form that
// carries that user's name and password carries it back (see FormBody). The
// service then holds such a request back only for failures made with that
// same credential, not for other clients' guessing at the user's name or
// address. Servers that know nothing of it send none and ignore the field.
//
// It is a secret: kept in memory for the run, and for later runs only in the
// password store (the system keyring) under a key of its own, never in a
// file. A store that is not there or refuses it loses nothing but the
// credential. Safe to use from any thread.
class DeviceCredentials {
public:
    // The reply header that hands it out, and the form field that carries
    // it back.
    static constexpr const char* kReplyHeader = "X-Device-Credential";
    static constexpr const char* kFormField = "device_credential";

    // The credential this run holds for userName, "" for none.
    static QString of(const QString& userName);
    // Reads userName's credential from store into this run, unless the run
    // holds one already.
    static void recall(PasswordStore& store, const QString& userName);
    // Holds credential as userName's latest, for this run and, when store is
    // given and available, for later runs. Only 1 to 256 letters, digits and
    // "-._~" make a credential; anything else is not kept. False when the
    // store was given and did not take it.
    static bool keep(PasswordStore* store, const QString& userName, const QString& credential);

    // The key of userName's credential in a password store. It holds a
    // blank, which no name the store keeps a password under does.
    static QString storeKey(const QString& userName);
    // True for text that can be a credential (see keep()).
    static bool isWellFormed(const QString& text);
};

}  // namespace ZEL
