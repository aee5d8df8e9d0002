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
// It is a secret: kept in memory for the run, and for later runs in the
// password store (the system keyring) under a key of its own or, where there
// is no keyring or it refuses the credential, in a file only the user can
// read (PrivateFileStore). The keyring's wins; a keyring that appears later
// takes over the file's. Where neither keeps it, only the credential is lost
// for later runs. Safe to use from any thread.
class DeviceCredentials {
public:
    // The reply header that hands it out, and the form field that carries
    // it back.
    static constexpr const char* kReplyHeader = "X-Device-Credential";
    static constexpr const char* kFormField = "device_credential";

    // The credential this run holds for userName, "" for none.
    static QString of(const QString& userName);
    // Reads userName's credential into this run, unless the run holds one
    // already: from store (the keyring) when it is available and holds one,
    // else from file when given. One found only in file moves to store when
    // store takes it, and leaves file.
    static void recall(PasswordStore& store, const QString& userName,
                       PasswordStore* file = nullptr);
    // Holds credential as userName's latest, for this run and for later
    // runs: in store when given, available and taking it (file, when given,
    // then drops its copy), else in file when given. Only 1 to 256 letters,
    // digits and "-._~" make a credential; anything else is not kept. False
    // when a store or file was given and none of them took it.
    static bool keep(PasswordStore* store, const QString& userName, const QString& credential,
                     PasswordStore* file = nullptr);

    // For tests: forgets every credential this run holds, as a program
    // started anew holds none until it reads them back (recall()).
    static void forgetAll();

    // The key of userName's credential in a password store. It holds a
    // blank, which no name the store keeps a password under does.
    static QString storeKey(const QString& userName);
    // True for text that can be a credential (see keep()).
    static bool isWellFormed(const QString& text);
};

}  // namespace ZEL
