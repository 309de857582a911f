#include "ui/messaging/preset_chip.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/row_hover.h"
#include "ui/design/symbol_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>
#include <utility>

namespace tavik {
namespace {

const QFont& presetNameFont(bool on) {
    static const QFont regular = OS::tavikText(PresetChip::kName);
    static const QFont medium = OS::tavikText(PresetChip::kName, QFont::Medium);
    return on ? medium : regular;
}

// The remove button draws nothing at all while it is to stay invisible, its
// press and hover feedback included; it keeps its place in the row.
class PresetRemoveButton : public OSButton {
public:
    explicit PresetRemoveButton(QWidget* parent) : OSButton(parent) {}
    void setShown(bool shown) {
        if (shown == shown_) return;
        shown_ = shown;
        update();
    }
    bool shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (shown_) OSButton::paintEvent(e);
    }

private:
    bool shown_ = false;
};

}  // namespace

PresetChip::PresetChip(InboxPreset preset, bool on, std::function<void()> apply, std::function<void()> remove,
                       QWidget* parent)
    : QWidget(parent), preset_(std::move(preset)), on_(on), chip_(new OSButton(this)) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    chip_->useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true});
    chip_->setHitShape(OSFeedbackShape::capsule());
    chip_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    chip_->setAccessibleName(QString::fromStdString(preset_.name));
    if (on_) chip_->setAccessibleDescription(QStringLiteral("selected"));
    chip_->setLabelPainter([this](QPainter& p, const QRectF& r) { paintChipLabel(p, r); });
    connect(chip_, &QAbstractButton::clicked, this, [apply = std::move(apply)] {
        if (apply) apply();
    });
    row->addWidget(chip_, 1);

    if (remove) {
        auto* button = new PresetRemoveButton(this);
        remove_ = button;
        remove_->useFeedback({.shape = OSFeedbackShape::circle(), .hover = true});
        remove_->setHitShape(OSFeedbackShape::circle());
        remove_->setFixedSize(int(kRemoveWidth), int(kRemoveHeight));
        remove_->setFocusPolicy(Qt::StrongFocus);
        remove_->setToolTip(QStringLiteral("Remove saved view"));
        remove_->setAccessibleName(QStringLiteral("Remove ") + QString::fromStdString(preset_.name) +
                                   QStringLiteral(" saved view"));
        remove_->setLabelPainter([this](QPainter& p, const QRectF& r) {
            SymbolView::paint(p, QStringLiteral("xmark"), 8, DesignEnvironment::resolve(OS::faint(), this), r);
        });
        remove_->installEventFilter(this);
        connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
        row->addWidget(remove_, 0, Qt::AlignVCenter);
        row->addSpacing(int(kRemoveTrail));
    }
    RowHoverAction::attach(this, [this](bool on) {
        hovered_ = on;
        refreshRemove();
    });
}

bool PresetChip::removeVisible() const { return remove_ && static_cast<PresetRemoveButton*>(remove_)->shown(); }

void PresetChip::refreshRemove() {
    if (remove_) static_cast<PresetRemoveButton*>(remove_)->setShown(hovered_ || removeFocused_);
}

bool PresetChip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == remove_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        removeFocused_ = event->type() == QEvent::FocusIn;
        refreshRemove();
    }
    return QWidget::eventFilter(watched, event);
}

QSize PresetChip::sizeHint() const {
    const QFontMetricsF m(presetNameFont(on_));
    double w = kLead + kGlyph + kSpacing + m.horizontalAdvance(QString::fromStdString(preset_.name));
    w += remove_ ? kTrailRemovable + kRemoveWidth + kRemoveTrail : kTrailPlain;
    return {int(std::ceil(w)), int(kHeight)};
}

QSize PresetChip::minimumSizeHint() const {
    const double w =
        kLead + kGlyph + kSpacing + (remove_ ? kTrailRemovable + kRemoveWidth + kRemoveTrail : kTrailPlain);
    return {int(std::ceil(w)), int(kHeight)};
}

void PresetChip::paintChipLabel(QPainter& p, const QRectF& r) {
    const QColor ink = DesignEnvironment::resolve(on_ ? OS::text() : OS::dim(), this);
    const double trail = remove_ ? kTrailRemovable : kTrailPlain;
    const QRectF line = r.adjusted(kLead, 0, -trail, 0);
    SymbolView::paint(p, QString::fromStdString(preset_.glyph), kGlyph, ink,
                      QRectF(line.left(), line.center().y() - kGlyph / 2, kGlyph, kGlyph));
    const QRectF name = line.adjusted(kGlyph + kSpacing, 0, 0, 0);
    const QFontMetricsF m(presetNameFont(on_));
    p.setFont(presetNameFont(on_));
    p.setPen(ink);
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
               m.elidedText(QString::fromStdString(preset_.name), Qt::ElideRight, std::max(0.0, name.width())));
}

void PresetChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Stroked inside the capsule's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    if (on_) {
        p.setPen(Qt::NoPen);
        p.setBrush(DesignEnvironment::resolve(OS::field(), this));
        p.drawRoundedRect(box, radius, radius);
    }
    p.setPen(QPen(on_ ? DesignEnvironment::resolve(OS::fieldRim(), this) : OS::hairline(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, radius, radius);
}

}  // namespace tavik
