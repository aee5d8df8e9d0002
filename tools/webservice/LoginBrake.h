#pragma once

#include "tools/webservice/CredentialCache.h"
#include "tools/webservice/RateLimiter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZEL::Web {

// Decides which password checks run, so that guessing stays slow while the
// right password of an account is not refused because of what other clients
// got wrong.
//
// Every request first takes a turn of each brake that applies (so that
// guesses sent at once are counted at once). While any of them holds it, no
// password is compared at all, a cached one neither: the caller is told how
// many seconds to wait (until every brake that held it has a turn again),
// the same answer whatever password came, so a guesser learns nothing from
// it. Only a request that no brake holds has its password compared: against
// the credential cache, which only saves the slow hash, else by the slow
// hash. A right password gives its turns back, so only failures stay
// counted. The brakes:
//  - with a device credential of the account (one the service handed a
//    sign-in of it, see DeviceCredential): only the account's credential
//    brake, which only failures made with one of its credentials fill. Only
//    holders of the password get credentials, so a client that signed in
//    before is held up by nobody else's guessing; and every credential of an
//    account shares that one brake, so however many a client collects, it
//    gets no more checks than with one. Such a failure also counts for the
//    name at its address (down to a burst owed there), so that mixing tries
//    with and without a credential gains no more than that one burst.
//  - without one, the name from this address: always. Only this name's
//    failures from this address fill it, so for its owner that is their own
//    typing, or a client sharing their address and guessing exactly this
//    name.
//  - without one, the name (one account guessed from many addresses) and the
//    address (one address guessing many names): only while the name has not
//    signed in from this address within kKnownSeconds (the caller keeps
//    sign-ins for later runs: Verdict::keep, know()). An address the name
//    signed in from is its owner's, and guesses from elsewhere or at other
//    names do not hold the owner up there.
//
// So a first sign-in, with no credential from an earlier one, waits like any
// other client sharing its address and name.
//
// The name, name-and-address and credential brakes allow `burst` failures
// and one more every `seconds`; the address brake five times as many, one
// more every sixth of that time. Times are seconds given by the caller.
// Safe to share between threads.
class LoginBrake {
public:
    // An address is taken as the owner's for this long after a sign-in.
    static constexpr std::int64_t kKnownSeconds = 30 * 24 * 3600;
    // The addresses remembered per name (its latest), and the names
    // remembered (those that signed in longest ago go first).
    static constexpr std::size_t kKnownAddressesPerName = 8;
    static constexpr std::size_t kKnownNames = 10000;
    // A sign-in is worth keeping beyond this process when its address is
    // new for the name or was last kept this long ago.
    static constexpr std::int64_t kKeepSeconds = 24 * 3600;

    LoginBrake(int burst, std::int64_t seconds, std::int64_t credentialSeconds);

    // The stored side of an account: its id and password hash.
    struct Account {
        std::int64_t id = 0;
        std::string passwordHash;
    };

    // A password to check, and where it comes from.
    struct Attempt {
        std::string name;
        std::string address;  // the client's, never with a blank
        // The device credential the request carries when it is a valid one
        // of the named account (DeviceCredential::isValid); empty otherwise.
        std::string device;
        std::string password;
    };

    struct Verdict {
        bool accepted = false;
        std::int64_t wait = 0;  // above 0: a brake held, nothing was checked
        // Accepted, and worth keeping (see kKeepSeconds): the caller stores
        // it and hands it back through know() when the service starts again.
        bool keep = false;
    };

    // Checks attempt at now. account is the account of its name (nullptr
    // when there is none); slowCheck runs the slow password hash and says
    // whether the password is right (for no account it is still called, so
    // that an unknown name costs the same time, and its answer is ignored).
    // slowCheck is called at most once, and only when no brake holds and the
    // credential cache does not know the password.
    Verdict check(const Attempt& attempt, const Account* account, std::int64_t now,
                  const std::function<bool()>& slowCheck);

    // Notes that password is account's, as when the account was just made,
    // so that its next check needs no slow hash.
    void remember(const Account& account, const std::string& password, std::int64_t now);
    // Notes that name signed in from address at `at` (a sign-in kept from an
    // earlier run).
    void know(const std::string& name, const std::string& address, std::int64_t at);

private:
    struct Place {
        std::string address;
        std::int64_t last = 0;  // the latest sign-in
        std::int64_t kept = 0;  // the latest one worth keeping
    };
    struct KnownName {
        std::vector<Place> places;
        std::int64_t last = 0;
    };

    bool isKnown(const std::string& name, const std::string& address, std::int64_t now);
    // Notes a sign-in; true when it is worth keeping.
    bool noteSignIn(const std::string& name, const std::string& address, std::int64_t now);

    RateLimiter devices;  // by account
    RateLimiter nameAtAddress;
    RateLimiter names;
    RateLimiter addresses;
    CredentialCache credentials;
    std::mutex knownMutex;
    std::map<std::string, KnownName> known;
};

}  // namespace ZEL::Web
