// The login brake driven by a clock of its own: guessers at the owner's
// address, at the owner's name from elsewhere and from many addresses, and
// the owner's right password through all of it.

#include "tools/webservice/LoginBrake.h"
#include "tools/webservice/PasswordHash.h"

#include <gtest/gtest.h>

#include <string>

using ZEL::Web::LoginBrake;

namespace {

const char kOwner[] = "demo";
const char kPassword[] = "demo-pass";
const char kHome[] = "127.0.0.1";  // every local program shares it
constexpr int kBurst = 10;
constexpr std::int64_t kSeconds = 6;
constexpr std::int64_t kCacheSeconds = 600;

// The brake as the service uses it, with one account (the owner's) and a
// password check that counts how often it runs.
struct Service {
    LoginBrake brake{kBurst, kSeconds, kCacheSeconds};
    LoginBrake::Account owner{1, "stored-hash-of-demo"};
    int slowChecks = 0;

    Service() { EXPECT_TRUE(ZEL::Web::PasswordHash::initialise()); }

    LoginBrake::Verdict signIn(const std::string& name, const std::string& address,
                               const std::string& password, std::int64_t now)
    {
        const LoginBrake::Account* account = name == kOwner ? &owner : nullptr;
        return brake.check(name, address, account, password, now, [&] {
            ++slowChecks;
            return account && password == kPassword;
        });
    }
    // The owner's right password; true when accepted.
    bool ownerSignsIn(const std::string& address, std::int64_t now)
    {
        return signIn(kOwner, address, kPassword, now).accepted;
    }
};

// How the owner's password came to be known before the guessing starts.
enum class Start { SignedIn, AccountMade };

void begin(Service& s, Start start)
{
    if (start == Start::SignedIn)
        ASSERT_TRUE(s.ownerSignsIn(kHome, 0));
    else
        s.brake.remember(s.owner, kPassword, 0);
}

}  // namespace

// Sixteen clients on the owner's own address guess a new name each every
// second for half an hour (the password cache runs out three times on the
// way): the owner's right password goes through every time, while the
// guesses are checked at most as often as the address brake allows.
TEST(LoginBrake, GuessingManyNamesFromTheOwnersAddressNeverRefusesTheOwner)
{
    for (const Start start : {Start::SignedIn, Start::AccountMade}) {
        Service s;
        begin(s, start);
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
                EXPECT_TRUE(s.ownerSignsIn(kHome, t)) << "at " << t;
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
// through at home, and within the cache time from anywhere; the name's
// guesses are checked at most as often as the name brake allows.
TEST(LoginBrake, GuessingTheOwnersNameFromElsewhereNeverRefusesTheOwner)
{
    for (const Start start : {Start::SignedIn, Start::AccountMade}) {
        Service s;
        begin(s, start);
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
                EXPECT_TRUE(s.ownerSignsIn(kHome, t)) << "at " << t;
            }
        }
        EXPECT_LE(guessesChecked, kBurst + kEnd / kSeconds);
        // The owner on another machine: the cached password is taken there
        // too, whatever the name brake holds.
        EXPECT_TRUE(s.ownerSignsIn("127.0.0.3", kEnd));
    }
}

// What each brake allows a guesser, and the wait it names. The owner's
// right password, cached or not, is never held by them at home; from the
// guesser's own place an uncached right password waits like a guess.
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
            // The guesser's own place: the right password, no longer cached,
            // is not checked while its name's failures there wait.
            const std::int64_t uncached = 100 + 2 * kCacheSeconds;
            for (int i = 0; i < kBurst; ++i)
                s.signIn(kOwner, "127.0.0.9", "wrong", uncached);
            EXPECT_GT(s.signIn(kOwner, "127.0.0.9", kPassword, uncached).wait, 0);
        }
    }
}

// A client sharing the owner's address and guessing exactly the owner's
// name fills the one brake the owner meets there: a cached password still
// goes through at once, an uncached one waits for that brake only.
TEST(LoginBrake, GuessingTheOwnersNameAtTheOwnersAddress)
{
    Service s;
    ASSERT_TRUE(s.ownerSignsIn(kHome, 0));
    for (int i = 0; i < kBurst; ++i)
        EXPECT_FALSE(s.signIn(kOwner, kHome, "wrong" + std::to_string(i), 10).accepted);
    EXPECT_GT(s.signIn(kOwner, kHome, "wrong", 10).wait, 0);
    EXPECT_TRUE(s.ownerSignsIn(kHome, 10));

    const std::int64_t later = kCacheSeconds + 1;  // the cache ran out (and the brake refilled)
    for (int i = 0; i < kBurst; ++i)
        s.signIn(kOwner, kHome, "wrong", later);
    const auto held = s.signIn(kOwner, kHome, kPassword, later);
    EXPECT_FALSE(held.accepted);
    EXPECT_EQ(held.wait, kSeconds);
    EXPECT_TRUE(s.ownerSignsIn(kHome, later + held.wait));
}

// A name is taken as its owner's at its latest few addresses only: the
// oldest one goes back under the name brake once more are known.
TEST(LoginBrake, KnownAddressesOfANameAreItsLatest)
{
    Service s;
    const std::size_t count = LoginBrake::kKnownAddressesPerName + 1;
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_TRUE(s.ownerSignsIn("127.0.3." + std::to_string(i), std::int64_t(i)));
    // Once the cache ran out, guesses from elsewhere fill the name brake.
    const std::int64_t uncached = 100 + kCacheSeconds;
    for (int i = 0; i < kBurst + 1; ++i)
        s.signIn(kOwner, "127.0.4." + std::to_string(i), "wrong", uncached);
    EXPECT_GT(s.signIn(kOwner, "127.0.3.0", kPassword, uncached).wait, 0)
        << "the oldest is forgotten";
    EXPECT_TRUE(s.ownerSignsIn("127.0.3.1", uncached)) << "the next is kept";
}

// Right passwords count against no brake: with no cache at all, many at
// once, at home and from new addresses, all go through.
TEST(LoginBrake, RightPasswordsUseUpNothing)
{
    LoginBrake brake(kBurst, kSeconds, 0);
    const LoginBrake::Account owner{1, "stored-hash-of-demo"};
    int checks = 0;
    for (int i = 0; i < 6 * kBurst; ++i) {
        for (const std::string address : {std::string(kHome), "127.0.5." + std::to_string(i)}) {
            const auto v = brake.check(kOwner, address, &owner, kPassword, 100, [&] {
                ++checks;
                return true;
            });
            EXPECT_TRUE(v.accepted) << address;
        }
    }
    EXPECT_EQ(checks, 12 * kBurst);
}

// Which sign-ins are worth keeping beyond the process, and a brake of a
// later run that is handed them back: the address counts as the owner's
// there at once.
TEST(LoginBrake, KeptSignInsCarryOverToTheNextRun)
{
    Service s;
    const std::int64_t day = LoginBrake::kKeepSeconds;
    const auto keep = [&](const std::string& address, std::int64_t now) {
        const auto v = s.signIn(kOwner, address, kPassword, now);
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
    EXPECT_GT(next.signIn(kOwner, "127.0.0.3", kPassword, 50).wait, 0);  // not kept
    EXPECT_TRUE(next.ownerSignsIn(kHome, 50));
}
