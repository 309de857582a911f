#pragma once
// What the board scene draws, computed from a board on the CPU: card
// silhouettes, analysis edges, wire ribbons with their end caps, plain
// wires, rims, the connect effect and the frame's uniform block. A renderer
// behind `GpuBuffers` only uploads and draws the lists.
//
// A rebuild runs on every content change, so each wire's geometry is cached
// under a key of everything that shapes it and reused while the key holds;
// the caches are invalidated by generation numbers (this content's and the
// wire parameters'), never by notifications.
//
// Main thread only; nothing here is locked.
#include "core/board/board_model.h"
#include "core/board/connector_geometry.h"
#include "core/board/connector_params.h"
#include "core/board/scene/builders.h"
#include "core/board/scene/card_index.h"
#include "core/board/scene/connect_effects.h"
#include "core/board/scene/edge_geometry.h"
#include "core/board/scene/frame_uniforms.h"
#include "core/board/scene/gpu_buffers.h"
#include "core/board/scene/rims.h"
#include "core/board/scene/uniform_array.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavik {

class Clock;

// A picture the renderer made (a card raster, a selection ring, a frozen
// frame); the scene only holds it for the renderer.
using SceneTexture = std::shared_ptr<const void>;

// Where a card is drawn now (board points).
struct CardGeom {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double lift = 0;
    float alpha = 1;
};

struct SceneRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool operator==(const SceneRect&) const = default;
};

// Wires past this many ribbon floats in one board are not drawn: a board
// with thousands of wires between the same cards stays within memory, while
// every ordinary board fits many times over.
inline constexpr std::size_t kMaxWireFloats = std::size_t{128} << 20;

class SceneContent {
public:
    // The wire parameters come from `connector`; `clock` times the rebuilds.
    SceneContent(GpuBuffers& gpu, const ConnectorStore& connector);
    SceneContent(GpuBuffers& gpu, const ConnectorStore& connector, const Clock& clock);

    // Rebuilds every geometry list from the board, reusing cached wires.
    void rebuild(const Canvas& canvas);
    // The rims alone, as when the selection changes or a wire is dragged.
    void buildRim(const Canvas& canvas);

    std::optional<float> cardAlpha(const std::string& id) const;
    // A card left the board: its inputs go (only the first listing in
    // `cardOrder`).
    void removeCard(const std::string& id);
    // Another board is shown: every card input and every pooled buffer goes.
    void clearCards();
    void clearGhost();
    std::optional<int> edgeIndex(const std::string& edgeId) const;

    // The frame's uniform block at the start of a frame, slot by slot in the
    // order the frame relies on; the camera blur's slots come later
    // (`writeCameraBlur`).
    void fillFrameUniforms(const FrameArgs& args);
    // The block for the end-cap draw.
    UniformArray endcapUniforms() const;

    // Whether the board lies on a light ground (the wires take their light look).
    bool light() const { return ground[0] > 0.5; }

    // Card inputs, set by the board view.
    std::unordered_map<std::string, SceneTexture> cardTextures;
    std::unordered_map<std::string, CardGeom> cardGeom;
    std::vector<std::string> cardOrder;
    std::unordered_map<std::string, SceneTexture> ringTextures;
    std::unordered_map<std::string, SceneTexture> handleTextures;
    std::unordered_map<std::string, float> handleAlpha;
    float cardsAlpha = 1;
    float wiresAlpha = 1;
    std::set<std::string> raisedIds;
    std::string anchorId = "anchor";
    std::unordered_map<std::string, AnalysisStamp> analysisStamps;
    bool plainWires = false;
    std::array<double, 3> ground{4.0 / 255, 4.0 / 255, 6.0 / 255};

    // Geometry outputs of a rebuild: whether the buffer of each kind exists,
    // and its vertex count.
    bool silhouetteBuf = false;
    int silhouetteCount = 0;
    bool analysisBuf = false;
    int analysisCount = 0;
    bool connBuf = false;
    int connCount = 0;
    bool endcapBuf = false;
    int endcapCount = 0;
    bool plainBuf = false;
    int plainCount = 0;

    EdgeGeomCache edgeGeomCache;
    std::unordered_map<std::string, int> edgeIndexById;
    std::vector<std::pair<int, float>> brainEdges;  // (edge index, 1 when its target is "anchor")
    std::vector<std::pair<int, float>> mouthMasks;  // (edge index, mask 1, 2 or 3)
    bool hasBrainOnBoard = false;
    std::int64_t connContentGen = 0;
    Vec2f connWorldMin{};
    Vec2f connWorldMax{};
    bool connWorldValid = false;

    // Statistics: total milliseconds and count of rebuilds, cards plus wires
    // seen, and the wires whose geometry the last rebuild built anew.
    double rebuildMs = 0;
    int rebuildN = 0;
    std::int64_t rebuildItems = 0;
    int wiresBuilt = 0;
    // Ribbon (or plain wire) floats past which no further wire of a board
    // is drawn.
    std::size_t maxWireFloats = kMaxWireFloats;

    // Frozen pictures the frame may draw in place of live content.
    SceneTexture ghostWires;
    SceneTexture ghostFx;
    SceneTexture ghostBrain;
    SceneRect ghostRect;
    SceneRect ghostBrainRect;

    // Rims, the connect effect and the frame's lasting values.
    SceneRims rims;
    ConnectEffects fx;
    PanLag panLag;
    Atmosphere atmosphere;
    bool heartbeatOn = true;
    float rimIntensity = 0.85f;
    int hoverEdgeIndex = -1;
    float hoverEdgeIntensity = 0;
    int selectEdgeIndex = -1;
    float selectEdgeIntensity = 0;
    EndcapParams endcap;

    UniformArray u{};

private:
    void buildWires(const Canvas& canvas);
    void keepDrawn(EdgeGeom& entry);

    GpuBuffers& gpu_;
    const ConnectorStore& connector_;
    const Clock& clock_;
    CardIndex cards_;
    // Port key ("card/side") → index of the first wire that uses it.
    std::unordered_map<std::string, int> portOwners_;
    // The cached wires drawn by this rebuild, in order, with their ids; the
    // ids the wire lists were last joined from, and whether those lists
    // still hold exactly that join.
    std::vector<const EdgeGeom*> drawn_;
    std::vector<const std::string*> drawnIds_;
    std::vector<std::string> lastDrawnIds_;
    bool listsMatch_ = false;
    std::deque<EdgeGeom> orphans_;
    // The lists of the last rebuild, kept for their storage.
    std::vector<float> silhouette_, analysis_, conn_, endcap_, plain_;
};

}  // namespace tavik
