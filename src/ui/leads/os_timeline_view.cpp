#include "ui/leads/os_timeline_view.h"

#include "core/leads/timeline_facts.h"
#include "core/messaging/inbox_icon_catalog.h"
#include "core/store/tavik_schema.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "ui/design/lazy_rows.h"
#include "ui/design/motion_effects.h"
#include "ui/design/os.h"
#include "ui/design/scrims.h"
#include "ui/leads/lead_panel_mark.h"
#include "ui/leads/timeline_presentation.h"
#include "ui/messaging/tag_glyph.h"

#include <QHideEvent>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavik {

namespace {

QString qtString(const std::string& s) { return QString::fromStdString(s); }

QColor toneColor(StageTone tone) {
    const StageRgb c = StageToneColors::color(tone, OS::isLight());
    return QColor(c.r, c.g, c.b);
}

}  // namespace

// --- TL

QColor TL::line() { return OS::lift(0.17); }

std::string TL::elapsed(double seconds) {
    // Clamp before converting: NaN, infinities and values past the 64-bit
    // range have no whole-number form.
    constexpr double kMax = 9223372036854774784.0;  // the largest double below 2^63
    std::int64_t s = 0;
    if (std::isnan(seconds) || seconds <= 0) {
        s = 0;
    } else if (seconds >= kMax) {
        s = static_cast<std::int64_t>(kMax);
    } else {
        s = static_cast<std::int64_t>(std::trunc(seconds));
    }
    if (s < 60) return std::to_string(s) + "s";
    if (s < 3600) return std::to_string(s / 60) + "m";
    if (s < 86400) return std::to_string(s / 3600) + "h";
    return std::to_string(s / 86400) + "d";
}

// --- TimelineGlyph

std::string TimelineGlyph::rawStage(const std::string& title) {
    for (const TavikSchema::Stage& stage : TavikSchema::stages()) {
        if (stage.label == title || stage.key == title) return stage.key;
    }
    return title;
}

std::optional<StageTone> TimelineGlyph::tone(const std::string& kind, const std::string& title) {
    if (kind == "stage") return StageStyle::tone(rawStage(title));
    if (kind == "payment") return StageTone::good;
    if (kind == "call_completed") return StageTone::booked;
    if (kind == "call_booked") return StageStyle::tone("call_booked");
    if (kind == "no_show") return StageStyle::tone("no_show");
    if (kind == "refund") return StageTone::cold;
    if (kind == "entered") return StageTone::fresh;
    if (kind == "assign") return StageTone::booked;
    if (kind == "link_click") return StageTone::booked;
    return std::nullopt;
}

std::optional<std::string> TimelineGlyph::art(const std::string& kind, const std::string& title) {
    static const char* const withArt[] = {"stage", "tag", "ai", "call_booked", "no_show", "payment"};
    for (const char* k : withArt) {
        if (kind == k) return InboxIconCatalog::eventAsset(kind, title);
    }
    return std::nullopt;
}

// --- Spine

Spine::Spine(bool above, bool below, double gapTop, double gapHeight, QWidget* parent)
    : QWidget(parent), above_(above), below_(below), gapTop_(gapTop), gapHeight_(gapHeight) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spine::set(bool above, bool below) {
    if (above == above_ && below == below_) return;
    above_ = above;
    below_ = below;
    update();
}

void Spine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor ink = TL::line();
    const double x = TL::spineX;
    if (above_) p.fillRect(QRectF(x, 0, 1, gapTop_), ink);
    const double restTop = gapTop_ + std::max(0.0, gapHeight_);
    if (below_ && height() > restTop) p.fillRect(QRectF(x, restTop, 1, height() - restTop), ink);
}

// --- GlyphTile

QColor GlyphTile::artSquare() { return QColor(242, 242, 247); }

GlyphTile::GlyphTile(const std::string& kind, const std::string& title, QWidget* parent)
    : QWidget(parent), art_(TimelineGlyph::art(kind, title)) {
    setFixedSize(int(kSide), int(kSide));
    if (art_) return;
    const auto tone = TimelineGlyph::tone(kind, title);
    tone_ = tone ? toneColor(*tone) : OS::dim().light;
    auto* tile = new LeadPanelIconTile(LeadPanelMarks::event(kind), kSide, tone_, this);
    tile->move(0, 0);
}

void GlyphTile::paintEvent(QPaintEvent*) {
    if (!art_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(artSquare());
    const QRectF box(0, 0, kSide, kSide);
    p.drawRoundedRect(box, 11, 11);
    TagGlyph::paint(p, box, qtString(*art_), 22, QStringLiteral("tag"), OS::text().light);
}

// --- TimelineEmpty

QString TimelineEmpty::titleFor(const std::string& personId, TimelineFilter filter, bool anyEvents) {
    if (personId.empty()) return QStringLiteral("No lead selected");
    if (!anyEvents) return QStringLiteral("No history yet");
    return QStringLiteral("Nothing under ") + QString::fromLatin1(filter.label());
}

QString TimelineEmpty::noteFor(const std::string& personId, TimelineFilter filter, bool anyEvents) {
    if (personId.empty()) return QStringLiteral("Pick a lead to see their whole story.");
    if (!anyEvents)
        return QStringLiteral("Every stage change, call, payment and\nautomation will land here as it happens.");
    return QString::fromUtf8("This lead has history \u2014 just nothing\nunder ") +
           QString::fromLatin1(filter.label()) + QStringLiteral(".");
}

TimelineEmpty::TimelineEmpty(const std::string& personId, TimelineFilter filter, bool anyEvents, QWidget* parent)
    : QWidget(parent), title_(titleFor(personId, filter, anyEvents)), note_(noteFor(personId, filter, anyEvents)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(12, 16, 12, 0);
    box->addWidget(new LeadPanelEmpty(LeadPanelMark::timeline, title_, note_, this));
    box->addStretch(1);
}

// --- OSTimelineView

OSTimelineView::OSTimelineView(std::string personId, std::string name, QWidget* parent,
                               std::optional<TimelineModel::Env> env)
    : QWidget(parent),
      personId_(std::move(personId)),
      name_(std::move(name)),
      model_(env ? TimelineModel::create(*env) : TimelineModel::create()) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    model_->load(personId_, name_);
    modelChanged_ = model_->observe([this] { refresh(); });
    filterNotice_ = NotificationCenter::defaultCenter().addObserver(kFilterNotice,
                                                                    [this](const NotificationCenter::UserInfo& info) {
                                                                        auto it = info.find(workspace::kObjectKey);
                                                                        if (it == info.end()) return;
                                                                        if (const auto f = filterNamed(it->second))
                                                                            model_->setFilter(*f);
                                                                    });
    refresh();
}

OSTimelineView::~OSTimelineView() {
    filterNotice_ = {};
    modelChanged_ = {};
    if (model_) model_->stopObserving();
}

std::optional<TimelineFilter> OSTimelineView::filterNamed(const std::string& text) {
    const QString t = qtString(text).toLower();
    for (TimelineFilter f : TimelineFilter::allCases()) {
        if (t == QString::fromLatin1(f.label()).toLower()) return f;
        if (f == TimelineFilter::all && t == QLatin1String("all")) return f;
    }
    return std::nullopt;
}

void OSTimelineView::setPersonId(std::string personId) {
    personId_ = std::move(personId);
    folded_.clear();
    model_->load(personId_, name_);
    refresh();  // the folds changed even when the model's list did not
}

void OSTimelineView::toggleDay(double key) {
    if (!folded_.erase(key)) folded_.insert(key);
    refresh();
}

void OSTimelineView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    model_->load(personId_, name_);
    model_->startObserving();
}

void OSTimelineView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (e->spontaneous()) return;
    model_->stopObserving();
}

TimelineEmpty* OSTimelineView::emptyState() const { return soleEmpty_ ? soleEmpty_ : listEmpty_; }

QWidget* OSTimelineView::line(const QString& id) const {
    auto it = built_.find(id);
    return it == built_.end() ? nullptr : it->second.data();
}

void OSTimelineView::refresh() {
    const TimelineModel& m = *model_;
    const bool bare = m.items().empty() && m.filter() == TimelineFilter::all;
    if (bare) {
        // Only the empty state: no overview and no filter bar.
        if (full_) {
            full_->deleteLater();
            full_->hide();
            full_ = nullptr;
            overview_ = nullptr;
            filters_ = nullptr;
            scroll_ = nullptr;
            listColumn_ = nullptr;
            listEmpty_ = nullptr;
            rows_ = nullptr;
            built_.clear();
            listed_.clear();
            listedPositions_.clear();
        }
        const QString title = TimelineEmpty::titleFor(personId_, m.filter(), m.total() > 0);
        if (!soleEmpty_ || soleEmpty_->title() != title) {
            delete soleEmpty_;
            soleEmpty_ = new TimelineEmpty(personId_, m.filter(), m.total() > 0, this);
            column_->addWidget(soleEmpty_);
        }
        return;
    }
    if (soleEmpty_) {
        delete soleEmpty_;
        soleEmpty_ = nullptr;
    }
    if (!full_) {
        full_ = new QWidget(this);
        auto* stack = new QVBoxLayout(full_);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        overview_ = new TimelineOverview(m.contact(), m.overviewCounts(), full_);
        Arrive::attach(overview_, 0, 14, true);
        stack->addWidget(overview_);
        filters_ = new TimelineFilters(
            m.filter(), m.counts(), [this](TimelineFilter f) { model_->setFilter(f); }, full_);
        Arrive::attach(filters_, 1, 14, true);
        stack->addWidget(filters_);

        scroll_ = new QScrollArea(full_);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setWidgetResizable(true);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->viewport()->setAutoFillBackground(false);
        auto* content = new QWidget;
        listColumn_ = new QVBoxLayout(content);
        listColumn_->setContentsMargins(0, 4, 0, 24);
        listColumn_->setSpacing(0);
        LazyRows::Options lazy;
        lazy.recycles = false;
        // Rows fade in and out; their own arrival carries the stagger.
        lazy.animatesInsertion = false;
        lazy.page = 40;
        lazy.viewport = scroll_->viewport();
        rows_ = new LazyRows(
            std::move(lazy), [this](int index) { return buildLine(index); }, content);
        listColumn_->addWidget(rows_);
        listColumn_->addStretch(1);
        scroll_->setWidget(content);
        ScrimEffect::edgeScrims(scroll_->viewport(), 14, 40, 0.12);
        stack->addWidget(scroll_, 1);
        column_->addWidget(full_, 1);
    } else {
        overview_->set(m.contact(), m.overviewCounts());
        filters_->set(m.filter(), m.counts());
    }

    // The list's own empty state, above the rows, when the filter admits nothing.
    const bool noneListed = m.items().empty();
    const QString emptyTitle = TimelineEmpty::titleFor(personId_, m.filter(), m.total() > 0);
    if (noneListed && (!listEmpty_ || listEmpty_->title() != emptyTitle)) {
        delete listEmpty_;
        listEmpty_ = new TimelineEmpty(personId_, m.filter(), m.total() > 0);
        listColumn_->insertWidget(0, listEmpty_);
    } else if (!noneListed && listEmpty_) {
        delete listEmpty_;
        listEmpty_ = nullptr;
    }

    // Lines: every header, and the events of days that are not folded.
    listed_.clear();
    listedPositions_.clear();
    const auto& items = m.items();
    for (int i = 0; i < int(items.size()); ++i) {
        const TimelineItem& item = items[size_t(i)];
        if (item.event() && folded_.count(item.dayKey)) continue;
        listed_.push_back(qtString(item.id));
        listedPositions_.push_back(i);
    }
    // Lines already built take their new values; equal values keep them as they are.
    for (size_t k = 0; k < listed_.size(); ++k) {
        auto it = built_.find(listed_[k]);
        if (it == built_.end() || !it->second) continue;
        const TimelineItem& item = items[size_t(listedPositions_[k])];
        if (const auto* day = item.day()) {
            if (auto* header = qobject_cast<DayHeader*>(it->second.data())) {
                const double key = day->key;
                header->set({qtString(day->label), day->count, folded_.count(key) > 0, item.spineAbove},
                            [this, key] { toggleDay(key); });
            }
        } else if (const auto* e = item.event()) {
            if (auto* row = qobject_cast<EventRow*>(it->second.data()))
                row->set({*e, item.spineAbove, item.spineBelow});
        }
    }
    rows_->setItems(listed_);
    for (auto it = built_.begin(); it != built_.end();) {
        if (!it->second)
            it = built_.erase(it);
        else
            ++it;
    }
}

QWidget* OSTimelineView::buildLine(int listedIndex) {
    if (listedIndex < 0 || listedIndex >= int(listed_.size())) return nullptr;
    const int position = listedPositions_[size_t(listedIndex)];
    const TimelineItem& item = model_->items()[size_t(position)];
    // The wrapper takes the list's fade; the line inside takes the stagger.
    auto* wrapper = new QWidget;
    auto* box = new QVBoxLayout(wrapper);
    box->setContentsMargins(0, 0, 0, 0);
    QWidget* line = nullptr;
    if (const auto* day = item.day()) {
        const double key = day->key;
        line = new DayHeader(
            {qtString(day->label), day->count, folded_.count(key) > 0, item.spineAbove},
            [this, key] { toggleDay(key); }, wrapper);
    } else if (const auto* e = item.event()) {
        line = new EventRow({*e, item.spineAbove, item.spineBelow}, wrapper);
    }
    if (!line) return wrapper;
    box->addWidget(line);
    Arrive::attach(line, staggerIndex(position), 14, true);
    built_[qtString(item.id)] = line;
    return wrapper;
}

}  // namespace tavik
