#pragma once
// Connects the lead layer to the layers below that asked for it: stage
// moves, the tag catalogue and privacy behind the inbox's lead services,
// forgetting behind the archive, the Instagram readers' spam move and
// archive, and the owner's reconcile pass behind the assistant-sync tick.
namespace tavik {

struct LeadsStartup {
    // Once, right after the store opened.
    static void wire();
};

}  // namespace tavik
