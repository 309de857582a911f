#pragma once
// Decodes pictures fitted to a box off the main thread and hands them to
// views on it. Requests for one key (box and path) share one decode; queued
// requests go four at a time to one background batch, and the next batch
// starts once the previous one was delivered. Main thread only.
#include "ui/design/art_picture.h"

#include <QSizeF>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class PictureLoader {
public:
    static constexpr std::size_t kBatchSize = 4;

    using RequestId = std::uint64_t;  // 0 is no request
    using Callback = std::function<void(std::optional<ArtPicture>)>;

    // Queues the picture; the callback runs later on the main thread, exactly
    // once (with nothing when the picture cannot be had), unless cancelled.
    static RequestId request(const std::string& path, QSizeF box, Callback callback);
    // The request's callback will not run. Unknown or delivered ids are ignored.
    static void cancel(RequestId id);

    // Tests: told of every batch as it is handed to the worker, with its keys.
    static void watchBatches(std::function<void(const std::vector<std::string>& keys)> watch);
};

}  // namespace tavik
