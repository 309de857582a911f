#include "ui/shell/memory_valve_lists.h"

#include "core/shell/memory_valve.h"
#include "ui/design/lazy_rows.h"

namespace tavik {

MemoryValveLists::MemoryValveLists(const MemoryValve& valve)
    : generationWatch_(valve.generation().observe([](const std::int64_t&) { LazyRows::memoryReleasedEverywhere(); })) {}

void MemoryValveLists::startShared() {
    static MemoryValveLists link(MemoryValve::shared());
    MemoryValve::shared().start();
}

}  // namespace tavik
