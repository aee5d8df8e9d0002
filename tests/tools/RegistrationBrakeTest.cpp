// The registrations of one address at once and over the day, with a clock
// of the test's own.

#include "tools/webservice/RegistrationBrake.h"

#include <gtest/gtest.h>

#include <string>

using ZEL::Web::RegistrationBrake;

namespace {

constexpr int kSignUpBurst = 60;
constexpr std::int64_t kSignUpSeconds = 10;
constexpr int kPerDay = 60;
constexpr std::int64_t kDay = RegistrationBrake::kDaySeconds;
constexpr std::int64_t kAccountSeconds = kDay / kPerDay;  // one more account
const char kSchool[] = "10.0.0.1";

}  // namespace

// A class of 60 behind one address registers at once. Past that the address
// is told to wait until both bounds have a turn again; other addresses are
// not held.
TEST(RegistrationBrake, AClassRegistersAtOnce)
{
    RegistrationBrake brake(kSignUpBurst, kSignUpSeconds, kPerDay);
    for (int i = 0; i < kSignUpBurst; ++i)
        ASSERT_EQ(brake.take(kSchool, 100), 0) << i;
    EXPECT_EQ(brake.take(kSchool, 100), kAccountSeconds);
    EXPECT_EQ(brake.take(kSchool, 100 + kSignUpSeconds), kAccountSeconds - kSignUpSeconds);
    EXPECT_EQ(brake.take("10.0.0.2", 100), 0);
    EXPECT_EQ(brake.take(kSchool, 100 + kAccountSeconds), 0);
    EXPECT_EQ(brake.take(kSchool, 100 + kAccountSeconds), kAccountSeconds);
}

// An address that registers as fast as it is let, every second for a day:
// within an hour and within the day it makes only the day's allowance and
// what that earns back in the time.
TEST(RegistrationBrake, OneAddressMakesFewAccountsAnHourOrADay)
{
    RegistrationBrake brake(kSignUpBurst, kSignUpSeconds, kPerDay);
    int made = 0;
    int inTheFirstHour = 0;
    for (std::int64_t t = 0; t < kDay; ++t) {
        if (brake.take(kSchool, t) == 0)
            ++made;
        if (t == 3600 - 1)
            inTheFirstHour = made;
    }
    EXPECT_EQ(inTheFirstHour, kPerDay + int(3599 / kAccountSeconds));
    EXPECT_EQ(made, kPerDay + int((kDay - 1) / kAccountSeconds));
}

// An attempt that made no account (a typing error, a name taken) gives back
// its turn of the day's accounts, not its attempt; a held attempt takes
// neither.
TEST(RegistrationBrake, OnlyAccountsMadeCountForTheDay)
{
    RegistrationBrake brake(kSignUpBurst, kSignUpSeconds, kPerDay);
    for (int i = 0; i < kSignUpBurst; ++i) {
        ASSERT_EQ(brake.take(kSchool, 0), 0) << i;
        if (i % 12 == 0)
            brake.noAccount(kSchool);  // five of them
    }
    EXPECT_EQ(brake.take(kSchool, 0), kSignUpSeconds) << "attempts count";
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(brake.take(kSchool, 5 * kSignUpSeconds), 0) << i;
    EXPECT_EQ(brake.take(kSchool, 5 * kSignUpSeconds), kAccountSeconds - 5 * kSignUpSeconds);

    RegistrationBrake strict(2, kSignUpSeconds, 1);
    EXPECT_EQ(strict.take(kSchool, 0), 0);
    EXPECT_EQ(strict.take(kSchool, 0), kDay);  // held by the day: its attempt is back
    strict.noAccount(kSchool);
    EXPECT_EQ(strict.take(kSchool, 0), 0);
    EXPECT_EQ(strict.take(kSchool, 0), kDay);
}
