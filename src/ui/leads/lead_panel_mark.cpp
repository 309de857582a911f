#include "ui/leads/lead_panel_mark.h"

#include "ui/design/display_font.h"
#include "ui/design/os.h"
#include "ui/design/text_block.h"

#include <QPainter>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace tavik {

namespace {

struct Row {
    std::initializer_list<std::string_view> keys;
    LeadPanelMark mark;
};

LeadPanelMark lookUp(std::string_view key, std::initializer_list<Row> rows) {
    for (const Row& row : rows) {
        for (std::string_view k : row.keys) {
            if (k == key) return row.mark;
        }
    }
    return LeadPanelMark::tag;
}

using P = std::pair<double, double>;

// A subpath through the points: moves to the first, then straight lines.
void line(QPainterPath& path, std::initializer_list<P> points) {
    bool first = true;
    for (const P& p : points) {
        if (first) {
            path.moveTo(p.first, p.second);
            first = false;
        } else {
            path.lineTo(p.first, p.second);
        }
    }
}

void rounded(QPainterPath& path, double x, double y, double w, double h, double r) {
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
}

void ellipse(QPainterPath& path, double x, double y, double w, double h) { path.addEllipse(QRectF(x, y, w, h)); }

void quad(QPainterPath& path, P from, P to, P control) {
    path.moveTo(from.first, from.second);
    path.quadTo(control.first, control.second, to.first, to.second);
}

void cubic(QPainterPath& path, P from, P to, P c1, P c2) {
    path.moveTo(from.first, from.second);
    path.cubicTo(c1.first, c1.second, c2.first, c2.second, to.first, to.second);
}

void person(QPainterPath& path) {
    ellipse(path, 7, 3, 7, 7);
    cubic(path, {3, 20}, {18, 20}, {3, 10}, {18, 10});
}

void page(QPainterPath& path) {
    rounded(path, 4, 3, 16, 18, 4);
    line(path, {{8, 8}, {16, 8}});
    line(path, {{8, 12}, {16, 12}});
    line(path, {{8, 16}, {12, 16}});
}

void circularArrow(QPainterPath& path) {
    // The arc runs from 205° through increasing grid angles (y down, so
    // clockwise on screen) for 290°. Qt measures angles the other way round
    // (counter-clockwise on screen), so both the start and the sweep flip sign.
    const QRectF circle(12 - 8, 12 - 8, 16, 16);
    path.arcMoveTo(circle, -205);
    path.arcTo(circle, -205, -290);
    line(path, {{3, 4}, {4, 9}, {9, 8}});
}

void taskBox(QPainterPath& path) { rounded(path, 3, 3, 18, 18, 6); }

void card(QPainterPath& path) { rounded(path, 2, 5, 20, 15, 4); }

QPainterPath grid(LeadPanelMark mark) {
    QPainterPath p;
    switch (mark) {
        case LeadPanelMark::read:
            rounded(p, 3, 4, 18, 16, 5);
            line(p, {{7, 9}, {11, 9}});
            line(p, {{7, 13}, {16, 13}});
            line(p, {{7, 16}, {13, 16}});
            line(p, {{17, 2}, {17, 7}});
            line(p, {{14.5, 4.5}, {19.5, 4.5}});
            break;
        case LeadPanelMark::pain:
            line(p, {{5, 21}, {5, 4}, {12, 4}, {14, 7}, {20, 7}, {18, 14}, {11, 14}, {9, 11}, {5, 11}});
            break;
        case LeadPanelMark::goal:
            ellipse(p, 3, 3, 18, 18);
            ellipse(p, 7, 7, 10, 10);
            line(p, {{12, 12}, {20, 4}});
            line(p, {{17, 3}, {21, 3}, {21, 7}});
            break;
        case LeadPanelMark::intent:
            rounded(p, 3, 5, 18, 14, 3);
            line(p, {{7, 10}, {11, 10}});
            line(p, {{7, 14}, {10, 14}});
            line(p, {{14, 13}, {16, 15}, {20, 10}});
            break;
        case LeadPanelMark::sentiment:
            line(p, {{4, 18}, {4, 13}});
            line(p, {{9, 18}, {9, 9}});
            line(p, {{14, 18}, {14, 11}});
            line(p, {{19, 18}, {19, 5}});
            break;
        case LeadPanelMark::quote:
            rounded(p, 3, 10, 7, 8, 2);
            rounded(p, 14, 10, 7, 8, 2);
            quad(p, {3, 12}, {8, 5}, {3, 5});
            quad(p, {14, 12}, {19, 5}, {14, 5});
            break;
        case LeadPanelMark::question:
            ellipse(p, 3, 3, 18, 18);
            cubic(p, {9, 8}, {12, 14}, {15, 4}, {18, 11});
            // A fifth of a unit: the round caps turn it into a dot.
            line(p, {{12, 17}, {12, 17.2}});
            break;
        case LeadPanelMark::person:
            person(p);
            break;
        case LeadPanelMark::team:
            person(p);
            quad(p, {17, 4}, {17, 11}, {23, 7});
            quad(p, {19, 14}, {22, 20}, {22, 14});
            break;
        case LeadPanelMark::timeline:
            line(p, {{6, 5}, {6, 20}});
            ellipse(p, 3, 2, 6, 6);
            ellipse(p, 3, 16, 6, 6);
            line(p, {{12, 5}, {20, 5}});
            line(p, {{12, 12}, {17, 12}});
            line(p, {{12, 19}, {20, 19}});
            break;
        case LeadPanelMark::calendar:
            rounded(p, 3, 5, 18, 16, 4);
            line(p, {{3, 10}, {21, 10}});
            line(p, {{8, 3}, {8, 7}});
            line(p, {{16, 3}, {16, 7}});
            line(p, {{8, 15}, {11, 18}, {17, 13}});
            break;
        case LeadPanelMark::note:
        case LeadPanelMark::document:
            page(p);
            break;
        case LeadPanelMark::handoff:
            line(p, {{3, 8}, {20, 8}, {16, 4}});
            line(p, {{20, 8}, {16, 12}});
            line(p, {{21, 16}, {4, 16}, {8, 12}});
            line(p, {{4, 16}, {8, 20}});
            break;
        case LeadPanelMark::task:
            taskBox(p);
            line(p, {{7, 12}, {11, 16}, {18, 8}});
            break;
        case LeadPanelMark::taskOpen:
            taskBox(p);
            break;
        case LeadPanelMark::link:
            rounded(p, 2, 8, 12, 8, 4);
            rounded(p, 10, 8, 12, 8, 4);
            break;
        case LeadPanelMark::click:
            line(p, {{5, 4}, {8, 20}, {12, 15}, {18, 20}, {20, 17}, {14, 13}, {20, 10}, {5, 4}});
            break;
        case LeadPanelMark::payment:
            card(p);
            line(p, {{3, 10}, {21, 10}});
            line(p, {{6, 15}, {10, 15}});
            break;
        case LeadPanelMark::tag:
            line(p, {{3, 4}, {12, 4}, {21, 13}, {13, 21}, {3, 11}, {3, 4}});
            ellipse(p, 7, 7, 2, 2);
            break;
        case LeadPanelMark::refresh:
        case LeadPanelMark::refund:
            circularArrow(p);
            break;
        case LeadPanelMark::message:
            line(p, {{4, 18}, {4, 5}, {20, 5}, {20, 17}, {10, 17}, {4, 21}, {4, 18}});
            line(p, {{8, 9}, {16, 9}});
            line(p, {{8, 13}, {13, 13}});
            break;
        case LeadPanelMark::send:
            line(p, {{3, 10}, {21, 3}, {15, 21}, {11, 13}, {3, 10}});
            line(p, {{11, 13}, {21, 3}});
            break;
        case LeadPanelMark::video:
            rounded(p, 2, 4, 20, 16, 4);
            line(p, {{10, 8}, {16, 12}, {10, 16}, {10, 8}});
            break;
        case LeadPanelMark::automation:
            line(p, {{13, 2}, {5, 13}, {11, 13}, {10, 22}, {20, 10}, {13, 10}, {13, 2}});
            break;
        case LeadPanelMark::email:
            card(p);
            line(p, {{3, 7}, {12, 13}, {21, 7}});
            break;
        case LeadPanelMark::phone:
            cubic(p, {5, 3}, {21, 19}, {0, 12}, {12, 25});
            line(p, {{21, 19}, {21, 15}, {16, 13}, {13, 16}, {8, 11}, {11, 8}, {9, 3}, {5, 3}});
            break;
    }
    return p;
}

}  // namespace

const std::array<LeadPanelMark, 28>& LeadPanelMarks::all() {
    using M = LeadPanelMark;
    static const std::array<LeadPanelMark, 28> marks{
        M::read,     M::pain,  M::goal,       M::intent,   M::sentiment, M::quote,    M::question,
        M::person,   M::team,  M::timeline,   M::calendar, M::note,      M::handoff,  M::task,
        M::taskOpen, M::link,  M::click,      M::payment,  M::tag,       M::refresh,  M::message,
        M::send,     M::video, M::automation, M::email,    M::phone,     M::document, M::refund,
    };
    return marks;
}

QString LeadPanelMarks::name(LeadPanelMark mark) {
    static const char* const names[] = {
        "read",     "pain", "goal",    "intent",     "sentiment", "quote", "question", "person",  "team", "timeline",
        "calendar", "note", "handoff", "task",       "taskOpen",  "link",  "click",    "payment", "tag",  "refresh",
        "message",  "send", "video",   "automation", "email",     "phone", "document", "refund"};
    return QString::fromLatin1(names[static_cast<int>(mark)]);
}

LeadPanelMark LeadPanelMarks::artwork(std::string_view artId) {
    using M = LeadPanelMark;
    return lookUp(artId, {
                             {{"sum-summary"}, M::read},
                             {{"sum-pain"}, M::pain},
                             {{"sum-outcome"}, M::goal},
                             {{"sum-quote", "sum-quotes"}, M::quote},
                             {{"sum-question", "questionmark"}, M::question},
                             {{"stage-team"}, M::team},
                             {{"stage-call-booked", "ev-call-completed"}, M::calendar},
                             {{"stage-deposit", "stage-won", "stage-client"}, M::payment},
                             {{"stage-new-lead", "stage-unqualified"}, M::person},
                             {{"stage-ghost", "stage-no-show"}, M::timeline},
                             {{"no-reply"}, M::message},
                             {{"budget-confirmed"}, M::payment},
                             {{"src-direct-message", "src-story-reply", "src-comment"}, M::message},
                             {{"src-automation"}, M::automation},
                             {{"ev-note"}, M::note},
                             {{"ev-link-click"}, M::click},
                             {{"ev-link-sent"}, M::send},
                             {{"ev-video-sent"}, M::video},
                         });
}

LeadPanelMark LeadPanelMarks::event(std::string_view kind) {
    using M = LeadPanelMark;
    return lookUp(
        kind, {
                  {{"entered"}, M::person},
                  {{"message", "comment"}, M::message},
                  {{"note"}, M::note},
                  {{"call_booked", "call_completed", "no_show", "call_cancelled", "call_canceled", "call_rescheduled"},
                   M::calendar},
                  {{"payment"}, M::payment},
                  {{"refund", "dispute", "chargeback"}, M::refund},
                  {{"assign", "handoff", "routing"}, M::handoff},
                  {{"automation"}, M::automation},
                  {{"link_sent"}, M::send},
                  {{"link_click"}, M::click},
                  {{"video_sent"}, M::video},
                  {{"attribution"}, M::goal},
              });
}

QPainterPath LeadPanelDrawing::path(LeadPanelMark mark, const QRectF& rect) {
    const QTransform toRect(rect.width() / 24.0, 0, 0, rect.height() / 24.0, rect.x(), rect.y());
    return toRect.map(grid(mark));
}

QColor PanelColor::surface() {
    static const QColor c(242, 242, 247);
    return c;
}

QColor PanelColor::card() {
    static const QColor c(255, 255, 255);
    return c;
}

QColor PanelColor::ink() {
    static const QColor c(14, 15, 17);
    return c;
}

// --- LeadPanelIcon

LeadPanelIcon::LeadPanelIcon(LeadPanelMark mark, double size, QWidget* parent)
    : QWidget(parent), mark_(mark), size_(size) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
    // Decoration only: the text beside it says what it means.
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void LeadPanelIcon::setColor(const QColor& color) {
    color_ = color;
    update();
}

QSize LeadPanelIcon::sizeHint() const {
    const int s = int(std::ceil(size_));
    return {s, s};
}

void LeadPanelIcon::paint(QPainter& p, LeadPanelMark mark, double size, const QRectF& box, const QColor& color) {
    const QRectF square(box.center().x() - size / 2, box.center().y() - size / 2, size, size);
    QPen pen(color, strokeWidth(size), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(LeadPanelDrawing::path(mark, square));
    p.restore();
}

void LeadPanelIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor ink = color_.isValid() ? color_ : palette().color(QPalette::WindowText);
    paint(p, mark_, size_, QRectF(rect()), ink);
}

// --- LeadPanelIconTile

LeadPanelIconTile::LeadPanelIconTile(LeadPanelMark mark, double size, QColor tone, QWidget* parent)
    : QWidget(parent), mark_(mark), size_(size), tone_(tone) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize LeadPanelIconTile::sizeHint() const {
    const int s = int(std::ceil(size_));
    return {s, s};
}

void LeadPanelIconTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size_, size_);
    QColor wash = tone_;
    wash.setAlphaF(tone_.alphaF() * kWashOpacity);
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(box, radius(), radius());
    LeadPanelIcon::paint(p, mark_, iconSize(), box, tone_);
}

// --- LeadPanelEmpty

LeadPanelEmpty::LeadPanelEmpty(LeadPanelMark mark, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent), mark_(mark) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(12);
    stack->addWidget(new LeadPanelIconTile(mark, 48, PanelColor::ink(), this), 0, Qt::AlignHCenter);
    // A fixed size: the title does not follow the system text size.
    title_ = new TextBlock(title, DisplayFont::font(DisplayFont::name(QFont::Bold), 16), PanelColor::ink(), this);
    title_->setAlignment(Qt::AlignHCenter);
    stack->addWidget(title_);
    detail_ = new TextBlock(detail, OS::tavikText(12.5), OS::dim().light, this);
    detail_->setAlignment(Qt::AlignHCenter);
    detail_->setLineSpacing(3);
    stack->addWidget(detail_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QString LeadPanelEmpty::title() const { return title_->text(); }
QString LeadPanelEmpty::detail() const { return detail_->text(); }

void LeadPanelEmpty::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(PanelColor::surface());
    p.drawRoundedRect(QRectF(rect()), 20, 20);
}

}  // namespace tavik
