#pragma once

#include <stdexcept>
#include <string>

namespace tavik::mls {

// What went wrong, coarsely, so a caller can map a failure to its own words
// without parsing messages.
enum class MlsFault {
    Malformed,       // bytes that do not decode as the expected structure
    Crypto,          // a primitive failed (bad key, library failure)
    Authentication,  // a signature, MAC, AEAD tag or confirmation tag did not verify
    WrongGroup,      // a message for another group
    WrongEpoch,      // a message for another epoch
    KeyUnavailable,  // a ratchet key already used, deleted or out of the window
    Invalid,         // a well-formed value that breaks a protocol rule
    Unsupported,     // a value this implementation does not handle
};

class MlsError : public std::runtime_error {
public:
    MlsError(MlsFault fault, const std::string& message) : std::runtime_error(message), fault_(fault) {}
    MlsFault fault() const noexcept { return fault_; }

private:
    MlsFault fault_;
};

}  // namespace tavik::mls
