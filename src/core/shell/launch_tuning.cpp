#include "core/shell/launch_tuning.h"

#include <locale.h>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace tavik {
namespace {

// The whole text as a C-locale floating-point number (decimal, hexadecimal,
// "inf", "nan", with an optional sign), whatever locale the process runs in.
std::optional<double> parseCNumber(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(text.c_str(), &end, cLocale);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

double slowMoFrom(const std::optional<std::string>& text) {
    if (!text) return LaunchTuning::kMinSlowMo;
    const auto value = parseCNumber(*text);
    if (!value || std::isnan(*value)) return LaunchTuning::kMinSlowMo;
    return std::clamp(*value, LaunchTuning::kMinSlowMo, LaunchTuning::kMaxSlowMo);
}

}  // namespace

LaunchTuning::LaunchTuning(const Lookup& environment) {
    hold_ = environment(kHoldVariable) == std::optional<std::string>("1");
    exitSlowMo_ = slowMoFrom(environment(kSlowVariable));
}

const LaunchTuning& LaunchTuning::shared() {
    static const LaunchTuning tuning([](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    });
    return tuning;
}

}  // namespace tavik
