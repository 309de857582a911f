#pragma once
// The signed-in account's private workspace folder, where tavik.sqlite, the
// document files, the knowledge databases and the backups live.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavik {

class DataStore {
public:
    struct Emails {
        std::optional<std::string> session;     // the saved session's e-mail
        std::optional<std::string> remembered;  // the remembered workspace e-mail
    };

    // Worked out once per run on first use. Exits the program with "Could not
    // establish a private workspace directory." when the folder cannot be made.
    static const std::filesystem::path& nativeDir();
    // The storage e-mail of the account whose folder `nativeDir` chose (none
    // when it chose the signed-out folder); worked out with it.
    static const std::optional<std::string>& workspaceEmail();
    // The older web version's data folder: read for its media and stores,
    // never created or written here.
    static std::filesystem::path appSupportDir();

    // The account layer installs where the e-mails come from; until it does,
    // the program runs signed out.
    static void setEmailSource(std::function<Emails()> source);
};

}  // namespace tavik
