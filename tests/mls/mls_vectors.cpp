#include "mls_vectors.h"

#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tavik::mls::test {

const nlohmann::json& vectorFile(const std::string& name) {
  static std::mutex mutex;
  static std::map<std::string, nlohmann::json> files;
  std::lock_guard lock(mutex);
  auto it = files.find(name);
  if (it == files.end()) {
    std::ifstream in(std::string(TAVIK_MLS_VECTOR_DIR) + "/" + name);
    if (!in) throw std::runtime_error("vector file missing: " + name);
    it = files.emplace(name, nlohmann::json::parse(in)).first;
  }
  return it->second;
}

int vectorCount(const std::string& name) { return static_cast<int>(vectorFile(name).size()); }

const nlohmann::json& vectorAt(const std::string& name, int index) { return vectorFile(name).at(index); }

}  // namespace tavik::mls::test
