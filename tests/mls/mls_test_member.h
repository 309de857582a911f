#pragma once

#include <string>

#include "mls/hpke.h"
#include "mls/key_package.h"

namespace tavik::mls::test {

// A device with fresh keys and a signed key package, as a peer would publish.
struct TestMember {
    std::string identity;
    Bytes signaturePrivate;
    Bytes signaturePublic;
    hpke::KeyPair encryption;
    hpke::KeyPair init;
    KeyPackage keyPackage;
};

TestMember makeMember(const std::string& identity, std::uint64_t notBefore = 1000, std::uint64_t notAfter = 2000);

}  // namespace tavik::mls::test
