#include "ui/design/field_sheet.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"

namespace tavik {

QString FieldSheet::of(const QWidget* where, double radius, int padY, int padX) {
    const auto css = [where](const DynamicColor& c) {
        return DesignEnvironment::resolve(c, where).name(QColor::HexArgb);
    };
    return QStringLiteral(
               "QLineEdit { background: %1; border: 1px solid %2; border-radius: %3px; padding: %4px %5px; "
               "color: %6; }")
        .arg(css(OS::field()), css(OS::fieldRim()))
        .arg(radius)
        .arg(padY)
        .arg(padX)
        .arg(css(OS::text()));
}

}  // namespace tavik
