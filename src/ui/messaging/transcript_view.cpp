#include "ui/messaging/transcript_view.h"

#include "core/messaging/delivery_state.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/thread_art.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "ui/design/art_cache.h"
#include "ui/design/ax_lean.h"
#include "ui/design/bench_spinner.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/messaging/composer_view.h"
#include "ui/messaging/message_row.h"
#include "ui/messaging/scroll_hook.h"
#include "ui/messaging/transcript_placeholders.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string_view>

namespace tavik {
namespace {

QString paneText(const std::string& s) { return QString::fromStdString(s); }

// A plain line standing where a neighbour's view will go, so the slot never
// looks finished while it is empty.
QWidget* plainLine(const QString& text, const QString& name, QWidget* parent) {
    auto* line = new QLabel(text, parent);
    line->setObjectName(name);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    line->setContentsMargins(16, 12, 16, 14);
    line->setFont(OS::tavikText(12.5));
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, DesignEnvironment::resolve(OS::dim(), parent));
    line->setPalette(p);
    line->setMaximumWidth(TranscriptView::kComposerWidth);
    return line;
}

}  // namespace

TranscriptView::TranscriptView(Args args, Env env, QWidget* parent)
    : QWidget(parent),
      args_(std::move(args)),
      db_(env.db ? *env.db : TavikDB::shared()),
      clock_(env.clock ? *env.clock : Clock::system()),
      ownScheduler_(env.scheduler ? nullptr : std::make_unique<QtDelayScheduler>()),
      scheduler_(env.scheduler ? *env.scheduler : *ownScheduler_),
      model_(std::make_unique<TranscriptModel>(db_, std::move(env.identity),
                                               env.times ? *env.times : TranscriptTimes::shared())),
      scroller_(std::make_shared<TranscriptScroller>(clock_, scheduler_)) {
    setObjectName(QStringLiteral("tavik.transcript"));
    outer_ = new QVBoxLayout(this);
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);

    body_ = new QStackedWidget(this);
    loading_ = new TranscriptLoading(body_);
    empty_ = new TranscriptEmpty(body_);
    body_->addWidget(loading_);
    body_->addWidget(empty_);

    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("tavik.transcript.scroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("tavik.transcript.content"));
    contentLayout_ = new QHBoxLayout(content);
    contentLayout_->setSpacing(0);
    auto* column = new QWidget(content);
    column->setMaximumWidth(kColumnWidth);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addStretch(1);  // below the rows: a short conversation starts at the top
    contentLayout_->addStretch(0);
    contentLayout_->addWidget(column, 1);
    contentLayout_->addStretch(0);
    scroll_->setWidget(content);
    body_->addWidget(scroll_);
    outer_->addWidget(body_, 1);
    applyInset();

    hook_ = new ScrollHook(scroll_, scroller_);
    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { measureHeader(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { measureHeader(); });

    scroller_->wantPage = [this] { return revealPage(); };
    scroller_->active = active_;

    modelChanged_ = model_->observe([this] { sync(); });
    syncFooter();
    sync();
}

TranscriptView::~TranscriptView() {
    insetChanged_.cancel();
    activeChanged_.cancel();
    modelChanged_.cancel();
    sentinel_.reset();
    scroller_->detach();
    delete hook_;
    hook_ = nullptr;
    model_->unwatch();
}

namespace {

TranscriptView::ReadOnlyFactory& installedReadOnly() {
    static TranscriptView::ReadOnlyFactory factory;
    return factory;
}

}  // namespace

void TranscriptView::installReadOnly(ReadOnlyFactory factory) { installedReadOnly() = std::move(factory); }

void TranscriptView::installPrewarm() {
    TranscriptModel::installPrewarm([](const std::vector<ThreadArt::Want>& wants) {
        std::vector<std::pair<std::string, QSizeF>> pictures;
        pictures.reserve(wants.size());
        for (const auto& w : wants) pictures.emplace_back(w.path, QSizeF(w.width, w.height));
        ArtCache::prewarm(pictures);
    });
}

void TranscriptView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (onScreen_) return;
    onScreen_ = true;
    model_->setActive(active_);
    scroller_->wantPage = [this] { return revealPage(); };
    scroller_->active = active_;
    if (!scroller_->surface()) scroller_->attach(hook_);
    model_->watch(args_.personId, args_.threadId);
    model_->load(args_.personId, args_.threadId);
    syncFooter();
}

void TranscriptView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Hidden with its window (minimised) is still on screen as far as the pane goes.
    if (event->spontaneous() || !onScreen_) return;
    onScreen_ = false;
    if (composer_) composer_->disappeared();
    model_->unwatch();
    scroller_->detach();
    sentinel_.reset();
    lastHeaderY_.reset();
}

void TranscriptView::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    model_->setActive(active);
    scroller_->active = active;
    if (active) scroller_->poke();
}

void TranscriptView::follow(const Observed<double>* topInset, const Observed<bool>* active,
                            const Observed<Face>* face) {
    if (face) {
        setFace(face->get());
        faceChanged_ = face->observe([this](const Face& f) { setFace(f); });
    }
    if (topInset) {
        setTopInset(topInset->get());
        insetChanged_ = topInset->observe([this](double inset) { setTopInset(inset); });
    }
    if (active) {
        setActive(active->get());
        activeChanged_ = active->observe([this](bool on) { setActive(on); });
    }
}

void TranscriptView::setFace(const Face& face) {
    if (face.windowExpiresAt != args_.windowExpiresAt) {
        args_.windowExpiresAt = face.windowExpiresAt;
        if (composer_) composer_->showConversation(args_.personId, args_.threadId, args_.windowExpiresAt);
    }
    if (face.avatarSeed == args_.avatarSeed && face.avatarPath == args_.avatarPath) return;
    args_.avatarSeed = face.avatarSeed;
    args_.avatarPath = face.avatarPath;
    for (Row& r : rows_) {
        column_->removeWidget(r.widget);
        r.widget->hide();
        r.widget->deleteLater();
    }
    rows_.clear();
    sync();
}

void TranscriptView::setTopInset(double inset) {
    if (inset == args_.topInset) return;
    args_.topInset = inset;
    applyInset();
}

void TranscriptView::applyInset() {
    contentLayout_->setContentsMargins(16, int(std::lround(args_.topInset)) + 12, 16, 6);
}

void TranscriptView::setThread(const std::string& personId, const std::string& threadId) {
    if (personId == args_.personId && threadId == args_.threadId) return;
    const bool personChanged = personId != args_.personId;
    args_.personId = personId;
    args_.threadId = threadId;
    tail_ = kTailStep;
    if (onScreen_) {
        model_->unwatch();
        model_->watch(personId, threadId);
        model_->load(personId, threadId);
    }
    if (personChanged) canReply_.reset();
    if (composer_) composer_->showConversation(personId, threadId, args_.windowExpiresAt);
    syncFooter();
    sync();
}

TranscriptView::Reveal TranscriptView::revealPage() {
    const int count = int(model_->items().get().size());
    if (count - tail_ < kLoadOlderBelow) model_->loadOlder();
    if (tail_ >= count) return model_->olderMessages().get() < 1 ? Reveal::done : Reveal::waiting;
    scroller_->willPrepend();
    tail_ = std::min(tail_ + kTailStep, count);
    sync();
    return Reveal::revealed;
}

bool TranscriptView::showReceipt(const TranscriptMessage& message, const std::optional<std::string>& receiptOn) {
    if (!message.outbound) return false;
    if (receiptOn && *receiptOn == message.id) return true;
    // A failure shows wherever the message is: refused under the reply rule,
    // nothing can send it, worth retrying, or a reason the gateway gave.
    return DeliveryState::isFailure(message.sendState);
}

QString TranscriptView::axLabel(const TranscriptItem& item) {
    if (const auto* day = item.day()) return paneText(day->label);
    if (const auto* system = item.system()) return paneText(system->text);
    const TranscriptMessage& m = *item.message();
    QString label;
    if (m.replyContext)
        label += paneText(m.replyLabel()) + QStringLiteral(": ") + paneText(m.replyWords()) + QStringLiteral(". ");
    if (m.outbound) label += QStringLiteral("You: ");
    return label + paneText(m.text);
}

QString TranscriptView::earlierText(int count) { return QStringLiteral("%1 earlier").arg(count); }

void TranscriptView::sync() {
    // Who may reply can change with any redraw (a hand-off, a new role).
    syncFooter();
    const auto& items = model_->items().get();
    if (items.empty()) {
        body_->setCurrentWidget(model_->isLoading().get() ? loading_ : empty_);
        syncHeader(0);
        syncRows();
        lastCount_ = 0;
        return;
    }
    const bool firstShow = body_->currentWidget() != scroll_;
    body_->setCurrentWidget(scroll_);
    const int hidden = std::max(0, int(items.size()) - tail_);
    syncHeader(hidden + model_->olderMessages().get());
    syncRows();
    const std::int64_t stamp = model_->stamp().get();
    if (firstShow || stamp != lastStamp_) scrollToNewest();
    if (stamp != lastStamp_ || items.size() != lastCount_) scroller_->poke();
    lastStamp_ = stamp;
    lastCount_ = items.size();
    measureHeader();
}

void TranscriptView::syncHeader(int earlier) {
    if (earlier < 1) {
        sentinel_.reset();
        lastHeaderY_.reset();
        if (header_) {
            column_->removeWidget(header_);
            header_->deleteLater();
            header_->hide();
        }
        header_ = nullptr;
        headerLabel_ = nullptr;
        return;
    }
    if (!header_) {
        header_ = new QWidget(column_->parentWidget());
        header_->setObjectName(QStringLiteral("tavik.transcript.earlier"));
        auto* line = new QHBoxLayout(header_);
        line->setContentsMargins(0, 12, 0, 12);
        line->setSpacing(8);
        line->addStretch(1);
        line->addWidget(new BenchSpinner(header_), 0, Qt::AlignVCenter);
        headerLabel_ = new QLabel(header_);
        QFont font = OS::tavikText(10.5);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        headerLabel_->setFont(font);
        QPalette p = headerLabel_->palette();
        p.setColor(QPalette::WindowText, DesignEnvironment::resolve(OS::faint(), this));
        headerLabel_->setPalette(p);
        line->addWidget(headerLabel_, 0, Qt::AlignVCenter);
        line->addStretch(1);
        column_->insertWidget(0, header_);
        // A parked pane never pages, whatever stays in its view.
        sentinel_ = std::make_unique<TopSentinel>(scheduler_, [this] {
            if (active_) revealPage();
        });
        lastHeaderY_.reset();
    }
    headerLabel_->setText(earlierText(earlier));
    AXLean::apply(header_, earlierText(earlier));
}

void TranscriptView::syncRows() {
    const auto& items = model_->items().get();
    const auto& receiptOn = model_->lastOutboundId().get();
    const std::size_t first = items.size() > std::size_t(tail_) ? items.size() - std::size_t(tail_) : 0;

    std::map<std::string, Row> old;
    for (Row& r : rows_) old.emplace(r.id, std::move(r));
    rows_.clear();
    for (std::size_t i = first; i < items.size(); ++i) {
        const TranscriptItem& item = items[i];
        const TranscriptMessage* m = item.message();
        const bool receipt = m && showReceipt(*m, receiptOn);
        auto kept = old.find(item.id);
        if (kept != old.end() && kept->second.item == item && kept->second.receipt == receipt) {
            rows_.push_back(std::move(kept->second));
            old.erase(kept);
            continue;
        }
        Row row{item.id, item, receipt, buildRow(item, receipt)};
        AXLean::apply(row.widget, axLabel(item));
        rows_.push_back(std::move(row));
    }
    for (auto& [id, r] : old) {
        column_->removeWidget(r.widget);
        r.widget->hide();
        r.widget->deleteLater();
    }
    // Lay the rows out in order after the header.
    const int start = header_ ? 1 : 0;
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        QWidget* w = rows_[k].widget;
        if (column_->indexOf(w) != start + int(k)) {
            column_->removeWidget(w);
            column_->insertWidget(start + int(k), w);
        }
        w->show();
    }
}

void TranscriptView::syncFooter() {
    const bool may = LeadServices::mayReply(args_.personId);
    if (footer_ && canReply_ == may) return;
    canReply_ = may;
    if (!footerRow_) {
        // Centred under the column, at most the composer's width.
        footerRow_ = new QHBoxLayout;
        footerRow_->setContentsMargins(0, 0, 0, 0);
        footerRow_->setSpacing(0);
        footerRow_->addStretch(0);
        footerRow_->addStretch(0);
        outer_->addLayout(footerRow_);
    }
    if (footer_) {
        footerRow_->removeWidget(footer_);
        footer_->hide();
        // The composer stays for the pane's life: its draft and voice note survive a hand-off.
        if (footer_ != composer_) footer_->deleteLater();
    }
    if (may) {
        if (!composer_) {
            ComposerModel::Env env;
            env.db = &db_;
            env.clock = &clock_;
            env.delays = &scheduler_;
            composer_ = new ComposerView(args_.personId, args_.threadId, args_.windowExpiresAt, std::move(env), this);
            composer_->setMaximumWidth(kComposerWidth);
        }
        footer_ = composer_;
        footer_->show();
    } else if (const auto& readOnly = installedReadOnly()) {
        footer_ = readOnly(args_.personId, this);
    } else {
        footer_ = plainLine(QStringLiteral("Only assigned teammates and the owner can reply to this lead."),
                            QStringLiteral("tavik.transcript.readOnly"), this);
    }
    footerRow_->insertWidget(1, footer_, 1);
}

void TranscriptView::measureHeader() {
    if (!sentinel_ || !header_ || body_->currentWidget() != scroll_) return;
    const double bottom = header_->mapTo(scroll_->viewport(), QPoint(0, header_->height())).y();
    if (lastHeaderY_ && *lastHeaderY_ == bottom) return;
    lastHeaderY_ = bottom;
    sentinel_->measured(bottom, header_->height());
}

void TranscriptView::scrollToNewest() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    bar->setValue(bar->maximum());
}

QWidget* TranscriptView::buildRow(const TranscriptItem& item, bool receipt) {
    QWidget* parent = column_->parentWidget();
    if (const auto* day = item.day()) return new DaySeparator(paneText(day->label), parent);
    if (const auto* line = item.system()) {
        const StageRgb rgb = OS::isLight() ? line->tint.light : line->tint.dark;
        return new SystemEventLine(paneText(line->text), paneText(line->stamp), paneText(line->glyph),
                                   QColor(rgb.r, rgb.g, rgb.b), parent);
    }
    return new MessageRow(*item.message(), paneText(args_.avatarSeed), args_.avatarPath, receipt, parent);
}

std::vector<QWidget*> TranscriptView::rows() const {
    std::vector<QWidget*> out;
    for (const Row& r : rows_) out.push_back(r.widget);
    return out;
}

std::vector<std::string> TranscriptView::rowIds() const {
    std::vector<std::string> out;
    for (const Row& r : rows_) out.push_back(r.id);
    return out;
}

QWidget* TranscriptView::rowFor(const std::string& itemId) const {
    for (const Row& r : rows_)
        if (r.id == itemId) return r.widget;
    return nullptr;
}

QString TranscriptView::headerText() const { return headerLabel_ ? headerLabel_->text() : QString(); }

QWidget* TranscriptView::shownBody() const { return body_->currentWidget(); }

}  // namespace tavik
