#include "core/messaging/transcript_query.h"

namespace tavik {}  // namespace tavik
