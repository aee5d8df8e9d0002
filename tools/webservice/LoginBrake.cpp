#include "tools/webservice/LoginBrake.h"

#include <algorithm>

namespace ZEL::Web {

LoginBrake::LoginBrake(int burst, std::int64_t seconds, std::int64_t credentialSeconds)
    : devices(burst, seconds),
      nameAtAddress(burst, seconds),
      names(burst, seconds),
      addresses(burst * 5, std::max<std::int64_t>(1, seconds / 6)),
      credentials(credentialSeconds)
{
}

LoginBrake::Verdict LoginBrake::check(const Attempt& attempt, const Account* account,
                                      std::int64_t now, const std::function<bool()>& slowCheck)
{
    std::vector<std::pair<RateLimiter*, std::string>> brakes;
    if (account && !attempt.device.empty()) {
        brakes.emplace_back(&devices, attempt.device);
    } else {
        // An address never has a blank, so the pair's key is unambiguous.
        brakes.emplace_back(&nameAtAddress, attempt.address + " " + attempt.name);
        if (!isKnown(attempt.name, attempt.address, now)) {
            brakes.emplace_back(&names, attempt.name);
            brakes.emplace_back(&addresses, attempt.address);
        }
    }
    std::size_t taken = 0;
    std::int64_t wait = 0;
    for (; taken < brakes.size(); ++taken) {
        wait = brakes[taken].first->take(brakes[taken].second, now);
        if (wait > 0)
            break;
    }
    if (wait > 0) {
        for (std::size_t i = 0; i < brakes.size(); ++i) {
            if (i < taken)
                brakes[i].first->giveBack(brakes[i].second);
            else if (i > taken)
                wait = std::max(wait, brakes[i].first->wait(brakes[i].second, now));
        }
        return {false, wait};
    }

    const bool cached =
        account && credentials.matches(account->id, account->passwordHash, attempt.password, now);
    const bool right = cached || (slowCheck() && account != nullptr);
    if (!right)
        return {false, 0};
    for (const auto& brake : brakes)
        brake.first->giveBack(brake.second);
    if (!cached)
        credentials.remember(account->id, account->passwordHash, attempt.password, now);
    return {true, 0, noteSignIn(attempt.name, attempt.address, now)};
}

void LoginBrake::remember(const Account& account, const std::string& password, std::int64_t now)
{
    credentials.remember(account.id, account.passwordHash, password, now);
}

void LoginBrake::know(const std::string& name, const std::string& address, std::int64_t at)
{
    noteSignIn(name, address, at);
}

bool LoginBrake::isKnown(const std::string& name, const std::string& address, std::int64_t now)
{
    std::lock_guard<std::mutex> lock(knownMutex);
    const auto it = known.find(name);
    if (it == known.end())
        return false;
    const auto& places = it->second.places;
    return std::any_of(places.begin(), places.end(), [&](const Place& p) {
        return p.address == address && now >= p.last && now - p.last < kKnownSeconds;
    });
}

bool LoginBrake::noteSignIn(const std::string& name, const std::string& address,
                            std::int64_t now)
{
    std::lock_guard<std::mutex> lock(knownMutex);
    auto it = known.find(name);
    if (it == known.end()) {
        if (known.size() >= kKnownNames) {
            for (auto k = known.begin(); k != known.end();)
                k = now - k->second.last >= kKnownSeconds ? known.erase(k) : std::next(k);
        }
        if (known.size() >= kKnownNames) {
            known.erase(
                std::min_element(known.begin(), known.end(), [](const auto& a, const auto& b) {
                    return a.second.last < b.second.last;
                }));
        }
        it = known.emplace(name, KnownName()).first;
    }
    KnownName& entry = it->second;
    entry.last = std::max(entry.last, now);
    auto& places = entry.places;
    const auto same = std::find_if(places.begin(), places.end(),
                                   [&](const Place& p) { return p.address == address; });
    if (same != places.end()) {
        same->last = std::max(same->last, now);
        if (now - same->kept < kKeepSeconds)
            return false;
        same->kept = now;
        return true;
    }
    if (places.size() >= kKnownAddressesPerName) {
        places.erase(std::min_element(places.begin(), places.end(), [](const Place& a, const Place& b) {
            return a.last < b.last;
        }));
    }
    places.push_back({address, now, now});
    return true;
}

}  // namespace ZEL::Web
