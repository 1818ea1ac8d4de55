// The platform's identity directory as records see it: the identity key that
// the platform publishes for a writer's name, remembered for 30 minutes.
#pragma once

#include <chrono>
#include <string>

namespace relay {

inline constexpr std::chrono::seconds kIdentityKeyLifetime{1800};

// The published key of `actor` (lower-case hex), or empty text when the name
// is empty, `paymail` names this actor on another domain, or the directory
// gives no usable key. A key younger than kIdentityKeyLifetime (monotonic
// clock) is answered without a request; failures are never remembered.
std::string LookupIdentityKey(const std::string& actor, const std::string& paymail);

// Forgets every remembered key (tests; a new network profile).
void ClearIdentityKeyCache();
// Makes every remembered key older by `by`, as if that time had passed (tests).
void AgeIdentityKeyCache(std::chrono::seconds by);

}  // namespace relay
