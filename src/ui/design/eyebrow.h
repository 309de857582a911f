#pragma once
// The small upper-case label above section titles.
#include "ui/design/text_block.h"

#include <optional>

namespace tavik {

class Eyebrow : public TextBlock {
    Q_OBJECT
public:
    explicit Eyebrow(const QString& text, std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    // The secondary colour used without a tint.
    static QColor secondary();
};

}  // namespace tavik
