// The desktop program's entry: wiring only.
#include "core/account/account_session.h"
#include "core/account/account_startup.h"
#include "core/health/health_log.h"
#include "core/shell/external_ai_gate.h"
#include "core/store/data_store.h"
#include "core/store/tavik_db.h"
#include "core/sync/os_mirror.h"
#include "core/team/team_startup.h"

#include <cstdio>
#include <iostream>

extern char** environ;

using namespace tavik;

int main(int argc, char** argv) {
    // Before anything else is touched: the external AI connection mode is refused.
    if (auto refusal = ExternalAIGate::check(argc, argv, environ)) {
        MCPStdio::log(refusal->message);
        return refusal->exitStatus;
    }
    // A restart starts this executable again with these arguments.
    AccountSession::setArguments(argc, argv);
    // Who is signed in: the keyring credential, the saved session and the
    // workspace identity, before anything picks the workspace folder.
    AccountStartup::wire();
    // The roster: an unreadable keyring is told from nobody signed in, and
    // team rows the mirror brings reload the shared roster.
    TeamStartup::wire();
    // Documents and secrets the store could not keep show as degraded areas.
    HealthLog::shared().collectStoreFaults();
    auto& db = TavikDB::shared();
    db.setWriteEnabled([] { return true; });
    db.setOnFault([](const std::string& component, const std::string& message, bool) {
        std::cerr << "[" << component << "] " << message << "\n";
    });
    // Local commits reach the server through the change-log mirror; rows the
    // mirror itself applied ("remote") are never sent back.
    db.setOnCommitted(
        [](const std::string& table, const std::string& actor) { OSMirror::shared().onCommitted(table, actor); });
    if (!db.open()) {
        std::cerr << "tavik.native: the workspace database could not be opened: " << db.file() << "\n";
        return 1;
    }
    std::cout << "tavik.native: workspace database " << db.file().string() << "\n"
              << "tavik.native: schema v" << db.metaValue("schema").value_or("?") << ", " << db.count("stages")
              << " stages, " << db.count("people") << " people, " << db.count("threads") << " conversations, "
              << db.count("changes") << " logged changes\n";
    return 0;
}
