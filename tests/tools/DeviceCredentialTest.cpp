/*
 * Checks that a credential handed out for an account at a given time passes isValid only for that
 * account, within its lifetime, in its exact text and under the key that made it. A table of
 * altered credentials, accounts and times must all be refused. The test also checks that repeated
 * hand-outs differ and that a key one byte short is refused when the object is built.
 */
#include "tools/webservice/DeviceCredential.h"
#include "tools/webservice/PasswordHash.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <stdexcept>
#include <string>

using ZEL::Web::DeviceCredential;

namespace {

constexpr std::int64_t kLifetime = 1000;

std::string keyOf(char fill)
{
    // Different fill characters ('k', 'x') give two different keys of the required length.
    return std::string(DeviceCredential::kKeyBytes, fill);
}

// credential with the hex digit at `at` changed.
std::string changed(std::string credential, std::size_t at)
{
    // A '0' becomes '1' and anything else becomes '0', so the digit always differs from before.
    credential[at] = credential[at] == '0' ? '1' : '0';
    return credential;
}

}  // namespace

// A credential is good for its own account within its lifetime, under the
// key that made it, as it was handed out; nothing else is.
TEST(DeviceCredential, GoodForItsAccountWithinItsLifetimeOnly)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    const DeviceCredential credentials(keyOf('k'), kLifetime);
    const std::string handedOut = credentials.handOut(7, 5000);
    ASSERT_EQ(handedOut.size(), 128u);
    std::string upper = handedOut;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Upper-casing changed something, so the credential has hex letters and the upper-case case
    // below really differs.
    ASSERT_NE(upper, handedOut);

    const struct {
        const char* what;
        std::string credential;
        std::int64_t account;
        std::int64_t now;
        bool valid;
    } cases[] = {
        {"as made", handedOut, 7, 5000, true},
        {"to its last second", handedOut, 7, 5000 + kLifetime - 1, true},
        {"run out", handedOut, 7, 5000 + kLifetime, false},
        {"before it was made", handedOut, 7, 4999, false},
        {"another account's", handedOut, 8, 5000, false},
        {"the account changed", changed(handedOut, 15), 6, 5000, false},
        {"the time changed", changed(handedOut, 31), 7, 5000, false},
        {"the random part changed", changed(handedOut, 40), 7, 5000, false},
        {"the MAC changed", changed(handedOut, 127), 7, 5000, false},
        {"upper case", upper, 7, 5000, false},
        {"cut short", handedOut.substr(0, 126), 7, 5000, false},
        {"one digit more", handedOut + "0", 7, 5000, false},
        {"blanks around it", " " + handedOut.substr(1), 7, 5000, false},
        {"not hex", std::string(128, 'g'), 7, 5000, false},
        {"empty", "", 7, 5000, false},
        {"another key's", DeviceCredential(keyOf('x'), kLifetime).handOut(7, 5000), 7, 5000, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(credentials.isValid(c.credential, c.account, c.now), c.valid) << c.what;

    std::set<std::string> made;
    for (int i = 0; i < 100; ++i)
        made.insert(credentials.handOut(7, 5000));
    // All 100 are distinct although the account and time are the same each time.
    EXPECT_EQ(made.size(), 100u) << "each one is new";

    EXPECT_THROW(DeviceCredential(std::string(DeviceCredential::kKeyBytes - 1, 'k'), kLifetime),
                 std::invalid_argument);
}
