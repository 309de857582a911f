#pragma once
// The inbox's segment row: four chips (All, Needs attention, Sales,
// Automation activity) with their counts and a shared sliding capsule, then
// an overflow menu with Unread and, for the owner, Archive. It scrolls
// sideways without a bar when the column is narrow. It keeps no state: the
// caller hands it the segment and counts and hears the choice.
#include "core/messaging/os_segment.h"

#include <QWidget>

#include <array>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QScrollArea;

namespace tavik {

class ChipPillGroup;
class OSButton;
class OSChip;

class InboxSegments : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<OSSegment, 4> kChips{OSSegment::all, OSSegment::priority, OSSegment::sales,
                                                     OSSegment::automations};

    explicit InboxSegments(QWidget* parent = nullptr);

    void set(OSSegment active, const std::map<OSSegment, std::int64_t>& counts);
    std::function<void(OSSegment)> choose;

    // The overflow menu's entries for the current role and counts.
    struct Overflow {
        QString title;
        OSSegment segment;
    };
    std::vector<Overflow> overflow() const;
    const std::vector<OSChip*>& chips() const { return chips_; }
    OSButton* overflowButton() const { return more_; }

private:
    void popOverflow();

    QScrollArea* scroll_;
    ChipPillGroup* pill_;
    std::vector<OSChip*> chips_;
    OSButton* more_;
    std::map<OSSegment, std::int64_t> counts_;
};

}  // namespace tavik
