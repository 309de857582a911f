#include "core/gateway/gateway_limits.h"

#include "core/util/locked.h"

namespace tavik {
namespace {
Locked<GatewayLimits>& cell() {
    static Locked<GatewayLimits> limits;
    return limits;
}
}  // namespace

std::chrono::milliseconds GatewayLimits::of(GatewayWait wait) const {
    switch (wait) {
        case GatewayWait::call:
            return call;
        case GatewayWait::text:
            return text;
        case GatewayWait::watch:
            return watch;
        case GatewayWait::stream:
            return stream;
        case GatewayWait::usage:
            return usage;
        case GatewayWait::account:
            return account;
    }
    return call;
}

GatewayLimits GatewayLimits::current() { return cell().get(); }
void GatewayLimits::set(const GatewayLimits& limits) { cell().set(limits); }

}  // namespace tavik
