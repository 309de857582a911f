#pragma once
// Which conversation is in front of the user, as the shell knows it: a thread
// id, "team:" followed by a team channel id, or none. The shell installs the
// provider once while it wires itself; before that, and when it answers none,
// no conversation counts as in front. Ask on the main thread.
#include <functional>
#include <optional>
#include <string>

namespace tavik {

using ActiveThreadProvider = std::function<std::optional<std::string>()>;

// The installed provider (empty until the shell installs one).
ActiveThreadProvider activeThreadProvider();
void installActiveThreadProvider(ActiveThreadProvider provider);

}  // namespace tavik
