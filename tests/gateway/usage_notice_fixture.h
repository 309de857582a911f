#pragma once
// The usage-limit notice the alert tests show, as the gateway would word it.
#include "core/gateway/ai_usage_notice.h"

#include <string>
#include <utility>

namespace tavik::test {

inline AIUsageNotice limitNotice(std::string id = "workspace|exhausted|true|0.0") {
    AIUsageNotice n;
    n.id = std::move(id);
    n.title = "You\u2019ve reached your usage limit";
    n.message = "You can still send and receive messages.";
    return n;
}

}  // namespace tavik::test
