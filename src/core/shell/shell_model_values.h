#pragma once
// The values and small observed records the shell model holds: the board
// selection as the inspector shows it, palette results, read-out records and
// chrome geometry.
#include "core/util/observed.h"

#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct MetaField {
    std::string id;  // a UUID
    std::string label;
    std::string value;
    bool operator==(const MetaField&) const = default;
};

// The single selected board item as the inspector shows it.
struct SelectionInfo {
    std::string id;
    std::string title;
    std::optional<std::string> subtitle;
    std::optional<std::string> body;
    std::vector<MetaField> meta;
    int connectionCount = 0;
    bool operator==(const SelectionInfo&) const = default;
};

enum class PaletteKind { action, board, note, video, session, card };

struct PaletteResult {
    std::string id;
    PaletteKind kind = PaletteKind::action;
    std::string title;
    std::string sub;
    std::string snippet;
    std::optional<std::string> canvasId;
    std::optional<std::string> nodeId;
    std::optional<std::string> action;
    // Results are the same entry when their ids are.
    bool operator==(const PaletteResult& other) const { return id == other.id; }
};

struct AnalysisSubject {
    std::string id;
    std::string title;
    bool operator==(const AnalysisSubject&) const = default;
};

// A decoded image (a board card's thumbnail, a board preview): its pixel size
// and RGBA rows.
struct ThumbImage {
    int width = 0;
    int height = 0;
    std::string rgba;
    bool operator==(const ThumbImage&) const = default;
};

struct SupportContext {
    std::string world;
    std::string canvasId;
    std::string canvasName;
    int boards = 0;
};

struct ZoomBounds {
    double min = 0.2;
    double max = 2.5;
};

// The performance panel's figures.
struct PerfMetrics {
    Observed<double> fps{0.0};
    Observed<double> renderMs{0.0};
    Observed<bool> linkParked{true};
    Observed<int> framesDrawn{0};
};

struct ShellSize {
    double width = 0, height = 0;
    bool operator==(const ShellSize&) const = default;
};

// A rectangle in the overlay's coordinates; the right and bottom edges lie
// outside it.
struct ShellRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const ShellRect&) const = default;
};

// How far the board chrome has drifted from where it was laid out.
struct CanvasTelemetry {
    Observed<ShellSize> chromeDrift;
};

// The observatory view's flight.
struct ObservatoryMotion {
    Observed<double> p{0.0};
    Observed<bool> flying{false};
};

}  // namespace tavik
