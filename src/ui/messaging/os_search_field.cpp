#include "ui/messaging/os_search_field.h"

#include "core/messaging/inbox_list_timers.h"
#include "core/util/notification_center.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/search_filter_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tavik {
namespace {

constexpr double kSearchGlyph = 12.5;
constexpr double kSearchSpacing = 10;
constexpr double kSearchPadX = 15;

}  // namespace

ClearQuery::ClearQuery(std::function<void()> tap, QWidget* parent) : OSButton(parent) {
    useFeedback({.shape = OSFeedbackShape::circle(), .hover = false});
    setHitShape(OSFeedbackShape::circle());
    setToolTip(QStringLiteral("Clear the search"));
    setAccessibleName(QStringLiteral("Clear the search"));
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    connect(this, &OSButton::hoverChanged, this, [this] { update(); });
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

void ClearQuery::paintLabel(QPainter& p, const QRectF& rect) {
    const QColor ink = DesignEnvironment::resolve(hovering() ? OS::dim() : OS::faint(), this);
    SymbolView::paint(p, QStringLiteral("xmark.circle.fill"), 13, ink,
                      QRectF(rect.center().x() - 6.5, rect.center().y() - 6.5, 13, 13));
}

OSSearchField::OSSearchField(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    setObjectName(QStringLiteral("tavik.search.field"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::IBeamCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(kSearchPadX + kSearchGlyph + kSearchSpacing), 0, int(kSearchPadX), 0);
    row->setSpacing(int(kSearchSpacing));

    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setPlaceholderText(options_.placeholder);
    edit_->setFont(OS::tavikText(14));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setAccessibleName(options_.placeholder);
    edit_->installEventFilter(this);
    row->addWidget(edit_, 1);

    clear_ = new ClearQuery(
        [this] {
            setText({});
            emit textEdited({});
        },
        this);
    row->addWidget(clear_);
    if (options_.shortcut && options_.showsShortcut) {
        hint_ = new QLabel(*options_.shortcut, this);
        hint_->setFont(OS::tavikText(12));
        row->addWidget(hint_);
    }
    if (options_.filterAction) {
        filter_ = new SearchFilterButton(options_.filterCount, options_.filterAction, this);
        row->addWidget(filter_);
    }
    if (options_.trailing) row->addWidget(options_.trailing);

    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& t) {
        refreshTrailing();
        emit textEdited(t);
    });
    connect(edit_, &QLineEdit::textChanged, this, [this] { refreshTrailing(); });
    connect(edit_, &QLineEdit::returnPressed, this, [this] { edit_->clearFocus(); });

    if (options_.shortcut == QLatin1String(kInboxShortcut)) {
        focusRequests_ = NotificationCenter::defaultCenter().addObserver(kInboxFocusSearchNotification,
                                                                         [this](const auto&) { focus(); });
    }
    setFixedHeight(int(options_.height));
    refreshTrailing();
}

void OSSearchField::setText(const QString& text) {
    if (edit_->text() == text) return;
    edit_->setText(text);
}

void OSSearchField::setFilterCount(int count) {
    options_.filterCount = count;
    if (filter_) filter_->setCount(count);
}

void OSSearchField::focus() {
    if (!isVisible()) return;
    window()->activateWindow();
    edit_->setFocus(Qt::ShortcutFocusReason);
}

void OSSearchField::refreshTrailing() {
    const bool empty = edit_->text().isEmpty();
    clear_->setVisible(!empty);
    if (hint_) hint_->setVisible(empty);
    const Colors c = colors();
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Text, c.text);
    pal.setColor(QPalette::Base, Qt::transparent);
    QColor placeholder = c.text;
    placeholder.setAlphaF(0.4f);
    pal.setColor(QPalette::PlaceholderText, placeholder);
    edit_->setPalette(pal);
    if (hint_) {
        QPalette hp = hint_->palette();
        hp.setColor(QPalette::WindowText, DesignEnvironment::resolve(OS::faint(), this));
        hint_->setPalette(hp);
    }
    update();
}

OSSearchField::Colors OSSearchField::colors() const {
    const bool focus = focused();
    Colors c;
    if (options_.onCharcoal) {
        c.glass = QColor(169, 174, 183);
        c.text = QColor(250, 250, 252);
        c.fill = QColor::fromRgbF(1, 1, 1, 0.07f);
        c.border = QColor::fromRgbF(1, 1, 1, focus ? 0.30f : 0.14f);
        return c;
    }
    c.glass = DesignEnvironment::resolve(focus ? OS::dim() : OS::faint(), this);
    c.text = DesignEnvironment::resolve(OS::text(), this);
    c.fill = options_.refined ? QColor(242, 242, 247) : DesignEnvironment::resolve(OS::field(), this);
    if (focus)
        c.border = OS::accentDim();
    else
        c.border = options_.refined ? QColor(Qt::transparent) : DesignEnvironment::resolve(OS::fieldRim(), this);
    return c;
}

QSize OSSearchField::sizeHint() const { return {240, int(options_.height)}; }

void OSSearchField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Colors c = colors();
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(c.fill);
    p.drawRoundedRect(r, radius, radius);
    if (c.border.alpha() > 0) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.border, 1));
        p.drawRoundedRect(r, radius, radius);
    }
    SymbolView::paint(p, QStringLiteral("magnifyingglass"), kSearchGlyph, c.glass,
                      QRectF(kSearchPadX, height() / 2.0 - kSearchGlyph / 2, kSearchGlyph, kSearchGlyph));
}

void OSSearchField::mousePressEvent(QMouseEvent* e) {
    edit_->setFocus(Qt::MouseFocusReason);
    e->accept();
}

bool OSSearchField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) refreshTrailing();
    return QWidget::eventFilter(watched, event);
}

}  // namespace tavik
