#pragma once
// The look of a plain text field of the kit: `OS.field` fill, a 1-point
// `OS.fieldRim` outline inside a rounded rectangle, `OS.text` words, as a
// style sheet for a QLineEdit in the look of the place it is drawn.
#include <QString>

class QWidget;

namespace tavik {

struct FieldSheet {
    static QString of(const QWidget* where, double radius, int padY, int padX);
};

}  // namespace tavik
