#include "ui/messaging/tag_pill.h"

#include "core/messaging/stage_tone.h"
#include "ui/design/appearance.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/messaging/tag_glyph.h"

#include <QPainter>

#include <cmath>
#include <utility>

namespace tavik {

TagPillOS::TagPillOS(QString label, bool fitsInboxRow, std::optional<QString> facet, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), fitsInboxRow_(fitsInboxRow), facet_(std::move(facet)) {
    setSizePolicy(fitsInboxRow_ ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label_);
    connect(&OSAppearance::shared(), &OSAppearance::changed, this, qOverload<>(&QWidget::update));
}

QColor TagPillOS::glyphTint(const QString& label, const std::optional<QString>& facet, Appearance look) {
    const std::string facetText = facet ? facet->toStdString() : std::string();
    const auto tone =
        TagTone::tone(label.toStdString(), facet ? std::optional<std::string_view>(facetText) : std::nullopt);
    if (!tone) return OS::dim().resolve(look);
    const StageRgb vivid = StageToneColors::vivid(*tone, true);
    return {vivid.r, vivid.g, vivid.b};
}

PillPlate TagPillOS::plate(const QString& label, const std::optional<QString>& facet, Appearance look) {
    PillPlate plate;
    if (auto art = TagGlyph::forTag(label)) {
        plate.glyph = *art;
        plate.fallback = QStringLiteral("tag");
        plate.glyphTint = glyphTint(label, facet, look);
    }
    plate.label = label;
    return plate;
}

QSize TagPillOS::sizeHint() const {
    const QSizeF ideal = plate(label_, facet_, Appearance::aqua).idealSize();
    return {static_cast<int>(std::ceil(ideal.width())), static_cast<int>(std::ceil(ideal.height()))};
}

QSize TagPillOS::minimumSizeHint() const {
    if (!fitsInboxRow_) return sizeHint();
    return {static_cast<int>(2 * PillPlate::kPadX + PillPlate::kGlyph + PillPlate::kSpacing + 12), sizeHint().height()};
}

void TagPillOS::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Appearance look = DesignEnvironment::appearance(this);
    plate(label_, facet_, look).paint(p, QRectF(rect()), look);
}

}  // namespace tavik
