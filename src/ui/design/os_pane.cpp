#include "ui/design/os_pane.h"

#include <cmath>

namespace tavik {

OSPane::OSPane(QWidget* content, std::optional<double> width, QWidget* parent)
    : PaneMaterialFrame(content, PaneMaterial(OSFeedbackShape::rounded(kCornerRadius), true), parent), width_(width) {
    if (width_) {
        setFixedWidth(int(std::lround(*width_)));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
}

}  // namespace tavik
