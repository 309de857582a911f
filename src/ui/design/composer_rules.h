#pragma once
// The decisions of the shared composer that do not need a screen: when
// Return or a click may send, how far the field grows, how the send button
// looks, and how the takeover wipe moves.
#include "ui/design/motion.h"

#include <optional>
#include <string>

namespace tavik {

struct ComposerRules {
    static constexpr int kMinLines = 1;
    static constexpr int kMaxLines = 6;  // beyond this the field scrolls

    // Lines the field shows for a text laid out in `lines` lines.
    static int visibleLines(int lines);

    // Return in the field: without modifiers it submits (sending only when
    // allowed, never typing a line break); with Shift (or Alt) it types a
    // line break; with Control or Meta the field ignores it.
    enum class ReturnAction { send, nothing, lineBreak, ignore };
    static ReturnAction onReturn(bool shift, bool alt, bool control, bool meta, bool canSend);

    // The send button runs `send` only while sending is allowed.
    static bool clickSends(bool canSend) { return canSend; }

    // Fill of the send button's circle.
    static double sendFillOpacity(bool inverted, bool hovered, bool canSend);
    // Point size of the send glyph: 15 for the arrow, 12 otherwise.
    static double sendGlyphSize(const std::string& glyph);
    static std::string sendAccessibleName(const std::string& glyph);

    // Lead glyph: its accessibility label is the help text, else the glyph name.
    static std::string leadAccessibleName(const std::optional<std::string>& help, const std::string& glyph);

    // Glyph buttons.
    static double glyphFrame(bool prominent) { return prominent ? 34 : 30; }
    static double glyphSize(bool prominent) { return prominent ? 13 : 14; }
    static double prominentFillOpacity(bool onDark, bool hovered);

    // Capsule.
    static double minHeight(bool refined) { return refined ? 58 : 52; }
    enum class Ring { clear, accentDim, refinedBlack, fieldRim };
    static Ring ring(bool inverted, bool focused, bool refined);

    // The wipe between the field and the takeover.
    static double wipeDuration(double wipeSlow);
    static CubicBezier wipeCurve() { return {0.32, 0.72, 0, 1}; }
    static MotionCurve wipeMotion(double wipeSlow) { return MotionCurve::timing(wipeCurve(), wipeDuration(wipeSlow)); }
};

}  // namespace tavik
