#pragma once
// The kit's pictures and fonts are compiled into tavik_ui; a static library's
// resources have to be registered explicitly before the first lookup.

namespace tavik {

void ensureDesignResources();

}  // namespace tavik
