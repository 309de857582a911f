#include "ui/automations/automation_sync_indicator.h"

#include "core/automations/automation_sync.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_popover.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <thread>

namespace tavik {
namespace {

const QString kNotSyncedText = QStringLiteral("Changes not synced");
const QString kSyncingText = QStringLiteral("Syncing changes\u2026");
constexpr double kBadgeSymbol = 12;
constexpr double kBadgeGap = 4;
constexpr int kPopoverWidth = 320;
constexpr int kPopoverMargin = 20;
constexpr int kPopoverSpacing = 12;

// The system's caption, headline and callout sizes.
QFont badgeCaptionFont() { return OS::tavikText(10); }
QFont badgeHeadlineFont() { return OS::tavikText(13, QFont::DemiBold); }
QFont badgeCalloutFont() { return OS::tavikText(12); }

QSize badgeSize(const QString& text) {
    const QFontMetricsF metrics(badgeCaptionFont());
    return {static_cast<int>(std::ceil(kBadgeSymbol + kBadgeGap + metrics.horizontalAdvance(text))),
            static_cast<int>(std::ceil(std::max(kBadgeSymbol, metrics.height())))};
}

// A symbol and its words in the caption font, in one colour.
void paintBadge(QPainter& p, const QRectF& r, const QString& symbol, const QString& text, const QColor& ink) {
    p.setRenderHint(QPainter::Antialiasing);
    SymbolView::paint(p, symbol, kBadgeSymbol, ink, QRectF(r.left(), r.top(), kBadgeSymbol, r.height()));
    const double x = r.left() + kBadgeSymbol + kBadgeGap;
    p.setFont(badgeCaptionFont());
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The syncing state: words, not a button.
class SyncingBadge final : public QWidget {
public:
    explicit SyncingBadge(QWidget* parent) : QWidget(parent) {
        setAccessibleName(kSyncingText);
        setFixedSize(badgeSize(kSyncingText));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintBadge(p, rect(), QStringLiteral("icloud.and.arrow.up"), kSyncingText,
                   DesignEnvironment::resolve(OS::dim(), this));
    }
};

QLabel* popoverLine(const QString& text, const QFont& font, const DynamicColor& ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesignEnvironment::resolve(ink, parent));
    label->setPalette(palette);
    return label;
}

OSButton* makeRetryButton(QWidget* parent) {
    const QString text = QStringLiteral("Retry sync");
    const QFont font = badgeCalloutFont();
    const QFontMetricsF metrics(font);
    auto* button = new OSButton(parent);
    button->useFeedback({OSFeedbackShape::rounded(6), true, std::nullopt, true});
    button->setAccessibleName(text);
    button->setFixedSize(
        static_cast<int>(std::ceil(10 + kBadgeSymbol + kBadgeGap + metrics.horizontalAdvance(text) + 10)),
        static_cast<int>(std::ceil(5 + metrics.height() + 5)));
    button->setLabelPainter([button, text, font](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(r, 6, 6);
        p.fillPath(shape, DesignEnvironment::resolve(OS::field(), button));
        const QColor ink = DesignEnvironment::resolve(OS::text(), button);
        SymbolView::paint(p, QStringLiteral("arrow.clockwise"), kBadgeSymbol, ink,
                          QRectF(r.left() + 10, r.top(), kBadgeSymbol, r.height()));
        const double x = r.left() + 10 + kBadgeSymbol + kBadgeGap;
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    });
    return button;
}

}  // namespace

AutomationSyncIndicator::AutomationSyncIndicator(DelayScheduler* scheduler, QWidget* parent)
    : QWidget(parent), scheduler_(scheduler) {
    if (!scheduler_) {
        ownTimers_ = std::make_unique<QtDelayScheduler>();
        scheduler_ = ownTimers_.get();
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    failed_ = new OSButton(this);
    failed_->useFeedback({OSFeedbackShape::rounded(4), true, std::nullopt, true});
    failed_->setAccessibleName(kNotSyncedText);
    failed_->setFixedSize(badgeSize(kNotSyncedText));
    failed_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        paintBadge(p, r, QStringLiteral("exclamationmark.icloud"), kNotSyncedText,
                   DesignEnvironment::resolve(OS::dim(), failed_));
    });
    connect(failed_, &QAbstractButton::clicked, this, [this] { openFailure(); });
    syncing_ = new SyncingBadge(this);
    row->addWidget(failed_);
    row->addWidget(syncing_);
    failed_->hide();
    syncing_->hide();

    refresh();
    keepReading();
}

AutomationSyncIndicator::~AutomationSyncIndicator() = default;

QString AutomationSyncIndicator::text() const {
    switch (state_) {
        case State::failed:
            return kNotSyncedText;
        case State::syncing:
            return kSyncingText;
        case State::idle:
            break;
    }
    return {};
}

bool AutomationSyncIndicator::parked() const {
    const auto released = DesignEnvironment::roomReleased(this);
    return released.has_value() && !*released;
}

void AutomationSyncIndicator::refresh() {
    if (parked()) {
        display(State::idle, {});
        return;
    }
    const QString lastPush = QString::fromStdString(AutomationSync::statusText("lastPush"));
    const bool pushing = AutomationSync::status().mutate([](const nlohmann::json& s) {
        auto it = s.find("pushing");
        return it != s.end() && it->is_boolean() && it->get<bool>();
    });
    // A failure outranks a change that waits: only a later accepted push ends it.
    if (lastPush.startsWith(QStringLiteral("failed:")))
        display(State::failed, lastPush);
    else if (AutomationSync::dirty() || pushing)
        display(State::syncing, lastPush);
    else
        display(State::idle, lastPush);
}

void AutomationSyncIndicator::display(State state, const QString& lastPush) {
    state_ = state;
    failed_->setVisible(state == State::failed);
    syncing_->setVisible(state == State::syncing);
    if (state != State::failed) {
        if (popover_) popover_->close();
    } else if (detail_) {
        detail_->setText(lastPush);
        if (popover_) popover_->adjustSize();
    }
    updateGeometry();
}

void AutomationSyncIndicator::openFailure() {
    if (popover_) return;
    auto* content = new QWidget;
    DesignEnvironment::setAppearance(content, DesignEnvironment::appearance(this));
    content->setFixedWidth(kPopoverWidth);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPopoverMargin, kPopoverMargin, kPopoverMargin, kPopoverMargin);
    column->setSpacing(kPopoverSpacing);
    column->addWidget(popoverLine(QStringLiteral("The server has not saved your changes."), badgeHeadlineFont(),
                                  OS::text(), content));
    column->addWidget(
        popoverLine(QStringLiteral("If this automation was live, its last saved version may still be running."),
                    badgeCalloutFont(), OS::text(), content));
    detail_ = popoverLine(QString::fromStdString(AutomationSync::statusText("lastPush")), badgeCaptionFont(), OS::dim(),
                          content);
    column->addWidget(detail_);
    retry_ = makeRetryButton(content);
    connect(retry_, &QAbstractButton::clicked, this, [this] { retry(); });
    column->addWidget(retry_, 0, Qt::AlignLeft);
    popover_ = OSPopover::open(failed_, content);
}

void AutomationSyncIndicator::retry() {
    // Each press is its own push, queued behind any running one.
    std::thread([this, alive = guard_.watch()] {
        const bool accepted = AutomationSync::pushAll();
        MainThread::post([this, alive, accepted] {
            if (alive.expired()) return;
            if (accepted && popover_) popover_->close();
            refresh();
        });
    }).detach();
}

void AutomationSyncIndicator::keepReading() {
    if (reading_ || parked()) return;
    reading_ = true;
    scheduler_->after(kRereadSeconds, [this, alive = guard_.watch(), generation = readingGeneration_] {
        if (alive.expired() || generation != readingGeneration_) return;
        reading_ = false;
        refresh();
        keepReading();
    });
}

bool AutomationSyncIndicator::event(QEvent* e) {
    if (e->type() == DesignEnvironment::changedEvent()) {
        // Parking stops the readings; coming back reads at once and resumes them.
        if (parked()) {
            ++readingGeneration_;
            reading_ = false;
        }
        refresh();
        keepReading();
    }
    return QWidget::event(e);
}

}  // namespace tavik
