#pragma once

#include "mls/mls_engine.h"

namespace tavik::mls {

// The fixed reply {"ok":false,"error":"encoding_failed"} (38 bytes), for a
// call whose reply text cannot be written. Never fails; release it with
// mls_engine_free like any reply.
MlsEngineReply engineFallbackReply() noexcept;

}  // namespace tavik::mls
