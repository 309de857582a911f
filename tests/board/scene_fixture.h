#pragma once
// What the scene tests share: a buffer maker that records what the scene
// hands it, and small board builders.
#include "core/board/board_model.h"
#include "core/board/scene/gpu_buffers.h"

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavik::test {

// Keeps the last list of each key (unless told to keep only sizes, for
// boards too big to copy twice) and counts the calls.
class RecordingGpuBuffers final : public GpuBuffers {
public:
    explicit RecordingGpuBuffers(bool keepFloats = true) : keepFloats_(keepFloats) {}

    bool makeBuffer(const std::vector<float>& floats, const std::string& key) override {
        ++calls[key];
        sizes[key] = floats.size();
        if (keepFloats_) last[key] = floats;
        return !floats.empty();
    }
    void clearPool() override { ++poolClears; }

    // The floats of vertex `v` of key's last list, `stride` floats per vertex.
    std::vector<float> vertex(const std::string& key, std::size_t stride, std::size_t v) const {
        const auto& list = last.at(key);
        return {list.begin() + static_cast<std::ptrdiff_t>(v * stride),
                list.begin() + static_cast<std::ptrdiff_t>((v + 1) * stride)};
    }

    std::map<std::string, std::vector<float>> last;
    std::map<std::string, std::size_t> sizes;
    std::map<std::string, int> calls;
    int poolClears = 0;

private:
    bool keepFloats_;
};

inline Node card(std::string id, double x, double y, double w = 200, double h = 100, std::string type = "note") {
    Node n;
    n.id = std::move(id);
    n.type = std::move(type);
    n.x = x;
    n.y = y;
    n.w = w;
    n.h = h;
    return n;
}

inline Edge wire(std::string id, std::string source, std::string target) {
    Edge e;
    e.id = std::move(id);
    e.source = std::move(source);
    e.target = std::move(target);
    return e;
}

inline Edge wire(std::string id, std::string source, std::string target, std::string sourceHandle,
                 std::string targetHandle) {
    Edge e = wire(std::move(id), std::move(source), std::move(target));
    e.sourceHandle = std::move(sourceHandle);
    e.targetHandle = std::move(targetHandle);
    return e;
}

inline Canvas board(std::vector<Node> nodes, std::vector<Edge> edges = {}) {
    return Canvas("b", "Board", std::move(nodes), std::move(edges));
}

}  // namespace tavik::test
