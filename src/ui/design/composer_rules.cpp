#include "ui/design/composer_rules.h"

#include <algorithm>
#include <cmath>

namespace tavik {

int ComposerRules::visibleLines(int lines) { return std::clamp(lines, kMinLines, kMaxLines); }

ComposerRules::ReturnAction ComposerRules::onReturn(bool shift, bool alt, bool control, bool meta, bool canSend) {
    if (control || meta) return ReturnAction::ignore;
    if (shift || alt) return ReturnAction::lineBreak;
    return canSend ? ReturnAction::send : ReturnAction::nothing;
}

double ComposerRules::sendFillOpacity(bool inverted, bool hovered, bool canSend) {
    if (!canSend) return inverted ? 0.3 : 0.32;
    return hovered ? 1.0 : 0.9;
}

double ComposerRules::sendGlyphSize(const std::string& glyph) { return glyph == "arrow.up" ? 15 : 12; }

std::string ComposerRules::sendAccessibleName(const std::string& glyph) {
    if (glyph == "clock") return "Schedule message";
    if (glyph == "stop.fill") return "Stop recording";
    return "Send message";
}

std::string ComposerRules::leadAccessibleName(const std::optional<std::string>& help, const std::string& glyph) {
    return help ? *help : glyph;
}

double ComposerRules::prominentFillOpacity(bool onDark, bool hovered) {
    if (onDark) return hovered ? 0.28 : 0.16;
    return hovered ? 1.0 : 0.85;
}

ComposerRules::Ring ComposerRules::ring(bool inverted, bool focused, bool refined) {
    if (inverted) return Ring::clear;
    if (focused) return Ring::accentDim;
    return refined ? Ring::refinedBlack : Ring::fieldRim;
}

double ComposerRules::wipeDuration(double wipeSlow) {
    // Values below 1 (and nonsense) count as 1.
    const double slow = std::isfinite(wipeSlow) ? std::max(wipeSlow, 1.0) : 1.0;
    return slow * 0.42;
}

}  // namespace tavik
