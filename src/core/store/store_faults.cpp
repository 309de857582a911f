#include "core/store/store_faults.h"

#include "core/platform/system_log.h"
#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<StoreFaults::Sink>& current() {
    static Locked<StoreFaults::Sink> sink;
    return sink;
}

}  // namespace

void StoreFaults::install(Sink sink) { current().set(std::move(sink)); }

void StoreFaults::note(const std::string& area, const std::string& message) {
    auto sink = current().get();
    if (sink.note)
        sink.note(area, message);
    else
        systemLog("[" + area + "] " + message);
}

void StoreFaults::clear(const std::string& area) {
    auto sink = current().get();
    if (sink.clear) sink.clear(area);
}

}  // namespace tavik
