#pragma once
// What the gateway tests share beyond the signed-in machine of
// support/test_gateway_fixture.h: counters of their own, and their movements.
#include "core/store/usage_counters.h"
#include "support/test_gateway_fixture.h"

#include <cstdint>
#include <map>
#include <string>

namespace tavik::test {

// Counter movements during one test.
class CounterDelta {
public:
    explicit CounterDelta(const UsageCounters& counters) : counters_(counters), before_(counters.counts()) {}
    std::int64_t operator[](const std::string& name) const {
        auto it = before_.find(name);
        return counters_.count(name) - (it == before_.end() ? 0 : it->second);
    }
    bool none() const { return counters_.counts() == before_; }

private:
    const UsageCounters& counters_;
    std::map<std::string, std::int64_t> before_;
};

}  // namespace tavik::test
