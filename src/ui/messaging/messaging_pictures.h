#pragma once
// Connects the shared image cache to the messaging room's media: stored paths
// resolve through the workspace's media folders, a missing file is asked of
// the picture store, slots look again when fetched files land, and every file
// written here (avatar downloads, fetched pictures) drops its stale decodings
// (and, when written here first, goes to the store). Installed once at
// start-up, on the main thread.
namespace tavik {

class DelayScheduler;

class MessagingPictures {
public:
    // `mainTimers` paces the arrival signal; it must outlive the program's
    // views (`uninstall` lets go of it).
    static void install(DelayScheduler& mainTimers);
    static void uninstall();
};

}  // namespace tavik
