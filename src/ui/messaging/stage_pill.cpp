#include "ui/messaging/stage_pill.h"

#include "core/messaging/inbox_icon_catalog.h"
#include "core/messaging/stage_tone.h"
#include "core/store/tavik_schema.h"
#include "ui/design/design_environment.h"
#include "ui/messaging/tag_art.h"

#include <QMenu>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tavik {

StagePillOS::StagePillOS(std::string stage, QString label, bool fitsInboxRow, Pick onPick, QWidget* parent)
    : OSButton(parent),
      stage_(std::move(stage)),
      label_(std::move(label)),
      fitsInboxRow_(fitsInboxRow),
      onPick_(std::move(onPick)) {
    if (onPick_) {
        useFeedback({OSFeedbackShape::rounded(8), true, std::nullopt, true});
        connect(this, &QAbstractButton::clicked, this, &StagePillOS::openMenu);
    } else {
        usePress();
        setFocusPolicy(Qt::NoFocus);
    }
    setSizePolicy(fitsInboxRow_ ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    refreshTexts();
}

void StagePillOS::setStage(std::string stage, QString label) {
    stage_ = std::move(stage);
    label_ = std::move(label);
    refreshTexts();
    updateGeometry();
    update();
}

PillPlate StagePillOS::plate(const std::string& stage, const QString& label, bool chevron) {
    PillPlate plate;
    plate.glyph = QString::fromStdString(InboxIconCatalog::stageAsset(stage));
    const StageRgb vivid = StageToneColors::vivid(StageStyle::tone(stage), true);
    plate.glyphTint = QColor(vivid.r, vivid.g, vivid.b);
    plate.label = label;
    plate.chevron = chevron;
    return plate;
}

QString StagePillOS::help(const std::string& stage, const QString& label) {
    const auto caption = TavikSchema::stageCaption(stage);
    return caption ? QString::fromStdString(*caption) : label;
}

void StagePillOS::refreshTexts() {
    const QString caption = help(stage_, label_);
    if (onPick_) {
        setToolTip(QStringLiteral("Change status. ") + caption);
        setAccessibleName(QStringLiteral("Status: ") + label_);
    } else {
        setToolTip(caption);
        setAccessibleName(label_);
    }
}

QMenu* StagePillOS::makeMenu(QWidget* parent) {
    if (!onPick_) return nullptr;
    auto* menu = new QMenu(parent);
    const double scale = TagArt::screenScale();
    for (const auto& stage : TavikSchema::stages()) {
        QAction* action = menu->addAction(QString::fromStdString(stage.label));
        action->setData(QString::fromStdString(stage.key));
        if (stage.key == stage_) {
            action->setIcon(
                QIcon(QPixmap::fromImage(Phosphor::tinted(QStringLiteral("checkmark"), 12, Qt::black, scale))));
        }
        // The pill may be gone by the time a menu shown elsewhere answers.
        connect(action, &QAction::triggered, this, [this, key = stage.key] {
            if (key != stage_) onPick_(key);
        });
    }
    return menu;
}

void StagePillOS::openMenu() {
    QMenu* menu = makeMenu(this);
    if (!menu) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

QSize StagePillOS::sizeHint() const {
    const QSizeF ideal = plate(stage_, label_, bool(onPick_)).idealSize();
    return {static_cast<int>(std::ceil(ideal.width())), static_cast<int>(std::ceil(ideal.height()))};
}

QSize StagePillOS::minimumSizeHint() const {
    if (!fitsInboxRow_) return sizeHint();
    // In a row the label may be cut down to its glyph.
    const QSize ideal = sizeHint();
    return {static_cast<int>(2 * PillPlate::kPadX + PillPlate::kGlyph + PillPlate::kSpacing + 12), ideal.height()};
}

bool StagePillOS::hitButton(const QPoint& pos) const { return onPick_ && OSButton::hitButton(pos); }

void StagePillOS::paintLabel(QPainter& p, const QRectF& rect) {
    plate(stage_, label_, bool(onPick_)).paint(p, rect, DesignEnvironment::appearance(this));
}

}  // namespace tavik
