#include "core/messaging/thread_art.h"

namespace tavik {}  // namespace tavik
