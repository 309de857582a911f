#include "ui/leads/removable_tag.h"

#include "core/messaging/inbox_icon_catalog.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/os_popover.h"
#include "ui/leads/signal_detail_popover.h"
#include "ui/leads/tag_row.h"
#include "ui/messaging/pill_plate.h"
#include "ui/messaging/tag_glyph.h"
#include "ui/messaging/tag_pill.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tavik {
namespace {

constexpr double kRemovablePadX = 8;
constexpr double kRemoveGlyph = 9;

std::optional<QString> qFacet(const std::optional<std::string>& facet) {
    if (!facet) return std::nullopt;
    return QString::fromStdString(*facet);
}

}  // namespace

RemovableTag::RemovableTag(std::string person, int revision, ThreadTag tag, std::function<bool()> remove, LeadEnv env,
                           QWidget* parent)
    : QWidget(parent),
      person_(std::move(person)),
      revision_(revision),
      tag_(std::move(tag)),
      remove_(std::move(remove)),
      env_(env) {
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QString label = QString::fromStdString(tag_.label);
    const std::optional<QString> art = TagGlyph::forTag(label);
    const std::optional<QString> facet = qFacet(tag_.facet);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kRemovablePadX), int(PillPlate::kPadY), int(kRemovablePadX), int(PillPlate::kPadY));
    row->setSpacing(int(kGap));

    main_ = new OSButton(this);
    main_->usePress();
    main_->setAccessibleName("Why " + label + "?");
    const QFontMetricsF fm(PillPlate::labelFont());
    const double artWidth = art ? kArt + kGap : 0;
    main_->setFixedSize(int(std::ceil(artWidth + fm.horizontalAdvance(label))), int(PillPlate::kGlyph));
    main_->setLabelPainter([this, art, label, facet, artWidth](QPainter& p, const QRectF& r) {
        const Appearance look = DesignEnvironment::appearance(this);
        if (art)
            TagGlyph::paint(p, QRectF(r.left(), r.top(), kArt, r.height()), *art, kArt, QStringLiteral("tag"),
                            TagPillOS::glyphTint(label, facet, look));
        p.setFont(PillPlate::labelFont());
        p.setPen(OS::text().resolve(look));
        p.drawText(r.adjusted(artWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label);
    });
    connect(main_, &QAbstractButton::clicked, this, [this] { openDetail(); });
    row->addWidget(main_);

    removeButton_ = new OSButton(this);
    removeButton_->useFeedback({.shape = OSFeedbackShape::circle()});
    removeButton_->setAccessibleName(QStringLiteral("Remove tag"));
    removeButton_->setToolTip(QStringLiteral("Remove tag"));
    removeButton_->setFixedSize(int(PillPlate::kGlyph), int(PillPlate::kGlyph));
    removeButton_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        SymbolView::paint(p, QStringLiteral("xmark"), kRemoveGlyph, DesignEnvironment::resolve(OS::faint(), this), r);
    });
    connect(removeButton_, &QAbstractButton::clicked, this, [this] { removeNow(); });
    // Keeps its place while hidden, so the strip does not reflow on hover.
    QSizePolicy keep = removeButton_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    removeButton_->setSizePolicy(keep);
    removeButton_->hide();
    row->addWidget(removeButton_);

    setToolTip(tooltip(tag_, false));
}

QString RemovableTag::tooltip(const ThreadTag& tag, bool hovered) {
    const QString label = QString::fromStdString(tag.label);
    if (!tag.why.empty())
        return QString::fromUtf8("Tavik tagged this \u2014 \u201C") + QString::fromStdString(tag.why) +
               QString::fromUtf8("\u201D");
    return hovered ? "Remove " + label : label;
}

SignalDetailPopover* RemovableTag::openDetail() {
    if (detail_) return detail_;
    auto* popover = new SignalDetailPopover(person_, revision_, tag_, remove_, env_);
    OSPopover* popup = OSPopover::open(main_, popover);
    connect(popover, &SignalDetailPopover::dismissRequested, popup, &QWidget::close);
    detail_ = popover;
    return popover;
}

void RemovableTag::removeNow() {
    if (remove_ && remove_()) return;
    openDetail();
}

void RemovableTag::setHovered(bool on) {
    on = on && isEnabled();
    if (hovered_ == on) return;
    hovered_ = on;
    removeButton_->setVisible(on);
    setToolTip(tooltip(tag_, on));
    update();
}

bool RemovableTag::event(QEvent* e) {
    switch (e->type()) {
        case QEvent::HoverEnter:
            setHovered(true);
            break;
        case QEvent::HoverLeave:
            setHovered(false);
            break;
        case QEvent::EnabledChange:
            if (!isEnabled()) setHovered(false);
            break;
        default:
            break;
    }
    return QWidget::event(e);
}

void RemovableTag::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
    p.setBrush(DesignEnvironment::resolve(hovered_ ? OS::card() : OS::paper(), this));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

}  // namespace tavik
