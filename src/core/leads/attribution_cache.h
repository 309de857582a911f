#pragma once
// Bookings and revenue attributed to automations, as the link attribution
// report gives them, cached per time window. Reading never fetches: a window
// nobody has filled answers nothing, and readers count that as zero.
//
// Link attribution is not part of this program yet, so in a running program
// the cache stays empty (the first miss says so once in the health log);
// tests fill it to exercise the readers.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct AttributionReport {
    // Currency code ("USD") to cents.
    using Revenue = std::map<std::string, std::int64_t>;

    struct Row {
        std::string id;  // automation id; an arm letter inside `variants`
        std::int64_t bookings = 0;
        Revenue revenue;
        std::vector<Row> variants;  // one per A/B arm
        bool operator==(const Row&) const = default;
    };
    struct Total {
        Revenue revenue;
        bool operator==(const Total&) const = default;
    };

    std::vector<Row> automations;
    Total automationTotal;
    bool operator==(const AttributionReport&) const = default;

    // The cents of one currency in a revenue map; 0 when absent.
    static std::int64_t cents(const Revenue& revenue, const std::string& currency = "USD");
};

class AttributionCache {
public:
    AttributionCache() = delete;

    static constexpr const char* kNoAttributionNote =
        "Automation bookings and revenue read 0 until link attribution exists.";

    // The report cached for exactly this window (seconds since 1970), or
    // nothing. Safe from any thread.
    static std::optional<AttributionReport> report(double from, double to);

    // Test seams: put a report for a window, and empty the cache (which also
    // lets the missing-attribution note be made again).
    static void installForTesting(double from, double to, AttributionReport report);
    static void resetForTesting();
};

}  // namespace tavik
