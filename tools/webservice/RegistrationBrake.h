#pragma once

#include "tools/webservice/RateLimiter.h"

#include <cstdint>
#include <string>

namespace ZEL::Web {

// Bounds the registrations of one client address at once and over the day:
//  - attempts: `burst` at once, then one more every `seconds`. Every attempt
//    counts, a refused one too (most cost a slow password hash).
//  - accounts made: `perDay` at once, then one more every day / perDay. An
//    attempt that made no account gives its turn back, so typing errors do
//    not use up the day.
// So a class behind one address can register together, while one address
// makes no more than perDay accounts a day once its first ones are made.
// Times are seconds given by the caller. Safe to share between threads.
class RegistrationBrake {
public:
    static constexpr std::int64_t kDaySeconds = 24 * 3600;

    RegistrationBrake(int burst, std::int64_t seconds, int perDay);

    // Takes a turn of both bounds for address at now: 0 when both allow it;
    // otherwise nothing is taken and the answer is the seconds to wait
    // until both do.
    std::int64_t take(const std::string& address, std::int64_t now);
    // The attempt address was allowed last made no account.
    void noAccount(const std::string& address);

private:
    RateLimiter attempts;
    RateLimiter accounts;
};

}  // namespace ZEL::Web
