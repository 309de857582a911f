#pragma once
// Writes the share text of a set of recovery codes to a file the user chose:
// created readable by this user only (0600) and replaced whole, so the codes
// never sit anywhere else or in a file others can read.
#include <filesystem>
#include <string>
#include <vector>

namespace tavik {

// Empty on success, else the system's reason.
std::string saveRecoveryCodes(const std::filesystem::path& path, const std::vector<std::string>& codes);

}  // namespace tavik
