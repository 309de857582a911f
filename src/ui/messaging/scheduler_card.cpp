#include "ui/messaging/scheduler_card.h"

#include "core/messaging/composer_model.h"
#include "core/messaging/composer_schedule.h"
#include "core/messaging/schedule_calendar.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/dynamic_color.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/symbol_view.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace tavik {

namespace {

QString cardText(const std::string& s) { return QString::fromStdString(s); }

// The amber of warnings: refusals, a closed or overshot window.
DynamicColor warningColour() { return DynamicColor{QColor(168, 96, 20), QColor(235, 150, 90)}; }

// The calendar and time panes: as tall as they need, and scrolling only when
// the window leaves the composer less than that (a short window with the
// panes stacked), so the header and the button always stay in view.
class FitScroll final : public QScrollArea {
public:
    explicit FitScroll(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override { return widget() ? widget()->sizeHint() : QScrollArea::sizeHint(); }
    QSize minimumSizeHint() const override {
        const QSize full = sizeHint();
        return {full.width(), std::min(full.height(), kShortest)};
    }

private:
    static constexpr int kShortest = 160;
};

QLabel* cardLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

void tint(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    if (p.color(QPalette::WindowText) == c) return;
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// A small glyph button (chevrons, the close cross) with the kit's feedback.
OSButton* glyphButton(const QString& glyph, double points, const QString& name, QWidget* parent) {
    auto* b = new OSButton(parent);
    b->setFixedSize(26, 26);
    b->useFeedback({OSFeedbackShape::circle(), true, std::nullopt, true});
    b->setAccessibleName(name);
    b->setToolTip(name);
    b->setLabelPainter([b, glyph, points](QPainter& p, const QRectF& r) {
        SymbolView::paint(p, glyph, points, DesignEnvironment::resolve(OS::dim(), b), r);
    });
    return b;
}

}  // namespace

// One day of the month: the number, filled when it is the chosen day,
// dimmed and unclickable outside today..the window's last day.
class SchedulerCard::DayButton : public OSButton {
public:
    explicit DayButton(QWidget* parent) : OSButton(parent) {
        setFixedSize(30, 28);
        useFeedback({OSFeedbackShape::circle(), true, std::nullopt, false});
        QSizePolicy sp = sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        setSizePolicy(sp);
    }
    void setDay(int day, bool pickable, bool selected, double start, const QString& label) {
        day_ = day;
        pickable_ = pickable;
        selected_ = selected;
        start_ = start;
        setEnabled(pickable);
        setAccessibleName(label);
        update();
    }
    int day() const { return day_; }
    bool pickable() const { return pickable_; }
    bool selected() const { return selected_; }
    double start() const { return start_; }

protected:
    void paintLabel(QPainter& p, const QRectF& r) override {
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = DesignEnvironment::resolve(OS::text(), this);
        QFont f = OS::tavikText(12, selected_ ? QFont::DemiBold : QFont::Normal);
        if (selected_) {
            const double side = std::min(r.width(), r.height());
            const QRectF dot(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
            QPainterPath disc;
            disc.addEllipse(dot);
            p.fillPath(disc, ink);
            ink = DesignEnvironment::resolve(OS::floor(), this);
        } else if (!pickable_) {
            ink = DesignEnvironment::resolve(OS::faint(), this);
            ink.setAlphaF(ink.alphaF() * 0.6f);
        }
        p.setFont(f);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, QString::number(day_));
    }

private:
    int day_ = 0;
    bool pickable_ = false;
    bool selected_ = false;
    double start_ = 0;
};

// "AM" or "PM": filled in the text colour when it is the shown half.
class SchedulerCard::Switch : public OSButton {
public:
    Switch(const QString& text, QWidget* parent) : OSButton(parent), text_(text) {
        setObjectName(QStringLiteral("tavik.scheduler.") + text.toLower());
        setFixedSize(40, 30);
        useFeedback({OSFeedbackShape::rounded(8), true, std::nullopt, true});
        setAccessibleName(text);
    }
    void setOn(bool on) {
        if (on == on_) return;
        on_ = on;
        update();
    }
    bool on() const { return on_; }

protected:
    void paintLabel(QPainter& p, const QRectF& r) override {
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = DesignEnvironment::resolve(OS::dim(), this);
        if (on_) {
            QPainterPath fill;
            fill.addRoundedRect(r.adjusted(1, 1, -1, -1), 8, 8);
            p.fillPath(fill, DesignEnvironment::resolve(OS::text(), this));
            ink = DesignEnvironment::resolve(OS::floor(), this);
        }
        p.setFont(OS::tavikText(12, QFont::DemiBold));
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, text_);
    }

private:
    QString text_;
    bool on_ = false;
};

// One choice: a round mark, the title and a line beneath; the chosen one is
// outlined.
class SchedulerCard::ChoiceRow : public OSButton {
public:
    ChoiceRow(const QString& title, const QString& sub, QWidget* parent) : OSButton(parent), title_(title), sub_(sub) {
        useFeedback({OSFeedbackShape::rounded(12), true, std::nullopt, true});
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(48);
    }
    void setChosen(bool on) {
        if (on == chosen_) return;
        chosen_ = on;
        update();
    }
    bool chosen() const { return chosen_; }

protected:
    void paintLabel(QPainter& p, const QRectF& r) override {
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = DesignEnvironment::resolve(OS::text(), this);
        if (chosen_) {
            QColor rim = ink;
            rim.setAlphaF(0.28f);
            p.setPen(QPen(rim, 1));
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        }
        const QPointF mark(r.left() + 20, r.center().y());
        p.setPen(QPen(chosen_ ? ink : DesignEnvironment::resolve(OS::faint(), this), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(mark, 7, 7);
        if (chosen_) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawEllipse(mark, 3.5, 3.5);
        }
        const double x = r.left() + 36;
        p.setPen(ink);
        p.setFont(OS::tavikText(12.5, QFont::DemiBold));
        p.drawText(QRectF(x, r.top() + 7, r.right() - x - 8, 18), Qt::AlignLeft | Qt::AlignVCenter, title_);
        p.setPen(DesignEnvironment::resolve(OS::dim(), this));
        const QFont subFont = OS::tavikText(11);
        p.setFont(subFont);
        const QRectF line(x, r.top() + 25, r.right() - x - 8, 16);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(subFont).elidedText(sub_, Qt::ElideRight, int(line.width())));
    }

private:
    QString title_;
    QString sub_;
    bool chosen_ = false;
};

std::vector<std::vector<int>> SchedulerCard::monthRows(int lead, int days) {
    std::vector<int> cells(std::size_t(std::max(lead, 0)), 0);
    for (int d = 1; d <= days; ++d) cells.push_back(d);
    std::vector<std::vector<int>> rows;
    for (std::size_t i = 0; i < cells.size(); i += 7) {
        std::vector<int> row(cells.begin() + long(i), cells.begin() + long(std::min(cells.size(), i + 7)));
        row.resize(7, 0);
        rows.push_back(std::move(row));
    }
    return rows;
}

SchedulerCard::SchedulerCard(ComposerModel& model, DelayScheduler& delays, QWidget* parent)
    : QWidget(parent), model_(model), schedule_(model.schedule()), delays_(delays) {
    setObjectName(QStringLiteral("tavik.scheduler"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(int(kOuter + kPad), int(kPad), int(kOuter + kPad), int(kOuter + kPad));
    outer->setSpacing(16);
    outer->addWidget(buildHeader());

    auto* panes = panes_ = new QHBoxLayout;
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(20);
    panes->addWidget(buildCalendar(), 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(buildTimePane());
    auto* send =
        new ChoiceRow(QStringLiteral("Send at this time"), QStringLiteral("Keep the message scheduled."), this);
    send->setObjectName(QStringLiteral("tavik.scheduler.choice.send"));
    connect(send, &QAbstractButton::clicked, this, [this] { schedule_.setCancelOnReply(false); });
    auto* cancel = new ChoiceRow(QStringLiteral("Cancel if they reply"),
                                 QStringLiteral("Skip the follow-up if they message first."), this);
    cancel->setObjectName(QStringLiteral("tavik.scheduler.choice.cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { schedule_.setCancelOnReply(true); });
    choices_[0] = send;
    choices_[1] = cancel;
    right->addWidget(send);
    right->addWidget(cancel);
    right->addStretch(1);
    panes->addLayout(right, 1);
    auto* body = new QWidget;
    body->setLayout(panes);
    auto* scroll = new FitScroll(this);
    scroll->setObjectName(QStringLiteral("tavik.scheduler.body"));
    scroll->setWidget(body);
    body->setAutoFillBackground(false);  // setWidget turns it on
    outer->addWidget(scroll, 1);
    outer->addWidget(buildBottom());

    const ComposerSchedule& s = schedule_;
    watch_.push_back(s.scheduleAt().observe([this](const auto&) { refresh(); }));
    watch_.push_back(s.calMonth().observe([this](double) { syncCalendar(); }));
    watch_.push_back(s.timeText().observe([this](const std::string& t) {
        if (time_->text().toStdString() != t) time_->setText(cardText(t));
    }));
    watch_.push_back(s.scheduleNote().observe([this](const std::string&) { syncBottom(); }));
    watch_.push_back(s.cancelOnReply().observe([this](bool) { syncTime(); }));
    time_->setText(cardText(s.timeText().get()));
    refresh();
}

SchedulerCard::~SchedulerCard() { ++tickGeneration_; }

// A composer narrower than the calendar and the time pane side by side (the
// conversation pane beside an open lead panel) stacks them, and the button
// under the summary, rather than squeezing one over the other.
void SchedulerCard::resizeEvent(QResizeEvent* e) {
    const bool narrow = width() < kTwoColumnsWidth;
    const auto direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (panes_->direction() != direction) {
        panes_->setDirection(direction);
        bottom_->setDirection(direction);
        updateGeometry();
    }
    QWidget::resizeEvent(e);
}

bool SchedulerCard::stacked() const { return panes_->direction() == QBoxLayout::TopToBottom; }

QWidget* SchedulerCard::buildHeader() {
    auto* w = new QWidget(this);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* glyph = new SymbolView(QStringLiteral("clock.arrow.circlepath"), 16, OS::text().light, w);
    h->addWidget(glyph, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* title = cardLabel(QString::fromUtf8(kTitle), OS::tavikText(15, QFont::DemiBold), w);
    tint(title, OS::text().light);
    auto* sub = cardLabel(QString::fromUtf8(kSubtitle), OS::tavikText(11.5), w);
    sub->setWordWrap(true);
    tint(sub, OS::dim().light);
    words->addWidget(title);
    words->addWidget(sub);
    h->addLayout(words, 1);
    close_ = glyphButton(QStringLiteral("xmark"), 10, QStringLiteral("Close scheduler"), w);
    close_->setObjectName(QStringLiteral("tavik.scheduler.close"));
    connect(close_, &QAbstractButton::clicked, this, [this] { schedule_.closeScheduler(); });
    h->addWidget(close_, 0, Qt::AlignTop);
    return w;
}

QWidget* SchedulerCard::buildCalendar() {
    auto* w = new QWidget(this);
    w->setObjectName(QStringLiteral("tavik.scheduler.calendar"));
    w->setFixedWidth(int(kCalendarWidth));
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(2);
    month_ = cardLabel(QString(), OS::tavikText(13, QFont::DemiBold), w);
    month_->setObjectName(QStringLiteral("tavik.scheduler.month"));
    head->addWidget(month_, 1);
    prev_ = glyphButton(QStringLiteral("chevron.left"), 10, QStringLiteral("Previous month"), w);
    next_ = glyphButton(QStringLiteral("chevron.right"), 10, QStringLiteral("Next month"), w);
    prev_->setObjectName(QStringLiteral("tavik.scheduler.previous"));
    next_->setObjectName(QStringLiteral("tavik.scheduler.next"));
    // Moving the shown month changes nothing else; months outside the
    // window can be browsed, their days just cannot be picked.
    auto move = [this](int by) {
        const ScheduleCalendar& cal = schedule_.calendar();
        const double start = cal.month(schedule_.calMonth().get()).start;
        schedule_.setCalMonth(cal.addMonths(start, by).value_or(start));
    };
    connect(prev_, &QAbstractButton::clicked, this, [move] { move(-1); });
    connect(next_, &QAbstractButton::clicked, this, [move] { move(1); });
    head->addWidget(prev_);
    head->addWidget(next_);
    v->addLayout(head);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(2);
    grid_->setVerticalSpacing(2);
    grid_->setContentsMargins(0, 0, 0, 0);
    for (int c = 0; c < 7; ++c) {
        auto* l = cardLabel(QString(), OS::tavikText(10.5, QFont::Medium), w);
        l->setAlignment(Qt::AlignCenter);
        heads_.push_back(l);
        grid_->addWidget(l, 0, c);
    }
    for (int i = 0; i < 42; ++i) {
        auto* d = new DayButton(w);
        connect(d, &QAbstractButton::clicked, this, [this, d] {
            if (d->pickable()) schedule_.setDay(d->start());
        });
        cells_.push_back(d);
        grid_->addWidget(d, 1 + i / 7, i % 7);
    }
    v->addLayout(grid_);
    v->addStretch(1);
    return w;
}

QWidget* SchedulerCard::buildTimePane() {
    auto* w = new QWidget(this);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto* heading = cardLabel(QStringLiteral("Time"), OS::tavikText(12, QFont::DemiBold), w);
    tint(heading, OS::dim().light);
    v->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    time_ = new QLineEdit(w);
    time_->setObjectName(QStringLiteral("tavik.scheduler.time"));
    time_->setPlaceholderText(QStringLiteral("9:00"));
    time_->setFont(DisplayFont::font(DisplayFont::name(QFont::Medium), 18));
    time_->setFixedWidth(96);
    time_->setFrame(true);
    // Typing only moves the chosen moment; the text is never rewritten.
    connect(time_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::string t = text.toStdString();
        const bool pm = schedule_.clock(schedule_.shownMoment()).pm;
        schedule_.setTimeText(t);
        schedule_.setTime(t, pm);
    });
    row->addWidget(time_);
    auto* am = new Switch(QStringLiteral("AM"), w);
    auto* pm = new Switch(QStringLiteral("PM"), w);
    connect(am, &QAbstractButton::clicked, this, [this] { schedule_.setTime(schedule_.timeText().get(), false); });
    connect(pm, &QAbstractButton::clicked, this, [this] { schedule_.setTime(schedule_.timeText().get(), true); });
    am_ = am;
    pm_ = pm;
    row->addWidget(am);
    row->addWidget(pm);
    row->addStretch(1);
    v->addLayout(row);
    auto* zoneRow = new QHBoxLayout;
    zoneRow->setSpacing(6);
    zoneRow->addWidget(new SymbolView(QStringLiteral("globe"), 11, OS::faint().light, w), 0, Qt::AlignVCenter);
    zone_ = cardLabel(QString(), OS::tavikText(11), w);
    zone_->setObjectName(QStringLiteral("tavik.scheduler.zone"));
    tint(zone_, OS::dim().light);
    zoneRow->addWidget(zone_, 1);
    v->addLayout(zoneRow);
    window_ = cardLabel(QString(), OS::tavikText(11), w);
    window_->setObjectName(QStringLiteral("tavik.scheduler.window"));
    window_->setWordWrap(true);
    v->addWidget(window_);
    return w;
}

QWidget* SchedulerCard::buildBottom() {
    auto* w = new QWidget(this);
    auto* h = bottom_ = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    summary_ = cardLabel(QString(), OS::tavikText(13, QFont::DemiBold), w);
    summary_->setObjectName(QStringLiteral("tavik.scheduler.summary"));
    tint(summary_, OS::text().light);
    status_ = cardLabel(QString(), OS::tavikText(11), w);
    status_->setObjectName(QStringLiteral("tavik.scheduler.status"));
    status_->setWordWrap(true);
    words->addWidget(summary_);
    words->addWidget(status_);
    h->addLayout(words, 1);
    OSPillButton::Fields f;
    f.glyph = QStringLiteral("clock");
    f.label = QString::fromUtf8(kTitle);
    f.filled = true;
    f.height = 40;
    f.fontSize = 13;
    button_ = new OSPillButton(
        f,
        [this](OSPillButton::Done done) {
            // Validation is immediate; the request then runs on its own and
            // its outcome comes back through the schedule's state.
            schedule_.scheduleSend();
            done();
        },
        w);
    button_->setObjectName(QStringLiteral("tavik.scheduler.send"));
    h->addWidget(button_, 0, Qt::AlignVCenter);
    return w;
}

double SchedulerCard::now() const { return schedule_.calendar().clock().now(); }

void SchedulerCard::refresh() {
    syncCalendar();
    syncTime();
    syncBottom();
}

void SchedulerCard::syncCalendar() {
    const ScheduleCalendar& cal = schedule_.calendar();
    const ScheduleCalendar::Month m = cal.month(schedule_.calMonth().get());
    month_->setText(cardText(cal.monthTitle(m.start)));
    tint(month_, DesignEnvironment::resolve(OS::text(), this));
    const auto names = cal.weekdayHeads();
    for (std::size_t i = 0; i < heads_.size(); ++i) {
        heads_[i]->setText(i < names.size() ? cardText(names[i]) : QString());
        tint(heads_[i], DesignEnvironment::resolve(OS::faint(), this));
    }
    rows_ = monthRows(m.lead, m.days);
    const double today = cal.startOfDay(now());
    const double lastDay = cal.startOfDay(model_.windowEdge());
    const double selected = cal.startOfDay(schedule_.shownMoment());
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        DayButton* cell = cells_[i];
        const std::size_t r = i / 7;
        const int day = r < rows_.size() ? rows_[r][i % 7] : 0;
        // Rows past the month take no room; blanks inside it keep theirs.
        QSizePolicy sp = cell->sizePolicy();
        sp.setRetainSizeWhenHidden(r < rows_.size());
        cell->setSizePolicy(sp);
        const std::optional<double> start = day ? cal.dayOfMonth(m.start, day) : std::nullopt;
        if (!start) {
            cell->setDay(0, false, false, 0, QString());
            cell->hide();
            continue;
        }
        const double dayStart = cal.startOfDay(*start);
        const bool pickable = today <= dayStart && dayStart <= lastDay;
        cell->setDay(day, pickable, dayStart == selected, *start, cardText(cal.fullDate(*start)));
        cell->show();
    }
}

void SchedulerCard::syncTime() {
    const ScheduleCalendar& cal = schedule_.calendar();
    const double shown = schedule_.shownMoment();
    const bool pm = schedule_.clock(shown).pm;
    static_cast<Switch*>(am_)->setOn(!pm);
    static_cast<Switch*>(pm_)->setOn(pm);
    zone_->setText(cardText(cal.zoneWords()));
    const double edge = model_.windowEdge();
    const QString end = cardText(cal.dateTime(edge));
    QString line;
    if (edge < now()) {
        line = QString::fromUtf8(kWaiting);
        windowWarns_ = true;
    } else if (shown > edge) {
        line = QString::fromUtf8(kEarlier) + end + QStringLiteral(".");
        windowWarns_ = true;
    } else {
        line = QString::fromUtf8(kUntil) + end + QStringLiteral(".");
        windowWarns_ = false;
    }
    window_->setText(line);
    tint(window_, DesignEnvironment::resolve(windowWarns_ ? warningColour() : OS::faint(), this));
    const bool cancel = schedule_.cancelOnReply().get();
    static_cast<ChoiceRow*>(choices_[0])->setChosen(!cancel);
    static_cast<ChoiceRow*>(choices_[1])->setChosen(cancel);
}

void SchedulerCard::syncBottom() {
    const ScheduleCalendar& cal = schedule_.calendar();
    summary_->setText(cardText(cal.summary(schedule_.shownMoment())));
    const std::string& note = schedule_.scheduleNote().get();
    if (note.empty()) {
        status_->setText(QString::fromUtf8(kLocalTime) + cardText(cal.zoneWords()));
        tint(status_, DesignEnvironment::resolve(OS::dim(), this));
    } else {
        status_->setText(cardText(note));
        tint(status_, DesignEnvironment::resolve(warningColour(), this));
    }
    button_->setEnabled(!(model_.windowEdge() < now()));
}

std::vector<SchedulerCard::Day> SchedulerCard::days() const {
    std::vector<Day> out;
    for (const DayButton* c : cells_)
        if (c->day()) out.push_back({c->day(), c->pickable(), c->selected()});
    return out;
}

QAbstractButton* SchedulerCard::dayButton(int day) const {
    for (DayButton* c : cells_)
        if (c->day() == day) return c;
    return nullptr;
}

QStringList SchedulerCard::heads() const {
    QStringList out;
    for (const QLabel* l : heads_) out << l->text();
    return out;
}

QString SchedulerCard::monthTitle() const { return month_->text(); }
QString SchedulerCard::windowLine() const { return window_->text(); }
QString SchedulerCard::statusLine() const { return status_->text(); }
QString SchedulerCard::zoneLine() const { return zone_->text(); }
QString SchedulerCard::summary() const { return summary_->text(); }

void SchedulerCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The card points its calendar and time field at the moment it shows.
    schedule_.cardShown(schedule_.shownMoment());
    refresh();
    const unsigned generation = ++tickGeneration_;
    QPointer<SchedulerCard> self(this);
    delays_.after(kRedrawSeconds, [self, generation] {
        if (self) self->tick(generation);
    });
}

void SchedulerCard::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    ++tickGeneration_;
}

void SchedulerCard::tick(unsigned generation) {
    if (generation != tickGeneration_ || !isVisible()) return;
    refresh();
    QPointer<SchedulerCard> self(this);
    delays_.after(kRedrawSeconds, [self, generation] {
        if (self) self->tick(generation);
    });
}

void SchedulerCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kOuter, 0, -kOuter, -kOuter);
    // Black at 7 % spread over the shadow's radius, 6 points down.
    for (int i = int(kShadowRadius); i >= 1; i -= 2) {
        QPainterPath s;
        s.addRoundedRect(card.adjusted(-i / 2.0, -i / 2.0 + kShadowDrop, i / 2.0, i / 2.0 + kShadowDrop),
                         kRadius + i / 2.0, kRadius + i / 2.0);
        p.fillPath(s, QColor(0, 0, 0, int(255 * 0.07 / (kShadowRadius / 2) * 1.4)));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    // The same light grey in both looks.
    p.fillPath(shape, QColor(242, 242, 247));
    QColor rim = DesignEnvironment::resolve(OS::text(), this);
    rim.setAlphaF(0.07f);
    p.setPen(QPen(rim, 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
}

}  // namespace tavik
