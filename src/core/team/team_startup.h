#pragma once
// What the program's start-up installs for the roster: the check that tells
// an unreadable keyring from nobody signed in (so the first is never taken
// for the owner), and the roster's reload after the mirror brings team rows.
namespace tavik {

class TeamStartup {
public:
    static void wire();
    // The keyring check alone.
    static void installKeyringCheck();
};

}  // namespace tavik
