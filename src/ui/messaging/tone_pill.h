#pragma once
// A label tinted with a stage tone: an optional symbol and the label in the
// tone's colour on a wash of the same colour. `PillWidth` caps a pill's
// width: without a cap the pill keeps its ideal width; with one it may be at
// most that wide and its content hugs the leading edge.
#include "core/messaging/stage_tone.h"
#include "ui/design/dynamic_color.h"

#include <QWidget>

#include <optional>

namespace tavik {

struct PillWidth {
    std::optional<double> max;
    void apply(QWidget* pill) const;
};

class TonePill : public QWidget {
    Q_OBJECT
public:
    TonePill(QString label, StageTone tone, std::optional<QString> glyph = std::nullopt,
             std::optional<double> maxWidth = std::nullopt, QWidget* parent = nullptr);

    static constexpr double kPadX = 7;
    static constexpr double kPadY = 3;
    static constexpr double kSpacing = 4;
    static constexpr double kGlyph = 8.5;

    static QSizeF idealSize(const QString& label, bool glyph);
    static void paint(QPainter& p, const QRectF& rect, const QString& label, StageTone tone,
                      const std::optional<QString>& glyph, Appearance look);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
    StageTone tone_;
    std::optional<QString> glyph_;
};

}  // namespace tavik
