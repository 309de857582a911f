#pragma once
// The photo chooser the composer asks before it sends a picture. The program
// shows a file dialog limited to PNG, JPEG, GIF and WebP with one file
// allowed; tests answer with a file of their own.
#include <filesystem>
#include <optional>

namespace tavik {

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The chosen file; nothing when the user cancelled.
    virtual std::optional<std::filesystem::path> choosePhoto() = 0;
};

}  // namespace tavik
