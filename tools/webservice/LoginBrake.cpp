/*
 * Decides sign-in attempts by taking turns from rate limiters chosen for each attempt, and
 * compares the password only when none of them holds. It also records which addresses each name
 * signed in from. check reads that record through isKnown to choose the brakes and updates it
 * through noteSignIn on success. know replays sign-ins kept from an earlier run into the same
 * record.
 */
#include "tools/webservice/LoginBrake.h"

#include <algorithm>

namespace ZEL::Web {

// The address brake gets five times the burst and a sixth of the interval, at least one second:
// burst 5 and 60 seconds give 25 and 10.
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
    // An address never has a blank, so the pair's key is unambiguous.
    const std::string nameHere = attempt.address + " " + attempt.name;
    // A device string without an account falls back to the name and address brakes.
    const bool withDevice = account && !attempt.device.empty();
    std::vector<RateLimiter::Turn> brakes;
    if (withDevice) {
        brakes.push_back({&devices, std::to_string(account->id)});
    } else {
        brakes.push_back({&nameAtAddress, nameHere});
        if (!isKnown(attempt.name, attempt.address, now)) {
            brakes.push_back({&names, attempt.name});
            brakes.push_back({&addresses, attempt.address});
        }
    }
    // Every brake is taken before any comparison, so a held request costs no hash.
    const std::int64_t wait = RateLimiter::takeAll(brakes, now);
    if (wait > 0)
        return {false, wait};

    const bool cached =
        account && credentials.matches(account->id, account->passwordHash, attempt.password, now);
    // A cache hit skips slowCheck. With no account, slowCheck still runs but its answer is
    // dropped.
    const bool right = cached || (slowCheck() && account != nullptr);
    if (!right) {
        // A failure with a credential is also one of the name at this
        // address, so that a client gains no checks by carrying one on
        // some of its tries and none on others.
        if (withDevice)
            nameAtAddress.charge(nameHere, now);
        return {false, 0};
    }
    // Only success gives the turns back, so only failures stay counted.
    RateLimiter::giveBackAll(brakes);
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
        // The now >= p.last test keeps a sign-in dated after now from counting: a last of 1000 at
        // a now of 999 is not known.
        return p.address == address && now >= p.last && now - p.last < kKnownSeconds;
    });
}

bool LoginBrake::noteSignIn(const std::string& name, const std::string& address,
                            std::int64_t now)
{
    std::lock_guard<std::mutex> lock(knownMutex);
    auto it = known.find(name);
    if (it == known.end()) {
        // A new name in a full record first evicts the names with no sign-in within kKnownSeconds.
        // If the record is still full, it evicts the name that signed in longest ago.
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
    // Taking the max keeps an older sign-in replayed through know from moving the time back.
    entry.last = std::max(entry.last, now);
    auto& places = entry.places;
    const auto same = std::find_if(places.begin(), places.end(),
                                   [&](const Place& p) { return p.address == address; });
    if (same != places.end()) {
        same->last = std::max(same->last, now);
        // A repeat within kKeepSeconds of the last kept sign-in is not worth keeping: with kept at
        // 0, a sign-in at 3600 returns false.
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
