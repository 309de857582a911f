#pragma once
// What the program's start-up installs so that the layers below the account
// know who is signed in: the keyring credential as the gateway's token
// source, the saved-session check of the AI allowance, and the e-mails that
// pick the workspace folder (the saved session's, and the remembered
// workspace identity).
namespace tavik {

class AccountStartup {
public:
    static void wire();
};

}  // namespace tavik
