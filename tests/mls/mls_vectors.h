#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "mls/bytes.h"
#include "mls/hex.h"

namespace tavik::mls::test {

// The parsed vector file, read once per process.
const nlohmann::json& vectorFile(const std::string& name);
int vectorCount(const std::string& name);
const nlohmann::json& vectorAt(const std::string& name, int index);

inline Bytes hexField(const nlohmann::json& object, const char* key) {
  return fromHex(object.at(key).get<std::string>());
}

}  // namespace tavik::mls::test
