#pragma once
// Where the scene's vertex lists go to be drawn. The scene computes every
// list on the CPU; the renderer behind this interface only copies each list
// into the buffer it keeps for that key (a small ring per key, so the CPU can
// fill one buffer while the GPU still reads an earlier one) and draws it.
// Tests put a recording fake here.
#include <string>
#include <vector>

namespace tavik {

class GpuBuffers {
public:
    virtual ~GpuBuffers() = default;

    // Copies `floats` into the next pooled buffer for `key`. Answers whether
    // a buffer now holds them: false for an empty list (which takes no slot)
    // and when no buffer could be made, in which case nothing of that kind
    // is drawn.
    virtual bool makeBuffer(const std::vector<float>& floats, const std::string& key) = 0;

    // Forgets every pooled buffer of every key, as when the view switches to
    // another board; a buffer the GPU still reads stays alive with its reader.
    virtual void clearPool() = 0;
};

// Keeps no buffer at all: a scene without a renderer (and a benchmark of the
// CPU side) still computes every list and count.
class NullGpuBuffers final : public GpuBuffers {
public:
    bool makeBuffer(const std::vector<float>& floats, const std::string&) override { return !floats.empty(); }
    void clearPool() override {}
};

}  // namespace tavik
