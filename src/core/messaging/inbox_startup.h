#pragma once
// What the program's start-up installs for the inbox: every "reload the
// inbox" request of the layers below (the mirror after an access change or a
// restore, the Instagram readers, outbound send states, flag writes,
// excluded accounts) reaches the live inbox model on the main thread, and
// the team mention watch hears every batch of store changes once.
#include "core/util/subscription.h"

namespace tavik {

class TavikDB;

class InboxStartup {
public:
    InboxStartup() = delete;
    static void wire();
    // Held for the program's life; one per process.
    [[nodiscard]] static Subscription feedMentions(TavikDB& db);
};

}  // namespace tavik
