#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "mls/bytes.h"
#include "mls/engine_request.h"
#include "mls/engine_state.h"

namespace tavik::mls {

// One value of an operation's output. Texts are kept as bytes so that a
// decrypted plaintext's base64 form is wiped with them.
using EngineValue = std::variant<Bytes, std::uint64_t, bool, std::vector<std::string>>;
// Ordered by key bytes, the order the reply is written in.
using EngineOutput = std::map<std::string, EngineValue>;

// Runs every operation except "initialize" on a loaded state, changing it in
// place. Throws EngineFailure with the operation's error code.
EngineOutput runOperation(EngineState& state, const EngineRequest& request);

}  // namespace tavik::mls
