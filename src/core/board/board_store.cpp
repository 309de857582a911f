#include "core/board/board_store.h"

#include "core/health/health_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/preferences.h"
#include "core/platform/system_log.h"
#include "core/util/clock.h"

namespace tavik {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

bool boardArrayOfObjects(const json& value) {
    if (!value.is_array()) return false;
    for (const auto& item : value)
        if (!item.is_object()) return false;
    return true;
}

// "claude" → "anchor" inside a wire value: the whole value or every occurrence.
bool boardRenameClaude(json& value) {
    if (!value.is_string()) return false;
    std::string text = value.get<std::string>();
    if (text.find("claude") == std::string::npos) return false;
    for (std::size_t at = text.find("claude"); at != std::string::npos; at = text.find("claude", at + 6))
        text.replace(at, 6, "anchor");
    value = text;
    return true;
}

}  // namespace

BoardStore::BoardStore(Options options) : options_(std::move(options)) {
    Preferences& defaults = options_.defaults ? *options_.defaults : Preferences::standard();
    writeEnabled_ = defaults.boolean(kWriteGateKey, true);
}

BoardStore::~BoardStore() = default;

const Clock& BoardStore::clock() const { return options_.clock ? *options_.clock : Clock::system(); }

void BoardStore::load() {
    pruneBackups();
    canvases_.clear();
    rawRoot_ = json::array();
    thumbURLs_.clear();
    loadThumbs();

    const fs::path file = canvasesFile();
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    auto bytes = readFile(file);
    json document = bytes ? json::parse(*bytes, nullptr, false) : json(json::value_t::discarded);
    if (!boardArrayOfObjects(document)) {
        // Starting empty would let the next save overwrite the only copy
        // (its session backup is pruned away in a week of launches): set it
        // aside under a name no pruning touches. The note has its own area,
        // so a later save that recovers does not clear it.
        const auto aside =
            file.parent_path() / ("canvases.json.unreadable-" + std::to_string(static_cast<long long>(clock().now())));
        fs::rename(file, aside, ec);
        HealthLog::shared().note("boards.document",
                                 "canvases.json could not be read; it was kept as " + aside.filename().string() +
                                     (ec ? " (moving it failed: " + ec.message() + ")" : std::string()),
                                 true);
        systemLog("tavik.native: canvases.json unreadable, set aside as " + aside.filename().string());
        return;
    }
    rawRoot_ = resolveBlobs(std::move(document), blobDir());
    const int changes = migrateLegacyAnchor(rawRoot_, file);
    rebuildCanvases();
    // The migrated form reaches the disk even when nobody edits; with the
    // gate off it runs again at the next load.
    if (changes > 0) persistNow();
}

void BoardStore::rebuildCanvases() {
    canvases_.clear();
    for (const auto& board : rawRoot_) {
        if (!board.is_object()) continue;
        auto id = board.find("id");
        if (id == board.end() || !id->is_string()) continue;
        auto name = board.find("name");
        std::vector<Node> nodes;
        std::vector<Edge> edges;
        if (auto raw = board.find("nodes"); raw != board.end() && raw->is_array())
            for (const auto& item : *raw)
                if (item.is_object())
                    if (auto node = parseNode(item)) nodes.push_back(std::move(*node));
        if (auto raw = board.find("edges"); raw != board.end() && raw->is_array())
            for (const auto& item : *raw)
                if (item.is_object())
                    if (auto edge = parseEdge(item)) edges.push_back(std::move(*edge));
        canvases_.push_back(std::make_shared<Canvas>(
            id->get<std::string>(), name != board.end() && name->is_string() ? name->get<std::string>() : "(untitled)",
            std::move(nodes), std::move(edges)));
    }
}

std::optional<double> BoardStore::num(const json& value) {
    if (!value.is_number()) return std::nullopt;
    return value.get<double>();
}

std::pair<double, double> BoardStore::defaultDims(const std::string& type, const json& data) {
    if (type == "video") {
        auto ratio = data.is_object() ? data.find("ratio") : data.end();
        const bool square = data.is_object() && ratio != data.end() && ratio->is_string() && *ratio == "square";
        return square ? std::pair{240.0, 300.0} : std::pair{200.0, 340.0};
    }
    if (type == "note") return {340, 200};
    if (type == "session") return {256, 240};
    if (type == "anchor") return {1040, 740};
    if (type == "profile") return {320, 433};
    if (type == "client") return {330, 470};
    if (type == "offer") return {340, 368};
    if (type == "frame") return {200, 356};
    return {260, 180};
}

std::optional<Node> BoardStore::parseNode(const json& raw) {
    if (!raw.is_object()) return std::nullopt;
    auto id = raw.find("id");
    auto type = raw.find("type");
    if (id == raw.end() || type == raw.end() || !id->is_string() || !type->is_string()) return std::nullopt;
    Node n;
    n.id = id->get<std::string>();
    n.type = type->get<std::string>();
    if (auto data = raw.find("data"); data != raw.end() && data->is_object()) n.data = *data;
    json position = json::object();
    if (auto p = raw.find("positionAbsolute"); p != raw.end() && p->is_object())
        position = *p;
    else if (auto q = raw.find("position"); q != raw.end() && q->is_object())
        position = *q;
    n.x = position.contains("x") ? num(position["x"]).value_or(0) : 0;
    n.y = position.contains("y") ? num(position["y"]).value_or(0) : 0;
    const auto [dw, dh] = defaultDims(n.type, n.data);
    auto width = raw.find("width");
    auto height = raw.find("height");
    n.w = width != raw.end() ? num(*width).value_or(dw) : dw;
    n.h = height != raw.end() ? num(*height).value_or(dh) : dh;
    if (auto selected = raw.find("selected"); selected != raw.end() && selected->is_boolean())
        n.selected = selected->get<bool>();
    // Floors change only the typed card; the raw one keeps its numbers.
    if (n.type == "anchor") {
        n.w = std::max(n.w, 1040.0);
        n.h = std::max(n.h, 740.0);
    } else if (n.type == "profile" && n.w < 528) {
        n.w = 660;
        n.h = 322;
    }
    return n;
}

std::optional<Edge> BoardStore::parseEdge(const json& raw) {
    if (!raw.is_object()) return std::nullopt;
    auto source = raw.find("source");
    auto target = raw.find("target");
    if (source == raw.end() || target == raw.end() || !source->is_string() || !target->is_string()) return std::nullopt;
    Edge e;
    e.source = source->get<std::string>();
    e.target = target->get<std::string>();
    auto id = raw.find("id");
    e.id = id != raw.end() && id->is_string() ? id->get<std::string>() : e.source + "->" + e.target;
    auto text = [&](const json& object, const char* key) -> std::optional<std::string> {
        auto it = object.find(key);
        if (it == object.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    e.sourceHandle = text(raw, "sourceHandle");
    e.targetHandle = text(raw, "targetHandle");
    if (auto data = raw.find("data"); data != raw.end() && data->is_object()) {
        e.arcRisk = text(*data, "arcRisk");
        if (auto kind = text(*data, "kind");
            kind && (*kind == "supports" || *kind == "contradicts" || *kind == "derived_from" || *kind == "example_of"))
            e.kind = kind;
        e.machine = data->contains("assembledRun");
    }
    return e;
}

int BoardStore::migrateLegacyAnchor(json& boards, const std::optional<fs::path>& backupFrom) {
    int changes = 0;
    if (!boards.is_array()) return 0;
    for (auto& board : boards) {
        if (!board.is_object()) continue;
        if (auto nodes = board.find("nodes"); nodes != board.end() && nodes->is_array()) {
            for (auto& card : *nodes) {
                if (!card.is_object()) continue;
                for (const char* key : {"id", "type"}) {
                    auto it = card.find(key);
                    if (it != card.end() && it->is_string() && *it == "claude") {
                        *it = "anchor";
                        ++changes;
                    }
                }
            }
        }
        if (auto edges = board.find("edges"); edges != board.end() && edges->is_array()) {
            for (auto& wire : *edges) {
                if (!wire.is_object()) continue;
                for (const char* key : {"id", "source", "target"}) {
                    auto it = wire.find(key);
                    if (it != wire.end() && boardRenameClaude(*it)) ++changes;
                }
            }
        }
    }
    if (changes > 0 && backupFrom) {
        // The first, unmigrated file is the one worth keeping.
        const auto copy = backupFrom->parent_path() / "canvases.json.pre-claude-rename";
        std::error_code ec;
        if (!fs::exists(copy, ec)) fs::copy_file(*backupFrom, copy, ec);
    }
    return changes;
}

}  // namespace tavik
