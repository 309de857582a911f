#pragma once
// A pane: content laid on the pane material with a rounded outline of radius
// 16 and a rim. It takes all the height it is offered and, without a width,
// all the width; with one it is exactly that wide.
#include "ui/design/pane_material.h"

#include <optional>

namespace tavik {

class OSPane : public PaneMaterialFrame {
    Q_OBJECT
public:
    static constexpr double kCornerRadius = 16;

    explicit OSPane(QWidget* content = nullptr, std::optional<double> width = std::nullopt, QWidget* parent = nullptr);

    std::optional<double> paneWidth() const { return width_; }

private:
    std::optional<double> width_;
};

}  // namespace tavik
