#include "core/gateway/gateway_limits.h"

#include "core/util/locked.h"

namespace tavik {
namespace {
Locked<GatewayLimits>& cell() {
    static Locked<GatewayLimits> limits;
    return limits;
}
}  // namespace

GatewayLimits GatewayLimits::current() { return cell().get(); }
void GatewayLimits::set(const GatewayLimits& limits) { cell().set(limits); }

}  // namespace tavik
