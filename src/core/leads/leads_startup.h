#pragma once
// Connects the lead layer to the layers below that asked for it: stage
// moves, the tag catalogue, privacy and reply rights behind the inbox's lead
// services and the roster's hand assignments, lead routing,
// forgetting behind the archive, the Instagram readers' spam move and
// archive, and the owner's reconcile pass behind the assistant-sync tick.
namespace tavik {

struct LeadsStartup {
    // Once, right after the store opened.
    static void wire();
};

}  // namespace tavik
