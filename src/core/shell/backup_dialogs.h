#pragma once
// The panels and alerts of the workspace backup, as the window shows them.
// Each call returns when the user has answered.
#include <filesystem>
#include <optional>
#include <string>

namespace tavik {

class BackupDialogs {
public:
    virtual ~BackupDialogs() = default;

    // A save panel of its own (not attached to a window) that allows JSON
    // files only and lets the user create folders; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseSaveLocation(const std::string& title,
                                                                    const std::string& proposedName) = 0;
    // An open panel for one JSON file; nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseFileToOpen(const std::string& title) = 0;
    // A modal warning alert with the single button "OK".
    virtual void warn(const std::string& title, const std::string& message) = 0;
    // A modal warning alert with `confirmButton` first and `cancelButton`;
    // true only when the user chose the first.
    virtual bool confirm(const std::string& title, const std::string& message, const std::string& confirmButton,
                         const std::string& cancelButton) = 0;
};

}  // namespace tavik
