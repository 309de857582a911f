#pragma once
// The program's photo chooser: a modal file dialog for one PNG, JPEG, GIF or
// WebP file, titled for sending on Instagram, with a "Send" accept button.
#include "core/platform/file_picker.h"

class QWidget;

namespace tavik {

class QtFilePicker final : public FilePicker {
public:
    // The dialog is modal over `parent`'s window (none: application modal).
    explicit QtFilePicker(QWidget* parent = nullptr) : parent_(parent) {}

    std::optional<std::filesystem::path> choosePhoto() override;

    static constexpr const char* kTitle = "Choose a photo to send on Instagram";
    static constexpr const char* kAccept = "Send";
    // The name filter the dialog offers.
    static const char* nameFilter();

private:
    QWidget* parent_;
};

}  // namespace tavik
