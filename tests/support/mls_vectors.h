#pragma once
// The MLS working group's interoperability vectors, one JSON file each,
// read from the folder beside the project. A missing or unreadable file
// fails the tests that need it with a message naming the path; the run goes
// on.
#include "mls/bytes.h"
#include "mls/hex.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tavik::mls::test {

// Where the vector file of this name is read from.
std::string vectorPath(const std::string& name);

// The parsed file, read once per process. Throws std::runtime_error naming
// the path when the file is missing or not JSON.
const nlohmann::json& vectorFile(const std::string& name);
const nlohmann::json& vectorAt(const std::string& name, int index);

// The indices of the file's vectors, for INSTANTIATE_TEST_SUITE_P. A file
// that cannot be read still yields one case, which fails naming the path,
// so the gap shows as a failed test rather than an aborted or empty suite.
std::vector<int> vectorCases(const std::string& name);

inline Bytes hexField(const nlohmann::json& object, const char* key) {
    return fromHex(object.at(key).get<std::string>());
}

}  // namespace tavik::mls::test
