#pragma once
// Whole-file replacement: the bytes go to a temporary file beside the
// destination, are flushed, and then renamed over it, so a reader sees either
// the old or the new file, never a mix. Creates no folders.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

// Returns an empty string on success, else the system's message.
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0600);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::filesystem::path& path);

}  // namespace tavik
