#include "core/team/presence_service.h"

namespace tavik {

PresenceService& PresenceService::shared() {
    static PresenceService service;
    return service;
}

void PresenceService::start() {}

}  // namespace tavik
