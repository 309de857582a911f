#include "core/board/board_store.h"

#include "core/platform/preferences.h"
#include "core/util/clock.h"

namespace tavik {

// Placeholder until the document foundation lands.
BoardStore::BoardStore(Options options) : options_(std::move(options)) {
    Preferences& defaults = options_.defaults ? *options_.defaults : Preferences::standard();
    writeEnabled_ = defaults.boolean(kWriteGateKey, true);
}
BoardStore::~BoardStore() = default;
const Clock& BoardStore::clock() const { return options_.clock ? *options_.clock : Clock::system(); }
void BoardStore::load() {}
void BoardStore::rebuildCanvases() {}
std::optional<Node> BoardStore::parseNode(const nlohmann::json&) { return std::nullopt; }
std::optional<Edge> BoardStore::parseEdge(const nlohmann::json&) { return std::nullopt; }
std::pair<double, double> BoardStore::defaultDims(const std::string&, const nlohmann::json&) { return {260, 180}; }
std::optional<double> BoardStore::num(const nlohmann::json&) { return std::nullopt; }
int BoardStore::migrateLegacyAnchor(nlohmann::json&, const std::optional<std::filesystem::path>&) { return 0; }
nlohmann::json BoardStore::externalizeForDisk(const nlohmann::json& boards, const std::filesystem::path&) {
    return boards;
}
nlohmann::json BoardStore::resolveBlobs(const nlohmann::json& boards, const std::filesystem::path&) { return boards; }

}  // namespace tavik
