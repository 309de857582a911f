#include "ui/messaging/scheduled_list.h"

#include "core/messaging/composer_schedule.h"
#include "core/messaging/schedule_calendar.h"
#include "ui/design/design_environment.h"
#include "ui/design/dynamic_color.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavik {

namespace {

QString listText(const std::string& s) { return QString::fromStdString(s); }

DynamicColor listAmber() { return DynamicColor{QColor(168, 96, 20), QColor(235, 150, 90)}; }

// A row's background: pending rows on a rounded field-coloured plate.
class ListRow : public QWidget {
public:
    ListRow(bool plate, QWidget* parent) : QWidget(parent), plate_(plate) {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!plate_) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath r;
        r.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(r, DesignEnvironment::resolve(OS::field(), this));
    }

private:
    bool plate_;
};

// One line of text that elides at the end when the row is narrow.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
        : QLabel(parent), full_(text) {
        setFont(font);
        QPalette p = palette();
        p.setColor(QPalette::WindowText, colour);
        setPalette(p);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(40);
        setText(full_);
    }
    const QString& full() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

}  // namespace

ScheduledList::ScheduledList(ComposerSchedule& schedule, double sidePad, QWidget* parent)
    : QWidget(parent), schedule_(schedule) {
    setObjectName(QStringLiteral("tavik.composer.scheduled"));
    setAttribute(Qt::WA_TranslucentBackground);
    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(int(sidePad) + 12, 0, int(sidePad) + 12, 6);
    stack_->setSpacing(4);

    noteBanner_ = new QWidget(this);
    noteBanner_->setObjectName(QStringLiteral("tavik.composer.scheduled.note"));
    auto* h = new QHBoxLayout(noteBanner_);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(6);
    h->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), 12, OS::text().light, noteBanner_));
    noteText_ = tintedLabel(QString(), OS::tavikText(11.5, QFont::Medium), OS::text().light, noteBanner_);
    h->addWidget(noteText_, 1);
    stack_->addWidget(noteBanner_);

    watch_.push_back(schedule.pending().observe([this](const auto&) { refresh(); }));
    watch_.push_back(schedule.done().observe([this](const auto&) { refresh(); }));
    watch_.push_back(schedule.doneTick().observe([this](int) { refresh(); }));
    watch_.push_back(schedule.cancelNote().observe([this](const std::string&) { refresh(); }));
    refresh();
}

QString ScheduledList::finishedText(const ScheduledMessage& m, const ScheduleCalendar& calendar) {
    if (m.state == "sent") return QStringLiteral("Sent ") + listText(calendar.timeOnly(m.doneAt));
    if (m.state == "cancelled") return QStringLiteral("Cancelled — they replied first");
    return QStringLiteral("Not sent: ") + listText(m.error);
}

QString ScheduledList::finishedGlyph(const std::string& state) {
    if (state == "sent") return QStringLiteral("checkmark.circle");
    if (state == "cancelled") return QStringLiteral("arrow.uturn.backward");
    return QStringLiteral("exclamationmark.circle");
}

bool ScheduledList::hasContent() const { return !rows_.empty() || !schedule_.cancelNote().get().empty(); }

QWidget* ScheduledList::makeRow(const ScheduledMessage& m, bool finished, RowView& view) {
    const ScheduleCalendar& cal = schedule_.calendar();
    view.id = m.id;
    view.finished = finished;
    view.text = listText(m.text);
    view.cancelsOnReply = !finished && m.cancelOnReply;
    view.warns = finished && m.state == "failed";
    view.when = finished ? finishedText(m, cal) : listText(cal.dateTime(m.at));

    auto* row = new ListRow(!finished, this);
    row->setObjectName(finished ? QStringLiteral("tavik.composer.scheduled.done")
                                : QStringLiteral("tavik.composer.scheduled.pending"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 5, 4, 5);
    h->setSpacing(7);
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    const QColor mark = view.warns ? DesignEnvironment::resolve(listAmber(), this) : faint;
    h->addWidget(new SymbolView(finished ? finishedGlyph(m.state) : QStringLiteral("clock"), 11, mark, row), 0,
                 Qt::AlignVCenter);
    auto* when = tintedLabel(view.when, OS::tavikText(11.5, QFont::Medium), finished ? mark : faint, row);
    when->setObjectName(QStringLiteral("tavik.composer.scheduled.when"));
    h->addWidget(when);
    h->addWidget(new ElidedLabel(view.text, OS::tavikText(11.5), DesignEnvironment::resolve(OS::text(), this), row), 1);
    if (view.cancelsOnReply)
        h->addWidget(tintedLabel(QString::fromUtf8(kCancelsOnReply), OS::tavikText(11), faint, row));
    auto* x = new OSButton(row);
    x->setObjectName(QStringLiteral("tavik.composer.scheduled.remove"));
    x->setFixedSize(18, 18);
    x->useFeedback({OSFeedbackShape::circle(), true, std::nullopt, true});
    x->setAccessibleName(finished ? QStringLiteral("Hide") : QStringLiteral("Cancel scheduled message"));
    x->setToolTip(x->accessibleName());
    x->setLabelPainter([x](QPainter& p, const QRectF& r) {
        SymbolView::paint(p, QStringLiteral("xmark"), 8.5, DesignEnvironment::resolve(OS::faint(), x), r);
    });
    const std::string id = m.id;
    connect(x, &QAbstractButton::clicked, this, [this, id, finished] {
        if (finished) {
            // Already over: nothing to ask the gateway; the row just goes.
            schedule_.hideFinished(id);
        } else {
            schedule_.cancelScheduled(id);
        }
    });
    h->addWidget(x, 0, Qt::AlignVCenter);
    view.remove = x;
    return row;
}

void ScheduledList::refresh() {
    for (QWidget* w : rowWidgets_) {
        stack_->removeWidget(w);
        w->hide();
        // A row may go from inside its own button's click.
        w->deleteLater();
    }
    rowWidgets_.clear();
    rows_.clear();
    const std::string& note = schedule_.cancelNote().get();
    noteText_->setText(listText(note));
    noteBanner_->setVisible(!note.empty());
    const auto lines = schedule_.scheduledRows();
    rows_.reserve(lines.size());
    for (const auto& line : lines) {
        RowView view;
        QWidget* row = makeRow(line.message, line.finished, view);
        stack_->addWidget(row);
        rowWidgets_.push_back(row);
        rows_.push_back(std::move(view));
    }
    setVisible(hasContent());
}

}  // namespace tavik
