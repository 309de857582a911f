#pragma once
// Where the memory valve hears that the system is short of memory: the
// warning and critical levels only (the normal level is never asked for).
// The Linux source arms pressure-stall triggers on the kernel's memory
// pressure file and waits for them on a thread of its own; a fake stands in
// for it in tests (memory_pressure_source_fake.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavik {

// One notice; a single notice may carry both levels.
struct MemoryPressureEvent {
    bool warning = false;
    bool critical = false;
};

class MemoryPressureSource {
public:
    using Handler = std::function<void(const MemoryPressureEvent&)>;

    virtual ~MemoryPressureSource() = default;
    // Begins telling `handler` of every notice, on the main thread, for the
    // life of the source.
    virtual void start(Handler handler) = 0;
    // Whether notices can arrive: false before `start` and when the system
    // offers no pressure information.
    virtual bool active() const = 0;
};

// The pressure files the system source tries, in order: the whole system's,
// then the one of the program's own control group.
std::vector<std::string> systemMemoryPressurePaths();

// The Linux source over the first of `paths` that takes triggers (empty: the
// system's paths). When none does, `start` says so once in the health log and
// the program runs without.
std::unique_ptr<MemoryPressureSource> makeSystemMemoryPressureSource(std::vector<std::string> paths = {});

}  // namespace tavik
