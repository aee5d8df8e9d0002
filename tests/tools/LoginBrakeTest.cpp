// The login brake driven by a clock of its own: guessers at the owner's
// address, at the owner's name from elsewhere and from many addresses, and
// the owner's right password through all of it.

#include "tools/webservice/LoginBrake.h"
#include "tools/webservice/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZEL::Web::LoginBrake;

namespace {

const char kOwner[] = "demo";
const char kOwnersPassword[] = "demo-pass";
const char kHome[] = "127.0.0.1";  // every local program shares it
// What a valid device credential of the owner's comes to the brake as (the
// caller checks it).
const char kOwnersDevice[] = "device-of-the-owner";
// A second user, with an account of its own.
const char kOther[] = "mallory";
const char kOthersPassword[] = "mallory-pass";
constexpr int kBurst = 10;
constexpr std::int64_t kSeconds = 6;
constexpr std::int64_t kCacheSeconds = 600;

// The brake as the service uses it, with two accounts (the owner's and a
// second user's) and a password check that counts how often it runs.
struct Service {
    LoginBrake brake{kBurst, kSeconds, kCacheSeconds};
    LoginBrake::Account owner{1, "stored-hash-of-demo"};
    LoginBrake::Account other{2, "stored-hash-of-mallory"};
    int slowChecks = 0;

    Service() { EXPECT_TRUE(ZEL::Web::PasswordHash::initialise()); }

    LoginBrake::Verdict signIn(const std::string& name, const std::string& address,
                               const std::string& password, std::int64_t now,
                               const std::string& device = {})
    {
        const LoginBrake::Account* account =
            name == kOwner ? &owner : name == kOther ? &other : nullptr;
        return brake.check({name, address, device, password}, account, now, [&] {
            ++slowChecks;
            return account && password == (account == &owner ? kOwnersPassword : kOthersPassword);
        });
    }
    // The owner's right password; true when accepted.
    bool ownerSignsIn(const std::string& address, std::int64_t now,
                      const std::string& device = {})
    {
        return signIn(kOwner, address, kOwnersPassword, now, device).accepted;
    }
};

bool operator==(const LoginBrake::Verdict& a, const LoginBrake::Verdict& b)
{
    return a.accepted == b.accepted && a.wait == b.wait && a.keep == b.keep;
}

// How the owner shows, when guessing starts, that it signed in before: from
// the address it signs in from again, or with its device credential (from
// anywhere).
enum class Proof { SignedInThere, Credential };

// The credential the owner's requests carry.
std::string deviceOf(Proof proof)
{
    return proof == Proof::Credential ? kOwnersDevice : "";
}

const char* whatOf(Proof proof)
{
    return proof == Proof::Credential ? "with its credential" : "at its known address";
}

}  // namespace

// Sixteen clients on the owner's own address guess a new name each every
// second for half an hour (the password cache runs out three times on the
// way): the owner's right password goes through every time, while the
// guesses are checked at most as often as the address brake allows.
TEST(LoginBrake, GuessingManyNamesFromTheOwnersAddressNeverRefusesTheOwner)
{
    for (const Proof proof : {Proof::SignedInThere, Proof::Credential}) {
        SCOPED_TRACE(whatOf(proof));
        Service s;
        ASSERT_TRUE(s.ownerSignsIn(kHome, 0, deviceOf(proof)));
        constexpr std::int64_t kEnd = 1800;
        int guessesChecked = 0;
        int guessesRefused = 0;
        int ownerChecks = 0;
        for (std::int64_t t = 1; t <= kEnd; ++t) {
            for (int client = 0; client < 16; ++client) {
                const int before = s.slowChecks;
                const auto v = s.signIn("guess-" + std::to_string(t) + "-" + std::to_string(client),
                                        kHome, "123456", t);
                EXPECT_FALSE(v.accepted);
                guessesChecked += s.slowChecks - before;
                guessesRefused += v.wait > 0 ? 1 : 0;
            }
            if (t % 5 == 0) {
                const int before = s.slowChecks;
                EXPECT_TRUE(s.ownerSignsIn(kHome, t, deviceOf(proof))) << "at " << t;
                ownerChecks += s.slowChecks - before;
            }
        }
        EXPECT_LE(guessesChecked, 5 * kBurst + kEnd / std::max<std::int64_t>(1, kSeconds / 6));
        EXPECT_EQ(guessesChecked + guessesRefused, 16 * kEnd);
        // The owner went the slow way once the cache ran out, and only then.
        EXPECT_EQ(ownerChecks, 3);
    }
}

// One client guesses the owner's name every 5 s from another address, and a
// crowd of addresses guesses it once each: the owner's right password goes
// through at home, and with its credential from anywhere; without one, a
// new place waits for the name brake. The name's guesses are checked at
// most as often as the name brake allows.
TEST(LoginBrake, GuessingTheOwnersNameFromElsewhereNeverRefusesTheOwner)
{
    for (const Proof proof : {Proof::SignedInThere, Proof::Credential}) {
        SCOPED_TRACE(whatOf(proof));
        Service s;
        ASSERT_TRUE(s.ownerSignsIn(kHome, 0, deviceOf(proof)));
        constexpr std::int64_t kEnd = 1800;
        int guessesChecked = 0;
        for (std::int64_t t = 1; t <= kEnd; ++t) {
            const int before = s.slowChecks;
            if (t % 5 == 0) {
                const std::string guess = "guess" + std::to_string(t);
                EXPECT_FALSE(s.signIn(kOwner, "127.0.0.2", guess, t).accepted);
            }
            if (t % 3 == 0) {
                const std::string crowd =
                    "127.1." + std::to_string(t / 256) + "." + std::to_string(t % 256);
                EXPECT_FALSE(s.signIn(kOwner, crowd, "guess", t).accepted);
            }
            guessesChecked += s.slowChecks - before;
            if (t % 7 == 0) {
                EXPECT_TRUE(s.ownerSignsIn(kHome, t, deviceOf(proof))) << "at " << t;
            }
        }
        EXPECT_LE(guessesChecked, kBurst + kEnd / kSeconds);
        // The owner on another machine: its credential goes through there,
        // whatever the name brake holds; without one it waits.
        EXPECT_EQ(s.ownerSignsIn("127.0.0.3", kEnd, deviceOf(proof)), proof == Proof::Credential);
    }
}

// What each brake allows a guesser, and the wait it names. The owner's
// right password is never held by them at home; from the guesser's own
// place a right password without a credential waits like a guess.
TEST(LoginBrake, EachBrakeHoldsItsGuesserOnly)
{
    struct Case {
        const char* what;
        bool manyNames;      // a new name for every guess, or the owner's
        bool manyAddresses;  // a new address for every guess, or one
        int allowed;         // guesses checked before the brake holds
        std::int64_t wait;   // what the first held guess is told
    };
    const Case cases[] = {
        {"one name from one address", false, false, kBurst, kSeconds},
        {"one name from many addresses", false, true, kBurst, kSeconds},
        {"many names from one address", true, false, 5 * kBurst, kSeconds / 6},
    };
    for (const Case& c : cases) {
        Service s;
        ASSERT_TRUE(s.ownerSignsIn(kHome, 0));
        const auto guess = [&](int i, std::int64_t now) {
            const std::string name = c.manyNames ? "name" + std::to_string(i) : kOwner;
            const std::string address =
                c.manyAddresses ? "127.0.2." + std::to_string(i) : "127.0.0.9";
            return s.signIn(name, address, "wrong", now);
        };
        for (int i = 0; i < c.allowed; ++i)
            EXPECT_EQ(guess(i, 100).wait, 0) << c.what << " " << i;
        const int checks = s.slowChecks;
        const auto held = guess(c.allowed, 100);
        EXPECT_EQ(held.wait, c.wait) << c.what;
        EXPECT_EQ(s.slowChecks, checks) << c.what << ": a held guess is not checked";
        EXPECT_EQ(guess(c.allowed + 1, 100 + c.wait).wait, 0)
            << c.what << ": a turn again after the wait";

        EXPECT_TRUE(s.ownerSignsIn(kHome, 100)) << c.what;              // cached
        EXPECT_TRUE(s.ownerSignsIn(kHome, 100 + kCacheSeconds)) << c.what;  // not cached
        if (!c.manyNames && !c.manyAddresses) {
            // The guesser's own place: the right password is not checked
            // while its name's failures there wait.
            const std::int64_t later = 100 + 2 * kCacheSeconds;
            for (int i = 0; i < kBurst; ++i)
                s.signIn(kOwner, "127.0.0.9", "wrong", later);
            EXPECT_GT(s.signIn(kOwner, "127.0.0.9", kOwnersPassword, later).wait, 0);
        }
    }
}

// While a brake holds, no password is compared: the right one, cached or
// not, gets exactly the answer a wrong one gets, and no check runs. Once the
// brake has a turn again, the right password goes through and gives it back.
TEST(LoginBrake, AHeldRightPasswordIsToldToWaitLikeAWrongOne)
{
    struct Case {
        const char* what;
        bool cached;        // the owner's password was accepted lately
        const char* place;  // where the guesses and the owner's tries come from
    };
    const Case cases[] = {
        {"cached, the name at the owner's address", true, kHome},
        {"not cached, the name at the owner's address", false, kHome},
        {"cached, a new place", true, "127.0.0.7"},
        {"not cached, a new place", false, "127.0.0.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Service s;
        ASSERT_TRUE(s.ownerSignsIn(kHome, 0));
        const std::int64_t now = c.cached ? 10 : kCacheSeconds + 10;
        for (int i = 0; i < kBurst; ++i)
            EXPECT_FALSE(s.signIn(kOwner, c.place, "wrong" + std::to_string(i), now).accepted);
        const int checks = s.slowChecks;
        const auto wrong = s.signIn(kOwner, c.place, "wrong", now);
        const auto right = s.signIn(kOwner, c.place, kOwnersPassword, now);
        EXPECT_GT(wrong.wait, 0);
        EXPECT_FALSE(right.accepted);
        EXPECT_TRUE(right == wrong) << right.wait << " against " << wrong.wait;
        EXPECT_EQ(s.slowChecks, checks);
        // A thousand more, the right one among them, change nothing.
        for (int i = 0; i < 1000; ++i) {
            const auto v = s.signIn(kOwner, c.place, i == 750 ? kOwnersPassword : "guess", now);
            EXPECT_TRUE(v == wrong) << i;
        }
        EXPECT_EQ(s.slowChecks, checks);
        EXPECT_TRUE(s.ownerSignsIn(c.place, now + wrong.wait));
        EXPECT_TRUE(s.ownerSignsIn(c.place, now + wrong.wait)) << "its turn came back";
    }
}

// A client sharing the owner's address guesses exactly the owner's name and
// fills the one brake a known address meets: the owner's program, which
// carries its credential, goes through all along, cached or not; a right
// password without it waits like the guesses. Failures made with a
// credential hold every credential of the account alike, and the name at
// that address too.
TEST(LoginBrake, AClientWithItsCredentialPassesWhileAnotherOnItsAddressGuessesItsName)
{
    Service s;
    ASSERT_TRUE(s.ownerSignsIn(kHome, 0, kOwnersDevice));
    for (std::int64_t t = 1; t <= 2 * kCacheSeconds; ++t) {
        EXPECT_FALSE(s.signIn(kOwner, kHome, "guess" + std::to_string(t), t).accepted);
        if (t % 10 == 0)
            EXPECT_TRUE(s.ownerSignsIn(kHome, t, kOwnersDevice)) << "at " << t;
    }
    const std::int64_t now = 2 * kCacheSeconds;
    EXPECT_GT(s.signIn(kOwner, kHome, kOwnersPassword, now).wait, 0) << "no credential";

    for (int i = 0; i < kBurst; ++i)
        EXPECT_FALSE(s.signIn(kOwner, kHome, "typo", now, kOwnersDevice).accepted);
    const auto held = s.signIn(kOwner, kHome, kOwnersPassword, now, kOwnersDevice);
    EXPECT_FALSE(held.accepted);
    EXPECT_EQ(held.wait, kSeconds);
    EXPECT_TRUE(s.signIn(kOwner, kHome, kOwnersPassword, now, "another-device-of-the-owner") == held);
    EXPECT_TRUE(s.ownerSignsIn(kHome, now + held.wait, "another-device-of-the-owner"));
    EXPECT_TRUE(s.ownerSignsIn(kHome, now + held.wait, kOwnersDevice)) << "its turn came back";
    // Elsewhere, without a credential, the name is not held by them.
    EXPECT_TRUE(s.ownerSignsIn("127.0.0.4", now + held.wait));
}

// A second user attacks with its own account, from one address or from
// four (the owner's among them): it signs in again and again to collect 300
// credentials, then for two minutes, every second, from every address and
// with each credential it carries, sends wrong passwords until held. Its
// slow checks are what it gets with no credential at all, the name-at-address
// brakes of its addresses: collecting credentials adds none, however many,
// and mixing tries with and without them at most one burst. The owner signs
// in at home all along, with its credential and without.
TEST(LoginBrake, CollectingCredentialsGainsNoChecks)
{
    constexpr int kCollected = 300;
    constexpr std::int64_t kEnd = 120;
    enum class Carry { None, One, All, NoneThenAll, AllThenNone };
    const struct {
        const char* what;
        Carry carry;
    } carries[] = {
        {"none", Carry::None},
        {"one", Carry::One},
        {"all", Carry::All},
        {"none, then all", Carry::NoneThenAll},
        {"all, then none", Carry::AllThenNone},
    };
    for (const int addressCount : {1, 4}) {
        // The owner's first sign-in, the attacker's first; the rest are
        // cached. Then each address's name-at-address brake.
        const int withoutCredentials = 2 + addressCount * int(kBurst + kEnd / kSeconds);
        int withOne = 0;
        for (const auto& c : carries) {
            SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(addressCount));
            Service s;
            ASSERT_TRUE(s.ownerSignsIn(kHome, 0, kOwnersDevice));
            std::vector<std::string> addresses;
            for (int a = 1; a <= addressCount; ++a)
                addresses.push_back("127.0.0." + std::to_string(a));
            // Each right sign-in gets a new credential (the service checks
            // them; here any text stands for a valid one of the account).
            std::vector<std::string> collected;
            for (int i = 0; i < kCollected; ++i) {
                const std::string device = collected.empty() ? "" : collected.back();
                ASSERT_TRUE(s.signIn(kOther, addresses[i % addressCount], kOthersPassword, 0,
                                     device)
                                .accepted);
                collected.push_back("device-" + std::to_string(i));
            }
            std::vector<std::string> carried;
            if (c.carry == Carry::None || c.carry == Carry::NoneThenAll)
                carried.push_back("");
            if (c.carry == Carry::One)
                carried.push_back(collected.front());
            if (c.carry == Carry::All || c.carry == Carry::NoneThenAll
                || c.carry == Carry::AllThenNone)
                carried.insert(carried.end(), collected.begin(), collected.end());
            if (c.carry == Carry::AllThenNone)
                carried.push_back("");
            for (std::int64_t t = 0; t <= kEnd; ++t) {
                for (const std::string& address : addresses) {
                    for (const std::string& device : carried) {
                        for (int i = 0; i < 5 * kBurst; ++i) {
                            if (s.signIn(kOther, address, "wrong", t, device).wait > 0)
                                break;
                        }
                    }
                }
                if (t % 10 == 0) {
                    EXPECT_TRUE(s.ownerSignsIn(kHome, t, kOwnersDevice)) << "at " << t;
                    EXPECT_TRUE(s.ownerSignsIn(kHome, t)) << "at " << t;
                }
            }
            if (c.carry == Carry::None)
                EXPECT_EQ(s.slowChecks, withoutCredentials);
            else
                EXPECT_LE(s.slowChecks, withoutCredentials + kBurst);
            if (c.carry == Carry::One)
                withOne = s.slowChecks;
            if (c.carry == Carry::All)
                EXPECT_EQ(s.slowChecks, withOne) << "as many as with one";
        }
    }
}

// A name is taken as its owner's at its latest few addresses only: the
// oldest one goes back under the name brake once more are known.
TEST(LoginBrake, KnownAddressesOfANameAreItsLatest)
{
    Service s;
    const std::size_t count = LoginBrake::kKnownAddressesPerName + 1;
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(s.ownerSignsIn("127.0.3." + std::to_string(i), std::int64_t(i)));
    // Guesses from elsewhere fill the name brake.
    const std::int64_t later = 100;
    for (int i = 0; i < kBurst + 1; ++i)
        s.signIn(kOwner, "127.0.4." + std::to_string(i), "wrong", later);
    EXPECT_GT(s.signIn(kOwner, "127.0.3.0", kOwnersPassword, later).wait, 0) << "the oldest is forgotten";
    EXPECT_TRUE(s.ownerSignsIn("127.0.3.1", later)) << "the next is kept";
}

// Right passwords count against no brake: with no cache at all, many at
// once, at home, from new addresses and with a credential, all go through.
TEST(LoginBrake, RightPasswordsUseUpNothing)
{
    LoginBrake brake(kBurst, kSeconds, 0);
    const LoginBrake::Account owner{1, "stored-hash-of-demo"};
    int checks = 0;
    for (int i = 0; i < 6 * kBurst; ++i) {
        const LoginBrake::Attempt attempts[] = {
            {kOwner, kHome, "", kOwnersPassword},
            {kOwner, "127.0.5." + std::to_string(i), "", kOwnersPassword},
            {kOwner, "127.0.6." + std::to_string(i), kOwnersDevice, kOwnersPassword},
        };
        for (const LoginBrake::Attempt& attempt : attempts) {
            const auto v = brake.check(attempt, &owner, 100, [&] {
                ++checks;
                return true;
            });
            EXPECT_TRUE(v.accepted) << attempt.address;
        }
    }
    EXPECT_EQ(checks, 18 * kBurst);
}

// Which sign-ins are worth keeping beyond the process, and a brake of a
// later run that is handed them back: the address counts as the owner's
// there at once.
TEST(LoginBrake, KeptSignInsCarryOverToTheNextRun)
{
    Service s;
    const std::int64_t day = LoginBrake::kKeepSeconds;
    const auto keep = [&](const std::string& address, std::int64_t now) {
        const auto v = s.signIn(kOwner, address, kOwnersPassword, now);
        EXPECT_TRUE(v.accepted) << address << " at " << now;
        return v.keep;
    };
    EXPECT_TRUE(keep(kHome, 0));             // the first from there
    EXPECT_FALSE(keep(kHome, 10));           // known and kept lately
    EXPECT_TRUE(keep("127.0.0.2", 20));      // another place
    EXPECT_FALSE(keep(kHome, day - 1));      // not cached, still kept lately
    EXPECT_TRUE(keep(kHome, day));           // kept a day ago
    EXPECT_FALSE(keep(kHome, day + 100));

    Service next;
    next.brake.know(kOwner, kHome, 0);
    for (int i = 0; i < kBurst + 1; ++i)
        next.signIn(kOwner, "127.0.6." + std::to_string(i), "wrong", 50);
    EXPECT_GT(next.signIn(kOwner, "127.0.0.3", kOwnersPassword, 50).wait, 0);  // not kept
    EXPECT_TRUE(next.ownerSignsIn(kHome, 50));
}
