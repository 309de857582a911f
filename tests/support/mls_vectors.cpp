#include "support/mls_vectors.h"

#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tavik::mls::test {

std::string vectorPath(const std::string& name) { return std::string(TAVIK_MLS_VECTOR_DIR) + "/" + name; }

const nlohmann::json& vectorFile(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, nlohmann::json> files;
    std::lock_guard lock(mutex);
    auto it = files.find(name);
    if (it == files.end()) {
        const std::string path = vectorPath(name);
        std::ifstream in(path);
        if (!in) throw std::runtime_error("MLS test vector file missing: " + path);
        nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
        if (parsed.is_discarded()) throw std::runtime_error("MLS test vector file is not JSON: " + path);
        it = files.emplace(name, std::move(parsed)).first;
    }
    return it->second;
}

const nlohmann::json& vectorAt(const std::string& name, int index) { return vectorFile(name).at(index); }

std::vector<int> vectorCases(const std::string& name) {
    std::vector<int> cases;
    try {
        for (int i = 0; i < static_cast<int>(vectorFile(name).size()); ++i) cases.push_back(i);
    } catch (const std::runtime_error&) {
        cases.push_back(0);  // vectorAt throws the same message inside the test
    }
    return cases;
}

}  // namespace tavik::mls::test
