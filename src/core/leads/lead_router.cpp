#include "core/leads/lead_router.h"

namespace tavik {

void LeadRouter::fromServer(const std::string&, const std::string&, Env) {}

void LeadRouter::apply(const std::string&, const std::optional<nlohmann::json>&, const Env&) {}

void LeadRouter::wire() {}

}  // namespace tavik
