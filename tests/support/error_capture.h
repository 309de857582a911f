#pragma once
// The user-facing error a call throws, as plain values a test can compare.
#include "core/util/error.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik::test {

struct Failure {
    std::string domain;
    int code = 0;
    std::string message;
};

template <typename F>
Failure failureOf(F&& call) {
    try {
        call();
    } catch (const Error& e) {
        return {e.domain(), e.code(), e.message()};
    }
    ADD_FAILURE() << "the call did not fail";
    return {};
}

}  // namespace tavik::test
