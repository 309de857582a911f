#pragma once
// The fault an MLS call is refused with, as a value a test can compare.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mls/mls_error.h"

namespace tavik::mls::test {

inline MlsFault faultOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const MlsError& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
        return e.fault();
    }
    ADD_FAILURE() << "no error";
    return MlsFault::Invalid;
}

}  // namespace tavik::mls::test
