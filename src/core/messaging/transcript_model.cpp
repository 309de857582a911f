#include "core/messaging/transcript_model.h"

namespace tavik {}  // namespace tavik
