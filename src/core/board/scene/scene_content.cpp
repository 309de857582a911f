#include "core/board/scene/scene_content.h"

#include "core/board/signposter.h"
#include "core/board/step_card_geometry.h"
#include "core/board/wire_look.h"
#include "core/util/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tavik {

namespace {

constexpr std::size_t kPlainFloats = 9;
constexpr float kWorldMargin = 260;
// The cache is trimmed to the board's wires only once it holds more entries
// than this, so switching between a few boards keeps their wires.
constexpr std::size_t kEdgeGeomCacheLimit = 600;

std::string portKey(const std::string& card, std::string_view side) {
    std::string key;
    key.reserve(card.size() + 1 + side.size());
    key.append(card).append(1, '/').append(side);
    return key;
}

int vertices(const std::vector<float>& list, std::size_t floatsPerVertex) {
    return static_cast<int>(list.size() / floatsPerVertex);
}

// Running bounds of the drawn wire ends; ends that are not finite (a card at
// NaN or infinity) do not move them.
struct Bounds {
    Vec2f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    Vec2f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

    void add(BoardPoint p) {
        const float x = static_cast<float>(p.x);
        const float y = static_cast<float>(p.y);
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        min = {std::min(min[0], x), std::min(min[1], y)};
        max = {std::max(max[0], x), std::max(max[1], y)};
    }
    bool any() const { return max[0] >= min[0]; }
};

}  // namespace

SceneContent::SceneContent(GpuBuffers& gpu, const ConnectorStore& connector)
    : SceneContent(gpu, connector, Clock::system()) {}

SceneContent::SceneContent(GpuBuffers& gpu, const ConnectorStore& connector, const Clock& clock)
    : rims(gpu), fx(gpu), gpu_(gpu), connector_(connector), clock_(clock) {}

void SceneContent::rebuild(const Canvas& canvas) {
    auto interval = Signposter::scene().interval("scene.rebuild");
    const auto start = clock_.steady();
    ++connContentGen;

    cards_.build(canvas.nodes, raisedIds);

    silhouette_.clear();
    analysis_.clear();
    for (const Node& node : canvas.nodes) {
        if (!(node.w > 0 && node.h > 0)) continue;
        appendSilhouette(silhouette_, node, cards_.depth(node.id));
    }
    if (!analysisStamps.empty()) {
        for (const Node& node : canvas.nodes) {
            if (!(node.w > 0 && node.h > 0)) continue;
            const auto stamp = analysisStamps.find(node.id);
            if (stamp != analysisStamps.end())
                appendAnalysisEdge(analysis_, node, cards_.depth(node.id), stamp->second);
        }
    }

    buildWires(canvas);

    if (edgeGeomCache.size() > kEdgeGeomCacheLimit) pruneEdgeGeomCache(edgeGeomCache, canvas.edges);

    silhouetteBuf = gpu_.makeBuffer(silhouette_, "silhouette");
    silhouetteCount = vertices(silhouette_, kSilhouetteFloats);
    connBuf = gpu_.makeBuffer(conn_, "conn");
    connCount = vertices(conn_, ConnectorGeometry::kVertexFloats);
    plainBuf = gpu_.makeBuffer(plain_, "plain");
    plainCount = vertices(plain_, kPlainFloats);
    endcapBuf = gpu_.makeBuffer(endcap_, "endcap");
    endcapCount = vertices(endcap_, kEndcapFloats);
    analysisBuf = gpu_.makeBuffer(analysis_, "analysis");
    analysisCount = vertices(analysis_, kAnalysisEdgeFloats);

    rims.build(canvas, cards_, anchorId, light());

    rebuildMs += std::chrono::duration<double, std::milli>(clock_.steady() - start).count();
    ++rebuildN;
    rebuildItems += static_cast<std::int64_t>(canvas.nodes.size() + canvas.edges.size());
}

void SceneContent::buildWires(const Canvas& canvas) {
    hasBrainOnBoard = false;
    edgeIndexById.clear();
    brainEdges.clear();
    mouthMasks.clear();
    portOwners_.clear();
    plain_.clear();
    drawn_.clear();
    drawnIds_.clear();
    orphans_.clear();
    wiresBuilt = 0;

    // The first wire to use a port owns it (and draws its mouth), whether it
    // uses the port as its source or as its target.
    for (std::size_t i = 0; i < canvas.edges.size(); ++i) {
        const Edge& edge = canvas.edges[i];
        const Node* source = cards_.find(edge.source);
        const Node* target = cards_.find(edge.target);
        if (!source || !target) continue;
        const auto [ss, ts] = wireSides(edge, *source, *target);
        portOwners_.try_emplace(portKey(source->id, ss), static_cast<int>(i));
        portOwners_.try_emplace(portKey(target->id, ts), static_cast<int>(i));
    }

    const bool lightLook = light();
    const ConnectorParams& params = connector_.params();
    const std::int64_t paramsGen = connector_.generation();
    Bounds bounds;
    std::size_t ribbonFloats = 0;
    for (std::size_t n = 0; n < canvas.edges.size(); ++n) {
        const Edge& edge = canvas.edges[n];
        const int i = static_cast<int>(n);
        edgeIndexById[edge.id] = i;
        const Node* source = cards_.find(edge.source);
        const Node* target = cards_.find(edge.target);
        if (!source || !target) continue;

        const auto [ss, ts] = wireSides(edge, *source, *target);
        const BoardPoint sp = handlePoint(*source, ss);
        const BoardPoint tp = handlePoint(*target, ts);
        const WireKind look = kindOf(edge, anchorId, lightLook);
        if (look.brain) {
            hasBrainOnBoard = true;
            brainEdges.emplace_back(i, edge.target == "anchor" ? 1.0f : 0.0f);
        }

        if (plainWires) {
            if (plain_.size() >= maxWireFloats) continue;
            const auto wire = plainStrip(sp, tp, ss, ts, stepWireTone(*source, ss, lightLook),
                                         StepCardGeometry::isTrigger(*source) ? 20.0 : 0.0);
            plain_.insert(plain_.end(), wire.begin(), wire.end());
            bounds.add(sp);
            bounds.add(tp);
            continue;
        }

        int mask = 0;
        if (portOwners_[portKey(source->id, ss)] != i) mask |= kMouthSourceShared;
        if (portOwners_[portKey(target->id, ts)] != i) mask |= kMouthTargetShared;
        if (mask != 0) mouthMasks.emplace_back(i, static_cast<float>(mask));

        // Past the budget a wire keeps its index, mask and anchor entry but
        // is neither built nor drawn.
        if (ribbonFloats >= maxWireFloats) continue;
        const EdgeGeomKey key = EdgeGeomKey::make(sp, tp, ss, ts, cards_.depth(source->id), cards_.depth(target->id), i,
                                                  look, paramsGen, mask);
        auto cached = edgeGeomCache.find(edge.id);
        if (cached == edgeGeomCache.end() || !(cached->second.key == key)) {
            if (cached != edgeGeomCache.end()) keepDrawn(cached->second);
            ++wiresBuilt;
            cached = edgeGeomCache.insert_or_assign(edge.id, buildEdgeGeom(key, sp, tp, ss, ts, look, i, mask, params))
                         .first;
        }
        ribbonFloats += cached->second.connV.size();
        // Entries of an unordered map stay where they are while others are
        // added, so the list can be joined once every wire is known.
        drawn_.push_back(&cached->second);
        drawnIds_.push_back(&cached->first);
        bounds.add(sp);
        bounds.add(tp);
    }

    // Unchanged wires in unchanged order join into the lists the last
    // rebuild made: keep those instead of copying every ribbon again.
    const bool same = !plainWires && wiresBuilt == 0 && listsMatch_ && drawnIds_.size() == lastDrawnIds_.size() &&
                      std::equal(drawnIds_.begin(), drawnIds_.end(), lastDrawnIds_.begin(),
                                 [](const std::string* a, const std::string& b) { return *a == b; });
    if (!same) {
        conn_.clear();
        endcap_.clear();
        conn_.reserve(ribbonFloats);
        for (const EdgeGeom* geom : drawn_) {
            conn_.insert(conn_.end(), geom->connV.begin(), geom->connV.end());
            endcap_.insert(endcap_.end(), geom->endcapV.begin(), geom->endcapV.end());
        }
        lastDrawnIds_.clear();
        for (const std::string* id : drawnIds_) lastDrawnIds_.push_back(*id);
    }
    listsMatch_ = !plainWires;

    connWorldValid = bounds.any();
    if (connWorldValid) {
        connWorldMin = {bounds.min[0] - kWorldMargin, bounds.min[1] - kWorldMargin};
        connWorldMax = {bounds.max[0] + kWorldMargin, bounds.max[1] + kWorldMargin};
    }
}

void SceneContent::keepDrawn(EdgeGeom& entry) {
    // Two wires of one board share an id: the later one is about to replace
    // the entry the earlier one already drew from, so that earlier drawing
    // keeps its own copy until the lists are joined.
    const EdgeGeom* kept = nullptr;
    for (const EdgeGeom*& d : drawn_) {
        if (d != &entry) continue;
        if (!kept) kept = &orphans_.emplace_back(std::move(entry));
        d = kept;
    }
}

void SceneContent::buildRim(const Canvas& canvas) {
    cards_.build(canvas.nodes, raisedIds);
    rims.build(canvas, cards_, anchorId, light());
}

std::optional<float> SceneContent::cardAlpha(const std::string& id) const {
    const auto it = cardGeom.find(id);
    if (it == cardGeom.end()) return std::nullopt;
    return it->second.alpha;
}

void SceneContent::removeCard(const std::string& id) {
    cardTextures.erase(id);
    cardGeom.erase(id);
    ringTextures.erase(id);
    handleTextures.erase(id);
    handleAlpha.erase(id);
    if (const auto it = std::find(cardOrder.begin(), cardOrder.end(), id); it != cardOrder.end()) cardOrder.erase(it);
}

void SceneContent::clearCards() {
    cardTextures.clear();
    cardGeom.clear();
    cardOrder.clear();
    ringTextures.clear();
    handleTextures.clear();
    handleAlpha.clear();
    gpu_.clearPool();
}

void SceneContent::clearGhost() {
    ghostWires.reset();
    ghostFx.reset();
    ghostBrain.reset();
    ghostRect = {};
    ghostBrainRect = {};
}

std::optional<int> SceneContent::edgeIndex(const std::string& edgeId) const {
    const auto it = edgeIndexById.find(edgeId);
    if (it == edgeIndexById.end()) return std::nullopt;
    return it->second;
}

void SceneContent::fillFrameUniforms(const FrameArgs& a) {
    u[0] = a.pan[0];
    u[1] = a.pan[1];
    u[2] = a.viewport[0];
    u[3] = a.viewport[1];
    u[4] = a.scale;
    u[5] = a.elapsed;
    u[6] = a.backing;
    u[7] = a.tempMode;
    u[8] = a.tempIntensity;

    panLag.step(u, a.elapsed, a.pan);
    writeEstablishing(u, fx.establishBirth, edgeIndexById, a.elapsed);
    writeHeartbeat(u, brainEdges, heartbeatOn);
    u[uslot::kPlainAlpha] = plainWires ? wiresAlpha : 0;
    u[uslot::kPlainOn] = plainWires ? 1 : 0;
    writeMouthMasks(u, mouthMasks);
    u[16] = 3.0f;
    u[17] = 0.0f;
    for (int k = 0; k < 3; ++k) {
        u[uslot::kAirWarm + k] = a.warmAir[k];
        u[uslot::kAirWarm + 3 + k] = a.coolAir[k];
        u[uslot::kRimIntensity + 3 + k] = a.rimTint[k];
    }
    u[uslot::kRimIntensity] = a.rimsDrawn ? std::clamp(rimIntensity, 0.0f, 1.0f) : 0.0f;
    u[uslot::kRimIntensity + 1] = a.rimPanOffset[0];
    u[uslot::kRimIntensity + 2] = a.rimPanOffset[1];

    ConnectorUniforms::pack(u, connector_.params(), 0, 0);
    atmosphere.fill(u, a.elapsed, a.pan, a.viewport);
    fx.updateUniforms(u, a.elapsed);
    u[uslot::kHoverEdge] = hoverEdgeIntensity <= 0.001f ? -1.0f : static_cast<float>(hoverEdgeIndex);
    u[uslot::kHoverEdge + 1] = hoverEdgeIntensity;
    u[uslot::kSelectEdge] = selectEdgeIntensity <= 0.001f ? -1.0f : static_cast<float>(selectEdgeIndex);
    u[uslot::kSelectEdge + 1] = selectEdgeIntensity;
}

UniformArray SceneContent::endcapUniforms() const { return tavik::endcapUniforms(u, endcap, connector_.params()); }

}  // namespace tavik
