#pragma once
// The reply urgency of a conversation row, ordered from resting to expiring.
// The inbox queries compute it; this only names the steps and their reasons.
#include <compare>
#include <optional>
#include <string>

namespace tavik {

class Urgency {
public:
    enum Value { resting = 0, due = 1, closing = 2, expiring = 3 };

    constexpr Urgency(Value v) : value_(v) {}
    // Only 0 to 3 name an urgency.
    static std::optional<Urgency> fromRaw(int raw) {
        if (raw < 0 || raw > 3) return std::nullopt;
        return Urgency(static_cast<Value>(raw));
    }

    constexpr int rawValue() const { return value_; }
    constexpr Value value() const { return value_; }

    std::optional<std::string> reason() const {
        switch (value_) {
            case resting:
                return std::nullopt;
            case due:
                return std::string("past its stage SLA");
            case closing:
                return std::string("window closes in under 4 hours");
            case expiring:
                return std::string("window closes within the hour");
        }
        return std::nullopt;
    }
    // Urgencies never raise a card; kept so callers can ask.
    constexpr std::optional<int> elevation() const { return std::nullopt; }

    friend constexpr bool operator==(Urgency a, Urgency b) { return a.value_ == b.value_; }
    friend constexpr std::strong_ordering operator<=>(Urgency a, Urgency b) { return a.value_ <=> b.value_; }

private:
    Value value_;
};

}  // namespace tavik
