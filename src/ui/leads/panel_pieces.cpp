#include "ui/leads/panel_pieces.h"

#include "core/util/delay_scheduler.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "ui/design/animated_value.h"
#include "ui/design/charcoal_palette.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion_ui.h"
#include "ui/design/os.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/row_hover.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"
#include "ui/leads/lead_panel_mark.h"
#include "ui/messaging/stage_color.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavik {

// ---- PanelCard --------------------------------------------------------------

PanelCard::PanelCard(QWidget* content, std::optional<QColor> fill, std::optional<QColor> rim, QWidget* parent)
    : QWidget(parent), content_(content), fill_(std::move(fill)), rim_(std::move(rim)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content_) layout->addWidget(content_);
}

PanelCard::Look PanelCard::look(bool refined, const std::optional<QColor>& fill, const std::optional<QColor>& rim,
                                const QWidget* where) {
    Look l;
    l.radius = refined ? 20 : 14;
    l.fill = fill ? *fill : refined ? PanelColor::surface() : DesignEnvironment::resolve(OS::paper(), where);
    l.rim = rim ? *rim : refined ? QColor(Qt::transparent) : DesignEnvironment::resolve(OS::rule(), where);
    return l;
}

PanelCard::Look PanelCard::currentLook() const {
    return look(DesignEnvironment::inboxWorkspaceStyle(this), fill_, rim_, this);
}

void PanelCard::paint(QPainter& p, const QRectF& rect, const Look& look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, look.radius, look.radius);
    p.fillPath(shape, look.fill);
    if (look.rim.alpha() > 0) {
        // Inside the edge: inset by half the line width.
        const double half = kRimWidth / 2;
        QPainterPath rim;
        rim.addRoundedRect(rect.adjusted(half, half, -half, -half), look.radius - half, look.radius - half);
        p.setPen(QPen(look.rim, kRimWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rim);
    }
    p.restore();
}

void PanelCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), currentLook());
}

// ---- CopyButton -------------------------------------------------------------

CopyButton::CopyButton(const QString& value, DelayScheduler* scheduler, QWidget* parent)
    : OSButton(parent), value_(value), scheduler_(scheduler), check_(new AnimatedValue(0, this)) {
    if (!scheduler_) {
        ownTimers_ = std::make_unique<QtDelayScheduler>();
        scheduler_ = ownTimers_.get();
    }
    useFeedback({OSFeedbackShape::rounded(6), false, std::nullopt, true});
    setFixedSize(kSide, kSide);
    setToolTip(QStringLiteral("Copy"));
    setAccessibleName(QStringLiteral("Copy"));
    RowHoverAction::attach(this, [this](bool on) {
        hovered_ = on && isEnabled();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, &CopyButton::copy);
}

CopyButton::~CopyButton() = default;

void CopyButton::copy() {
    // A fresh mime object replaces every format the clipboard held, not only
    // its plain text.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    auto* data = new QMimeData;
    data->setText(value_);
    clipboard->setMimeData(data);
    setDone(true);
    QPointer<CopyButton> self(this);
    scheduler_->after(kCheckSeconds, [self] {
        if (self) self->setDone(false);
    });
}

void CopyButton::setDone(bool on) {
    if (done_ == on) return;
    done_ = on;
    setToolTip(on ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    check_->set(on ? 1 : 0, MotionUI::spring());
    update();
}

QString CopyButton::symbolName() const { return done_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"); }

QColor CopyButton::symbolColor() const {
    if (done_) return StageColor::of(StageTone::good, this);
    return DesignEnvironment::resolve(hovered_ ? OS::text() : OS::faint(), this);
}

QColor CopyButton::washColor() const {
    if (!hovered_ || done_) return Qt::transparent;
    return OS::isLight() ? QColor(0, 0, 0, qRound(255 * 0.0248)) : QColor(255, 255, 255, qRound(255 * 0.04));
}

void CopyButton::paintLabel(QPainter& p, const QRectF& rect) {
    QPainterPath wash;
    wash.addRoundedRect(rect, 6, 6);
    p.fillPath(wash, washColor());
    // The symbol swaps at once; the spring gives the new one a small settle.
    const double s = 0.85 + 0.15 * std::clamp(done_ ? check_->value() : 1 - check_->value(), 0.0, 1.2);
    p.save();
    p.translate(rect.center());
    p.scale(s, s);
    p.translate(-rect.center());
    SymbolView::paint(p, symbolName(), 11, symbolColor(), rect);
    p.restore();
}

// ---- LeadNextStep -----------------------------------------------------------

namespace {

QColor nextStepInk() { return CharcoalPalette::ink(); }
QColor nextStepDim() { return CharcoalPalette::silver(); }

}  // namespace

LeadNextStep::LeadNextStep(const QString& next, const QString& title, bool stale, const std::string& personId,
                           QWidget* parent)
    : QWidget(parent), next_(next), title_(title), stale_(stale), personId_(personId), preview_(new OSButton(this)) {
    setObjectName(QStringLiteral("leadNextStep"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(9);

    auto* heading = new QWidget(this);
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new LeadPanelIcon(LeadPanelMark::send, 16, heading);
    icon->setColor(nextStepDim());
    row->addWidget(icon);
    auto* titleText = new TextBlock(title_, DisplayFont::systemFont(12, QFont::DemiBold), nextStepDim(), heading);
    titleText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(titleText, 1);
    column->addWidget(heading);

    auto* body = new TextBlock(next_, DisplayFont::systemFont(13, QFont::Normal), nextStepInk(), this);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setLineSpacing(3);
    body->setObjectName(QStringLiteral("nextStepText"));
    column->addWidget(body);

    if (stale_) {
        staleNote_ = new TextBlock(QString::fromUtf8(kStaleNote), DisplayFont::systemFont(11, QFont::Normal),
                                   nextStepDim(), this);
        staleNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        column->addWidget(staleNote_);
    }

    const QString label = QString::fromUtf8(kPreview);
    const QFont font = DisplayFont::systemFont(12, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    constexpr double kSymbol = 12;
    constexpr double kGap = 5;
    preview_->useFeedback({OSFeedbackShape::capsule(), true, QColor(Qt::white), true});
    preview_->setAccessibleName(label);
    preview_->setFixedSize(static_cast<int>(std::ceil(11 + kSymbol + kGap + metrics.horizontalAdvance(label) + 11)),
                           static_cast<int>(std::ceil(metrics.height() + 14)));
    preview_->setLabelPainter([label, font](QPainter& p, const QRectF& r) {
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, QColor(255, 255, 255, qRound(255 * 0.10)));
        double x = r.left() + 11;
        SymbolView::paint(p, QStringLiteral("arrow.up.left"), kSymbol, nextStepInk(),
                          QRectF(x, r.top(), kSymbol, r.height()));
        x += kSymbol + kGap;
        p.setFont(font);
        p.setPen(nextStepInk());
        p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    });
    connect(preview_, &QAbstractButton::clicked, this, &LeadNextStep::previewReply);
    column->addWidget(preview_, 0, Qt::AlignLeft);
    // On charcoal: the kit's buttons pick their on-charcoal feedback.
    DesignEnvironment::setOnCharcoal(this, true);
}

void LeadNextStep::previewReply() {
    NotificationCenter::defaultCenter().post(workspace::inboxDraftReply,
                                             {{workspace::kObjectKey, personId_}, {"kind", "direct"}});
}

void LeadNextStep::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, CharcoalPalette::siteTop());
    g.setColorAt(1, CharcoalPalette::siteBottom());
    p.fillPath(shape, g);
}

}  // namespace tavik
