#pragma once
// The errors of the sign-in security sheet. `NativeSecurityError` carries one
// sentence for the user; `SecurityCancellation` says the user (or the sheet's
// end) stopped a step, and each caller picks its own wording for that.
#include "core/util/error.h"

#include <exception>
#include <string>

namespace tavik {

class NativeSecurityError : public Error {
public:
    static constexpr const char* kDomain = "tavik.security";
    explicit NativeSecurityError(std::string message) : Error(kDomain, 1, std::move(message)) {}
};

class SecurityCancellation : public Error {
public:
    static constexpr int kCode = 2;
    SecurityCancellation() : Error(NativeSecurityError::kDomain, kCode, "Sign-in was canceled.") {}

    // A cancellation by any of the ways one reaches an operation here: this
    // error, a transport stopped under it, or an Apple sign-in that was stopped.
    static bool is(const std::exception& e);
};

}  // namespace tavik
