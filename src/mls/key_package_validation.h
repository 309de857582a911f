#pragma once

#include "mls/key_package.h"
#include "mls/time_source.h"

namespace tavik::mls {

// RFC 9420 section 10.1: version mls10, our cipher suite, a valid leaf of
// source key_package (lifetime against `now` when given), a valid package
// signature, and an init key distinct from the leaf's encryption key.
// Throws MlsError (Authentication for signatures, Invalid otherwise).
void validateKeyPackage(const KeyPackage& keyPackage, const TimeSource& now, std::uint64_t maxLifetimeSeconds = 0);

}  // namespace tavik::mls
