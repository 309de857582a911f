#pragma once
// The lit rim around each card, brighter where wires touch it. The rim
// shader reads at most four contacts per card, so the strongest four are
// chosen here, and the contact list always has at least one entry so the rim
// pass can always bind it.
//
// Main thread, like the rest of the scene.
#include "core/board/board_model.h"
#include "core/board/card_face.h"
#include "core/board/connector_geometry.h"
#include "core/board/scene/card_index.h"
#include "core/board/scene/gpu_buffers.h"

#include <array>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavik {

// Where a wire touches a card and how strongly it lights the rim there.
struct RimContact {
    BoardPoint p;
    float strength = 0;
    std::array<float, 3> tint{};
};

inline constexpr std::size_t kMaxRimContacts = 4;
inline constexpr std::size_t kRimContactFloats = 6;  // x, y, strength, tint r, g, b

// Each card's contacts: in board order, or the four strongest (strongest
// first, ties in board order) for a card touched by more than four wires.
std::unordered_map<std::string, std::vector<RimContact>> computeRimContacts(const Canvas& canvas,
                                                                            const CardIndex& cards,
                                                                            const std::string& anchorId, bool light);

class SceneRims {
public:
    explicit SceneRims(GpuBuffers& gpu) : gpu_(gpu) {}

    // Replaces the rim and contact buffers (keys "rim" and "rimContact").
    void build(const Canvas& canvas, const CardIndex& cards, const std::string& anchorId, bool light);

    bool rimEnabled = false;
    std::set<std::string> rimSelectedIds;
    // The classic face also gives note cards rims.
    bool classicFace = !modernCardFace();

    bool rimBuf = false;
    int rimCount = 0;
    bool rimContactBuf = false;
    // Left for a brain range of the rim list; no build sets one.
    std::optional<std::pair<int, int>> rimBrainRange;

private:
    struct RimKey {
        const Node* node = nullptr;  // not compared: the values below are
        double x = 0, y = 0, w = 0, h = 0;
        float radius = 0;
        float depth = 0;
        bool selected = false;
        int start = 0;
        int count = 0;
        bool operator==(const RimKey& o) const {
            return x == o.x && y == o.y && w == o.w && h == o.h && radius == o.radius && depth == o.depth &&
                   selected == o.selected && start == o.start && count == o.count;
        }
    };

    GpuBuffers& gpu_;
    std::vector<RimKey> keys_;
    std::vector<RimKey> lastKeys_;  // the cards `rim_` was made from
    bool rimListValid_ = false;
    std::vector<float> rim_;
    std::vector<float> contacts_;
};

}  // namespace tavik
