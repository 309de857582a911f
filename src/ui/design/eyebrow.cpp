#include "ui/design/eyebrow.h"

#include "ui/design/os.h"

namespace tavik {

Eyebrow::Eyebrow(const QString& text, std::optional<QColor> tint, QWidget* parent)
    : TextBlock(text.toUpper(), OS::tavikText(11, QFont::DemiBold), tint.value_or(secondary()), parent) {
    setAlignment(Qt::AlignLeft);
    setTracking(1.3);
}

// The platform's secondary style: the text colour at reduced strength.
QColor Eyebrow::secondary() { return OS::dim().light; }

}  // namespace tavik
