#pragma once
// A text button on the kit's rounded feedback: words after an optional
// glyph, in a colour read when drawn (so it follows the look), sized to fit.
#include "ui/design/os_button.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

namespace tavik {

struct OSTextButton {
    using Ink = std::function<QColor(const QWidget*)>;
    static OSButton* make(const QString& glyph, const QString& text, const QFont& font, Ink ink,
                          QWidget* parent = nullptr);
};

}  // namespace tavik
