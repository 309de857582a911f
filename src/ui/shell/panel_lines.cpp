#include "ui/shell/panel_lines.h"

#include "core/messaging/ig_inbound.h"
#include "core/messaging/window_clock.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "ui/design/animated_value.h"
#include "ui/design/bench_spinner.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion.h"
#include "ui/design/motion_effects.h"
#include "ui/design/os.h"
#include "ui/design/text_block.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace tavik {

QColor PanelInk::nearWhite() { return QColor(250, 250, 252); }
QColor PanelInk::grey() { return QColor(169, 174, 183); }
QColor PanelInk::darkInk() { return QColor(14, 15, 17); }

// PanelLineText

PanelLineText::PanelLineText(const QString& text, const QFont& font, const QColor& color, StartupPiece::Spec piece,
                             QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), piece_(std::move(piece)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PanelLineText::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    updateGeometry();
    update();
}

void PanelLineText::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

QSize PanelLineText::sizeHint() const {
    const QFontMetricsF fm(font_);
    return QSize(int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(std::ceil(fm.height())));
}

QSize PanelLineText::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void PanelLineText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFontMetricsF fm(font_);
    const QRectF line(0, 0, std::min<double>(width(), fm.horizontalAdvance(text_) + 1), height());
    StartupPiece::Spec piece = piece_;
    piece.ink = piece_.ink.isValid() ? piece_.ink : color_;
    if (StartupPiece::paintCover(p, this, line, piece)) return;
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(color_);
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text_, Qt::ElideRight, width()));
}

// AddHandleLine

namespace {

std::mutex handOverMutex;
AddHandleLine::HandOver& handOverSlot() {
    static AddHandleLine::HandOver slot;
    return slot;
}

AddHandleLine::HandOver currentHandOver() {
    std::lock_guard lock(handOverMutex);
    if (handOverSlot()) return handOverSlot();
    return [](const std::string& person, const std::string& handle) {
        static IGInbound inbound(TavikDB::shared(), Clock::system());
        inbound.nameByHand(person, handle);
    };
}

}  // namespace

void AddHandleLine::useHandOverForTesting(HandOver handOver) {
    std::lock_guard lock(handOverMutex);
    handOverSlot() = std::move(handOver);
}

AddHandleLine::AddHandleLine(std::string personId, QWidget* parent) : QWidget(parent), personId_(std::move(personId)) {
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* at = new PanelLineText(QStringLiteral("@"), DisplayFont::systemFont(13, QFont::Normal), faint,
                                 {false, faint, std::nullopt}, this);
    row->addWidget(at);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("add their handle"));
    field_->setFont(DisplayFont::systemFont(13, QFont::Normal));
    field_->setFrame(false);
    field_->setMaximumWidth(kFieldWidth);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, PanelInk::nearWhite());
    palette.setColor(QPalette::PlaceholderText, faint);
    field_->setPalette(palette);
    field_->setAccessibleName(QStringLiteral("add their handle"));
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    row->addWidget(field_, 1);
    spinner_ = new BenchSpinner(this);
    spinner_->hide();
    row->addWidget(spinner_);
    column->addLayout(row);

    note_ = new TextBlock(QStringLiteral("Name and photo appear when they reply."),
                          DisplayFont::systemFont(11, QFont::Normal), faint, this);
    note_->setAlignment(Qt::AlignLeft);
    column->addWidget(note_);
}

void AddHandleLine::setAsking(bool on) {
    asking_ = on;
    field_->setEnabled(!on);
    spinner_->setVisible(on);
}

void AddHandleLine::submit() {
    if (asking_) return;
    const auto handle = handleToSubmit(field_->text().toStdString());
    if (!handle) return;
    setAsking(true);
    QThreadPool::globalInstance()->start(
        [handOver = currentHandOver(), person = personId_, handle = *handle, guard = guard_.watch(), this] {
            handOver(person, handle);
            // The hand-over reports nothing: the line is idle again however it went.
            MainThread::post([guard, this] {
                if (guard.lock()) setAsking(false);
            });
        });
}

// PanelWindowLine

PanelWindowLine::PanelWindowLine(double expiresAt, QWidget* parent) : QWidget(parent), expiresAt_(expiresAt) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    tick_ = WindowClock::shared().now().observe([this](double) { update(); });
}

void PanelWindowLine::setExpiresAt(double expiresAt) {
    if (expiresAt == expiresAt_) return;
    expiresAt_ = expiresAt;
    updateGeometry();
    update();
}

ReplyWindowLine PanelWindowLine::line() const { return replyWindowLine(expiresAt_, WindowClock::shared().now()); }

QColor PanelWindowLine::dotColor() const {
    return line().open ? DesignEnvironment::resolve(OS::live(), this) : PanelInk::grey();
}

namespace {

QFont windowFont() { return DisplayFont::systemFont(12, QFont::Medium); }

}  // namespace

QSize PanelWindowLine::sizeHint() const {
    const QFontMetricsF fm(windowFont());
    // The widest text the line can show, so the header keeps its width as the clock moves.
    const double text = std::max(fm.horizontalAdvance(QString::fromStdString(line().text)),
                                 fm.horizontalAdvance(QStringLiteral("The 24-hour reply window has closed")));
    return QSize(int(std::ceil(kDot + kSpacing + text)) + 1, int(std::ceil(kTop + fm.height())));
}

QSize PanelWindowLine::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void PanelWindowLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ReplyWindowLine now = line();
    const QFont font = windowFont();
    const QFontMetricsF fm(font);
    const QString text = QString::fromStdString(now.text);
    const QRectF body(0, kTop, std::min<double>(width(), kDot + kSpacing + fm.horizontalAdvance(text) + 1),
                      height() - kTop);
    if (StartupPiece::paintCover(p, this, body, {false, PanelInk::grey(), std::nullopt})) return;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dotColor());
    p.drawEllipse(QRectF(0, body.center().y() - kDot / 2, kDot, kDot));
    p.setFont(font);
    p.setPen(now.open ? PanelInk::nearWhite() : PanelInk::grey());
    const QRectF textRect(kDot + kSpacing, body.top(), std::max(0.0, width() - kDot - kSpacing), body.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, textRect.width()));
}

// HeadArrival

HeadArrival::HeadArrival(QWidget* parent)
    : QWidget(parent), enter_(new AnimatedValue(1, this)), leave_(new AnimatedValue(0, this)) {
    connect(enter_, &AnimatedValue::changed, this, [this](double v) {
        if (!enterEffect_) return;
        const ArrivalTransition t = arrivalTransition(kDx, 0, false);
        const auto mix = [v](double a, double b) { return a + (b - a) * v; };
        enterEffect_->setValues({mix(t.from.x, t.to.x), mix(t.from.y, t.to.y), mix(t.from.scale, t.to.scale),
                                 std::clamp(mix(t.from.alpha, t.to.alpha), 0.0, 1.0)});
    });
    connect(enter_, &AnimatedValue::finished, this, [this] {
        if (content_ && enterEffect_) content_->setGraphicsEffect(nullptr);
        enterEffect_ = nullptr;
    });
    connect(leave_, &AnimatedValue::changed, this, [this](double v) {
        if (leaveEffect_) leaveEffect_->setValues({0, 0, 1, std::clamp(v, 0.0, 1.0)});
    });
    connect(leave_, &AnimatedValue::finished, this, [this] {
        if (leaving_) leaving_->deleteLater();
        leaving_ = nullptr;
        leaveEffect_ = nullptr;
    });
}

bool HeadArrival::animating() const { return enter_->running() || leave_->running(); }

void HeadArrival::present(const std::string& id, QWidget* content) {
    const bool arrives = !id_.empty() && id != id_ && content_ && !OSMotion::reduce();
    if (leaving_) delete leaving_;
    leaving_ = nullptr;
    leaveEffect_ = nullptr;
    if (arrives) {
        leaving_ = content_;
        leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
        leaveEffect_ = new SettleEffect(leaving_);
        leaving_->setGraphicsEffect(leaveEffect_);
    } else if (content_) {
        delete content_;
    }
    content_ = content;
    enterEffect_ = nullptr;
    id_ = id;
    if (content) {
        content->setParent(this);
        content->show();
    }
    const MotionCurve spring = MotionCurve::springOf(kResponse, 1);
    if (arrives && content) {
        enterEffect_ = new SettleEffect(content);
        content->setGraphicsEffect(enterEffect_);
        enter_->jump(0);
        enter_->set(1, spring);
        leave_->jump(1);
        leave_->set(0, spring);
    } else {
        enter_->jump(1);
    }
    place();
    updateGeometry();
}

void HeadArrival::place() {
    // Leaving and arriving content share one place, aligned top-leading.
    for (QWidget* w : {content_.data(), leaving_.data()}) {
        if (!w) continue;
        const int h = w->hasHeightForWidth() ? w->heightForWidth(width()) : w->sizeHint().height();
        w->setGeometry(0, 0, width(), std::max(h, w == content_ ? height() : 0));
    }
}

bool HeadArrival::hasHeightForWidth() const { return content_ && content_->hasHeightForWidth(); }

int HeadArrival::heightForWidth(int width) const { return content_ ? content_->heightForWidth(width) : 0; }

QSize HeadArrival::sizeHint() const { return content_ ? content_->sizeHint() : QSize(0, 0); }

QSize HeadArrival::minimumSizeHint() const { return content_ ? content_->minimumSizeHint() : QSize(0, 0); }

void HeadArrival::resizeEvent(QResizeEvent*) { place(); }

// WhenShown

WhenShown::WhenShown(QWidget* content, std::string id, std::function<void()> act, QWidget* parent)
    : QWidget(parent), content_(content), id_(std::move(id)), act_(std::move(act)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content_->setParent(this);
    layout->addWidget(content_, 0, 0);
}

void WhenShown::setId(std::string id) {
    if (id == id_) return;
    id_ = std::move(id);
    evaluate();
}

void WhenShown::evaluate() {
    if (!isVisible()) return;
    if (rule_.update(id_, DesignEnvironment::roomReleased(this)) && act_) act_();
}

bool WhenShown::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Show || e->type() == DesignEnvironment::changedEvent())
        evaluate();
    else if (e->type() == QEvent::Hide)
        rule_ = {};  // showing again starts afresh
    return handled;
}

}  // namespace tavik
