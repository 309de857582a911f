#pragma once
// The workspace backup's panels and alerts as desktop file dialogs and
// warning message boxes.
#include "core/shell/backup_dialogs.h"

#include <functional>

class QWidget;

namespace tavik {

class QtBackupDialogs final : public BackupDialogs {
public:
    // `window` is the window the alerts sit over (none: free-standing).
    explicit QtBackupDialogs(std::function<QWidget*()> window = {}) : window_(std::move(window)) {}

    std::optional<std::filesystem::path> chooseSaveLocation(const std::string& title,
                                                            const std::string& proposedName) override;
    std::optional<std::filesystem::path> chooseFileToOpen(const std::string& title) override;
    void warn(const std::string& title, const std::string& message) override;
    bool confirm(const std::string& title, const std::string& message, const std::string& confirmButton,
                 const std::string& cancelButton) override;

private:
    QWidget* window() const { return window_ ? window_() : nullptr; }
    std::function<QWidget*()> window_;
};

}  // namespace tavik
