#pragma once
// What a board's anchor card shows besides its face: the last wire count the
// board view published for each board, and the anchor's lamp and activity.
// Any thread may read or write them; each value sits behind its own lock and
// nothing else is locked while it is held.
#include "core/util/locked.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class BrainAnchorCount {
public:
    // The process-wide table, made empty on first use.
    static BrainAnchorCount& shared();

    // The count stored for the key; none for a key never written (a board
    // without wires has 0, which is not the same as never published).
    std::optional<long long> get(const std::string& key) const;
    // Stores the count under the key, replacing an earlier one.
    void set(const std::string& key, long long count);

private:
    Locked<std::map<std::string, long long>> counts_;
};

enum class AnchorLamp { reading, ready, offline };
enum class AnchorActivity { ready, analyzing, attention };

// The lamp's text: "Reading…" (one ellipsis character), "Ready", "Not
// connected"; and back. Any other text, "Reading..." with three full stops
// among them, is no lamp.
std::string_view anchorLampText(AnchorLamp lamp);
std::optional<AnchorLamp> anchorLampFromText(std::string_view text);
// "ready", "analyzing", "attention"; and back.
std::string_view anchorActivityText(AnchorActivity activity);
std::optional<AnchorActivity> anchorActivityFromText(std::string_view text);

// The anchor's lamp and activity, read and written together under one lock.
class BrainAnchorState {
public:
    struct Values {
        AnchorLamp lamp = AnchorLamp::reading;
        AnchorActivity activity = AnchorActivity::ready;
    };
    Values get() const { return values_.get(); }
    void setLamp(AnchorLamp lamp);
    void setActivity(AnchorActivity activity);

private:
    Locked<Values> values_;
};

}  // namespace tavik

// Both enumerations hash by their text.
template <>
struct std::hash<tavik::AnchorLamp> {
    std::size_t operator()(tavik::AnchorLamp lamp) const noexcept {
        return std::hash<std::string_view>{}(tavik::anchorLampText(lamp));
    }
};
template <>
struct std::hash<tavik::AnchorActivity> {
    std::size_t operator()(tavik::AnchorActivity activity) const noexcept {
        return std::hash<std::string_view>{}(tavik::anchorActivityText(activity));
    }
};
