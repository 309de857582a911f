#include "core/board/scene/rims.h"

#include "core/board/scene/builders.h"
#include "core/board/wire_look.h"

#include <algorithm>

namespace tavik {

namespace {

// A card's rim is a band of six vertices on each of the 32 points of its
// outline; reserving for all cards at once keeps the list from growing card
// by card.
constexpr std::size_t kRimFloatsPerCard = 32 * 6 * kRimEdgeFloats;

bool drawsRim(const Node& node, bool classicFace) {
    return node.w > 0 && node.h > 0 && (classicFace || node.type != "note");
}

}  // namespace

std::unordered_map<std::string, std::vector<RimContact>> computeRimContacts(const Canvas& canvas,
                                                                            const CardIndex& cards,
                                                                            const std::string& anchorId, bool light) {
    std::unordered_map<std::string, std::vector<RimContact>> out;
    for (const Edge& edge : canvas.edges) {
        const Node* source = cards.find(edge.source);
        const Node* target = cards.find(edge.target);
        if (!source || !target) continue;
        const auto [ss, ts] = wireSides(edge, *source, *target);
        const WireKind look = kindOf(edge, anchorId, light);
        RimContact c;
        if (look.brain) {
            c.strength = 0.9f;
            c.tint = {0.92f, 0.94f, 0.98f};
        } else {
            // The silk look is the base style: the plain, undashed wire.
            c.strength = look.dashPeriod > 0 ? 0.4f : look.baseStyle ? 0.7f : 0.55f;
            for (int k = 0; k < 3; ++k) c.tint[k] = look.rgb[k] + (1 - look.rgb[k]) * 0.4f;
        }
        c.p = handlePoint(*source, ss);
        out[source->id].push_back(c);
        c.p = handlePoint(*target, ts);
        out[target->id].push_back(c);
    }
    for (auto& [id, list] : out) {
        if (list.size() <= kMaxRimContacts) continue;
        std::stable_sort(list.begin(), list.end(),
                         [](const RimContact& a, const RimContact& b) { return a.strength > b.strength; });
        list.resize(kMaxRimContacts);
    }
    return out;
}

void SceneRims::build(const Canvas& canvas, const CardIndex& cards, const std::string& anchorId, bool light) {
    contacts_.clear();
    rimBrainRange.reset();
    if (!rimEnabled) {
        rimBuf = false;
        rimCount = 0;
        rimContactBuf = false;
        rim_.clear();
        rimListValid_ = false;
        return;
    }
    const auto contacts = computeRimContacts(canvas, cards, anchorId, light);

    // Each card's slice of the contact list: its first contact and count.
    std::unordered_map<std::string, std::pair<int, int>> slices;
    for (const Node& node : canvas.nodes) {
        if (!drawsRim(node, classicFace) || node.id == anchorId) continue;
        const auto it = contacts.find(node.id);
        const int count = it == contacts.end() ? 0 : static_cast<int>(it->second.size());
        slices[node.id] = {static_cast<int>(contacts_.size() / kRimContactFloats), count};
        if (it == contacts.end()) continue;
        for (const RimContact& c : it->second) {
            contacts_.insert(contacts_.end(), {static_cast<float>(c.p.x), static_cast<float>(c.p.y), c.strength,
                                               c.tint[0], c.tint[1], c.tint[2]});
        }
    }

    // A rim is a function of its card's rectangle, corner, depth, selection
    // and contact slice; when all of them match the last build card for card,
    // the list that build made is the answer.
    keys_.clear();
    for (const Node& node : canvas.nodes) {
        // The anchor card never has a rim; only the contacts follow `anchorId`.
        if (!drawsRim(node, classicFace) || node.id == "anchor") continue;
        const auto slice = slices.find(node.id);
        const auto [start, count] = slice == slices.end() ? std::pair{0, 0} : slice->second;
        keys_.push_back({&node, node.x, node.y, node.w, node.h, cardCornerRadius(node.type), cards.depth(node.id),
                         rimSelectedIds.contains(node.id), start, count});
    }
    if (!(rimListValid_ && keys_ == lastKeys_)) {
        rim_.clear();
        rim_.reserve(keys_.size() * kRimFloatsPerCard);
        for (const RimKey& k : keys_) appendRimEdge(rim_, *k.node, k.depth, k.selected, k.start, k.count);
        std::swap(keys_, lastKeys_);
        rimListValid_ = true;
    }

    rimBuf = gpu_.makeBuffer(rim_, "rim");
    rimCount = static_cast<int>(rim_.size() / kRimEdgeFloats);
    if (contacts_.empty()) contacts_.assign(kRimContactFloats, 0.0f);
    rimContactBuf = gpu_.makeBuffer(contacts_, "rimContact");
}

}  // namespace tavik
