#include "ui/board/pen.h"

#include <QPainter>

namespace tavik {

FontMeasurer::FontMeasurer(const QFont& font, const QPainter* painter) : font_(font), painter_(painter) {}
double FontMeasurer::width(std::string_view) const { return 0; }

Pen::Pen(QPainter& painter) : painter_(painter) {}
double Pen::text(std::string_view, double, double, const QFont&, const QColor&, PenAlign, bool, double) { return 0; }
double Pen::measure(std::string_view, const QFont&) const { return 0; }
std::vector<std::string> Pen::wrap(std::string_view, const QFont&, double, int) const { return {}; }
std::string Pen::ellipsize(std::string_view, const QFont&, double) const { return {}; }
void Pen::gradientText(std::string_view, double, double, const QFont&, const GradientStops&, PenAlign, bool) {}
QPainterPath Pen::corner(const QRectF&, double) { return {}; }
QPainterPath Pen::roundRectPath(double, double, double, double, double) const { return {}; }
void Pen::fillRoundRect(double, double, double, double, double, const QColor&) {}
void Pen::strokeRoundRect(double, double, double, double, double, const QColor&, double) {}
void Pen::fillRect(double, double, double, double, const QColor&) {}
void Pen::line(double, double, double, double, const QColor&, double) {}
void Pen::fillPath(const QPainterPath&, const QColor&, const std::optional<PenShadow>&) {}
std::optional<QGradientStops> Pen::makeGradient(const GradientStops&) { return std::nullopt; }
void Pen::vGradient(double, double, double, double, const GradientStops&) {}
void Pen::glyph(std::string_view, double, double, double, const QColor&) {}
void Pen::symbol(std::string_view, double, double, double, const QColor&) {}
void Pen::drawContain(const QImage&, double, double, double, double) {}
void Pen::drawCover(const QImage&, double, double, double, double) {}
std::string fitOneLine(Pen&, std::string_view, const QFont&, double) { return {}; }

}  // namespace tavik
