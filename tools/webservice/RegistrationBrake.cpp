/*
 * Pairs an attempts limiter with an accounts limiter per address, and takes both through
 * RateLimiter::takeAll.
 */
#include "tools/webservice/RegistrationBrake.h"

#include <algorithm>

namespace ZEL::Web {

RegistrationBrake::RegistrationBrake(int burst, std::int64_t seconds, int perDay)
    : attempts(burst, seconds),
      accounts(perDay, std::max<std::int64_t>(1, kDaySeconds / std::max(perDay, 1)))
{
}

std::int64_t RegistrationBrake::take(const std::string& address, std::int64_t now)
{
    return RateLimiter::takeAll({{&attempts, address}, {&accounts, address}}, now);
}

void RegistrationBrake::noAccount(const std::string& address)
{
    accounts.giveBack(address);
}

}  // namespace ZEL::Web
