#include "ui/leads/timeline_presentation.h"

#include "core/leads/timeline_facts.h"
#include "core/platform/url_opener.h"
#include "ui/design/display_font.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/picture_slot.h"
#include "ui/design/symbol_view.h"
#include "ui/design/symbols.h"
#include "ui/design/text_block.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/lead_panel_mark.h"
#include "ui/leads/os_timeline_view.h"
#include "ui/messaging/avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

QString qtText(const std::string& s) { return QString::fromStdString(s); }

TextBlock* wrappedText(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* t = new TextBlock(text, font, color, parent);
    t->setAlignment(Qt::AlignLeft);
    return t;
}

// A whole number with the locale's grouping; the untouched C locale has
// none, so it reads as US English.
QString grouped(int value) {
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(value);
}

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(r, radius, radius);
}

// A plain child that paints a rounded fill behind its own children.
class RoundedBox : public QWidget {
public:
    RoundedBox(QColor fill, double radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        fillRounded(p, QRectF(rect()), radius_, fill_);
    }

private:
    QColor fill_;
    double radius_;
};

// A vertical rule between the overview's figures.
QWidget* verticalRule(QWidget* parent) {
    auto* r = new QWidget(parent);
    r->setFixedSize(1, 25);
    r->setAutoFillBackground(true);
    QPalette pal = r->palette();
    pal.setColor(QPalette::Window, OS::rule().light);
    r->setPalette(pal);
    return r;
}

// A symbol at a size, drawn centred in a small square.
class SymbolGlyph : public QWidget {
public:
    SymbolGlyph(QString name, double points, QColor color, QWidget* parent)
        : QWidget(parent), name_(std::move(name)), points_(points), color_(color) {
        const int s = int(std::ceil(points + 2));
        setFixedSize(s, s);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolView::paint(p, name_, points_, color_, QRectF(rect()));
    }

private:
    QString name_;
    double points_;
    QColor color_;
};

// The stamp and, for a click after a send, how long after: side by side
// when both fit the width, else one above the other.
class EventTime : public QWidget {
public:
    EventTime(const TimelineEvent& e, QWidget* parent) : QWidget(parent) {
        const QFont font = OS::tavikText(10.5);
        stamp_ = tintedLabel(qtText(e.stamp), font, OS::faint().light, this);
        if (e.sinceCause) {
            since_ =
                tintedLabel(QStringLiteral("· ") + qtText(TL::elapsed(*e.sinceCause)) + QStringLiteral(" after send"),
                            font, OS::dim().light, this);
        }
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool stacked(int width) const {
        if (!since_) return false;
        return stamp_->sizeHint().width() + kGap + since_->sizeHint().width() > width;
    }
    bool stacked() const { return stacked(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        const int line = stamp_->sizeHint().height();
        return stacked(w) ? line * 2 + 3 : line;
    }
    QSize sizeHint() const override {
        const int w = stamp_->sizeHint().width() + (since_ ? kGap + since_->sizeHint().width() : 0);
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override { return {0, stamp_->sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize s = stamp_->sizeHint();
        stamp_->setGeometry(0, 0, s.width(), s.height());
        if (!since_) return;
        const QSize t = since_->sizeHint();
        if (stacked())
            since_->setGeometry(0, s.height() + 3, t.width(), t.height());
        else
            since_->setGeometry(s.width() + kGap, 0, t.width(), t.height());
    }

private:
    static constexpr int kGap = 5;
    QLabel* stamp_;
    QLabel* since_ = nullptr;
};

// The teammate a lead was assigned to.
QWidget* assignmentChip(const TimelineEvent& e, QWidget* parent) {
    auto* chip = new RoundedBox(PanelColor::surface(), 12, parent);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(9, 9, 9, 9);
    row->setSpacing(7);
    row->addWidget(new Avatar(qtText(e.actorName), std::nullopt, e.actorAvatar, 26, chip));
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(tintedLabel(qtText(e.actorName), OS::tavikText(12, QFont::Medium), OS::text().light, chip));
    names->addWidget(tintedLabel(qtText(e.actorRole), OS::tavikText(10.5), OS::dim().light, chip));
    row->addLayout(names);
    row->addStretch(1);
    return chip;
}

}  // namespace

// --- TimelineOverview

TimelineOverview::TimelineOverview(std::optional<std::string> contact, std::array<int, 3> counts, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    // The card sits 12 in from the sides and 10 below the top; inside it, 14.
    outer->setContentsMargins(12 + 14, 10 + 14, 12 + 14, 14);
    outer->setSpacing(14);

    auto* head = new QHBoxLayout;
    head->setSpacing(9);
    head->addWidget(new LeadPanelIconTile(LeadPanelMark::timeline, 30, PanelColor::ink(), this));
    head->addWidget(tintedLabel(QStringLiteral("Lead activity"), DisplayFont::font(DisplayFont::name(QFont::Bold), 15),
                                OS::text().light, this));
    head->addStretch(1);
    outer->addLayout(head);

    contact_ = wrappedText(contactLine(contact), OS::tavikText(12.5), OS::dim().light, this);
    outer->addWidget(contact_);

    auto* metrics = new RoundedBox(PanelColor::card(), 12, this);
    auto* row = new QHBoxLayout(metrics);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(0);
    static const char* const names[] = {"Tracked sends", "Tracked clicks", "Calls booked"};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) row->addWidget(verticalRule(metrics));
        auto* metric = new QWidget(metrics);
        auto* stack = new QVBoxLayout(metric);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(3);
        values_[size_t(i)] =
            tintedLabel(grouped(counts[size_t(i)]), OS::tavikNumber(17, QFont::DemiBold), OS::text().light, metric);
        stack->addWidget(values_[size_t(i)], 0, Qt::AlignHCenter);
        stack->addWidget(
            tintedLabel(QString::fromLatin1(names[i]), OS::tavikText(10.5, QFont::Medium), OS::dim().light, metric), 0,
            Qt::AlignHCenter);
        row->addWidget(metric, 1);
    }
    outer->addWidget(metrics);
}

void TimelineOverview::set(const std::optional<std::string>& contact, const std::array<int, 3>& counts) {
    contact_->setText(contactLine(contact));
    for (size_t i = 0; i < 3; ++i) values_[i]->setText(grouped(counts[i]));
}

QString TimelineOverview::contactLine(const std::optional<std::string>& contact) {
    return contact ? qtText(*contact) : QStringLiteral("The activity recorded for this lead, in order.");
}

QStringList TimelineOverview::figures() const {
    QStringList out;
    for (QLabel* l : values_) out << l->text();
    return out;
}

QString TimelineOverview::contactText() const { return contact_->text(); }

void TimelineOverview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fillRounded(p, QRectF(rect()).adjusted(12, 10, -12, 0), 20, PanelColor::surface());
}

// --- TimelineFilters

TimelineFilters::TimelineFilters(TimelineFilter active, std::map<TimelineFilter, int> counts,
                                 std::function<void(TimelineFilter)> choose, QWidget* parent)
    : QWidget(parent), active_(active), counts_(std::move(counts)), choose_(std::move(choose)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 14, 12, 2);
    button_ = new OSButton(this);
    button_->useFeedback({OSFeedbackShape::capsule(), true, std::nullopt, true});
    button_->setToolTip(QStringLiteral("Filter recorded activity"));
    button_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(PanelColor::surface());
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QFont font = OS::tavikText(11.5, QFont::Medium);
        const QColor ink = OS::text().light;
        double x = r.left() + 10;
        const double mid = r.center().y();
        SymbolView::paint(p, QString::fromLatin1(active_.glyph()), 11.5, ink, QRectF(x, mid - 7, 14, 14));
        x += 14 + 6;
        p.setFont(font);
        p.setPen(ink);
        const QString text = QString::fromLatin1(active_.label());
        const double w = QFontMetricsF(font).horizontalAdvance(text);
        p.drawText(QRectF(x, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        x += w + 6;
        SymbolView::paint(p, QStringLiteral("chevron.down"), 9, ink, QRectF(x, mid - 5, 10, 10));
    });
    connect(button_, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = makeMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(button_->mapToGlobal(QPoint(0, button_->height())));
    });
    row->addWidget(button_);
    row->addSpacing(4);
    row->addStretch(1);
    count_ = tintedLabel(QString(), OS::tavikText(11), OS::faint().light, this);
    row->addWidget(count_);
    set(active_, counts_);
}

void TimelineFilters::set(TimelineFilter active, std::map<TimelineFilter, int> counts) {
    active_ = active;
    counts_ = std::move(counts);
    const QFont font = OS::tavikText(11.5, QFont::Medium);
    const double w =
        10 + 14 + 6 + QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(active_.label())) + 6 + 10 + 10;
    button_->setFixedSize(int(std::ceil(w)), int(std::ceil(QFontMetricsF(font).height() + 16)));
    count_->setText(countText());
    button_->update();
}

int TimelineFilters::count(TimelineFilter f) const {
    auto it = counts_.find(f);
    return it == counts_.end() ? 0 : it->second;
}

QString TimelineFilters::countText() const { return QString::number(count(active_)) + QStringLiteral(" events"); }

std::vector<TimelineFilters::MenuItem> TimelineFilters::menuItems() const {
    std::vector<MenuItem> items;
    for (TimelineFilter f : TimelineFilter::allCases()) {
        items.push_back({f, QString::fromLatin1(f.label()) + QStringLiteral(" · ") + QString::number(count(f)),
                         f == active_ ? QStringLiteral("checkmark") : QString::fromLatin1(f.glyph())});
    }
    return items;
}

QMenu* TimelineFilters::makeMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    for (const MenuItem& item : menuItems()) {
        QAction* a = menu->addAction(QIcon(Symbols::pixmap(item.symbol, 14, OS::text().light, 2.0)), item.text);
        const TimelineFilter f = item.filter;
        QObject::connect(a, &QAction::triggered, menu, [this, f] { choose(f); });
    }
    return menu;
}

void TimelineFilters::choose(TimelineFilter filter) const {
    if (choose_) choose_(filter);
}

// --- DayHeader

DayHeader::DayHeader(Value value, std::function<void()> tap, QWidget* parent)
    : QWidget(parent), value_(std::move(value)), tap_(std::move(tap)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    button_ = new OSButton(this);
    button_->useFeedback({OSFeedbackShape::rounded(8), true, std::nullopt, true});
    const QFont font = OS::tavikText(12, QFont::DemiBold);
    button_->setFixedHeight(int(std::ceil(18 + QFontMetricsF(font).height() + 4)));
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button_->setLabelPainter([this, font](QPainter& p, const QRectF& r) {
        const QRectF line = r.adjusted(0, 18, 0, -4);
        const double mid = line.center().y();
        p.setFont(font);
        p.setPen(OS::text().light);
        const double w = QFontMetricsF(font).horizontalAdvance(value_.label);
        p.drawText(QRectF(line.left(), line.top(), w + 1, line.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   value_.label);
        const double chevron = 10;
        const double ruleLeft = line.left() + w + 8;
        const double ruleRight = line.right() - chevron - 8;
        if (ruleRight > ruleLeft) p.fillRect(QRectF(ruleLeft, mid - 0.5, ruleRight - ruleLeft, 1), OS::rule().light);
        p.save();
        p.translate(line.right() - chevron / 2, mid);
        p.rotate(chevronTurn());
        SymbolView::paint(p, QStringLiteral("chevron.down"), 9, OS::faint().light,
                          QRectF(-chevron / 2, -chevron / 2, chevron, chevron));
        p.restore();
    });
    connect(button_, &QAbstractButton::clicked, this, [this] {
        if (tap_) tap_();
    });
    row->addWidget(button_);
    button_->setAccessibleName(accessibleText(value_));
}

void DayHeader::set(Value value, std::function<void()> tap) {
    tap_ = std::move(tap);
    if (value == value_) return;
    value_ = std::move(value);
    button_->setAccessibleName(accessibleText(value_));
    button_->update();
}

QString DayHeader::accessibleText(const Value& v) {
    return v.label + QStringLiteral(", ") + QString::number(v.count) + QStringLiteral(" events, ") +
           (v.folded ? QStringLiteral("collapsed") : QStringLiteral("expanded"));
}

// --- EventRow

EventRow::EventRow(Value value, QWidget* parent) : QWidget(parent), value_(std::move(value)) {
    spine_ = new Spine(value_.spineAbove, value_.spineBelow, 11, GlyphTile::kSide, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 11, 12, 11);
    row->setSpacing(0);
    body_ = new QWidget(this);
    row->addWidget(body_);
    build();
}

EventRow::Attachment EventRow::attachmentFor(const TimelineEvent& e) {
    if (TimelineFacts::isResource(e)) return Attachment::resource;
    if (TimelineFacts::isCall(e) || TimelineFacts::isPayment(e)) return Attachment::record;
    if (e.kind == "assign" && !e.actorName.empty()) return Attachment::assignment;
    if (!TimelineFacts::detail(e).empty()) return Attachment::detail;
    return Attachment::none;
}

void EventRow::set(Value value) {
    if (value == value_) return;
    value_ = std::move(value);
    build();
}

void EventRow::build() {
    ++builds_;
    spine_->set(value_.spineAbove, value_.spineBelow);
    // The body is made afresh: an event that changed may carry another attachment.
    qDeleteAll(body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete body_->layout();
    const TimelineEvent& e = value_.e;
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new GlyphTile(TimelineFacts::kind(e), e.title, body_), 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(7);
    auto* heads = new QVBoxLayout;
    heads->setSpacing(4);
    heads->addWidget(
        wrappedText(qtText(TimelineFacts::title(e)), OS::tavikText(13, QFont::DemiBold), OS::text().light, body_));
    heads->addWidget(wrappedText(qtText(TimelineFacts::attribution(e)), OS::tavikText(10.5), OS::dim().light, body_));
    column->addLayout(heads);

    attachment_ = attachmentFor(e);
    attachmentView_ = nullptr;
    switch (attachment_) {
        case Attachment::resource:
            attachmentView_ = new TimelineResourceCard(e, body_);
            break;
        case Attachment::record:
            attachmentView_ = new TimelineRecordCard(e, body_);
            break;
        case Attachment::assignment:
            attachmentView_ = assignmentChip(e, body_);
            break;
        case Attachment::detail:
            attachmentView_ = wrappedText(qtText(TimelineFacts::detail(e)), OS::tavikText(12), OS::dim().light, body_);
            break;
        case Attachment::none:
            break;
    }
    if (attachmentView_) column->addWidget(attachmentView_);
    time_ = new EventTime(e, body_);
    column->addWidget(time_);
    row->addLayout(column, 1);
    for (QWidget* w : body_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->show();
    spine_->lower();
    placeSpine();
}

QStringList EventRow::texts() const {
    QStringList out;
    for (QObject* o : body_->findChildren<QObject*>()) {
        if (auto* t = qobject_cast<TextBlock*>(o)) out << t->text();
        if (auto* l = qobject_cast<QLabel*>(o)) out << l->text();
    }
    return out;
}

bool EventRow::timeStacked() const { return static_cast<EventTime*>(time_)->stacked(); }

void EventRow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeSpine();
}

void EventRow::placeSpine() { spine_->setGeometry(12, 0, int(GlyphTile::kSide), height()); }

// --- TimelineResourceCard

TimelineResourceCard::TimelineResourceCard(const TimelineEvent& e, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    button_ = new OSButton(this);
    button_->useFeedback({OSFeedbackShape::rounded(13), true, std::nullopt, true});
    button_->setToolTip(QStringLiteral("Open the original resource"));
    button_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    button_->setEnabled(!e.target.empty());
    button_->setLabelPainter([](QPainter& p, const QRectF& r) {
        QPainterPath shape;
        shape.addRoundedRect(r, 13, 13);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, PanelColor::surface());
    });
    const std::string target = e.target;
    connect(button_, &QAbstractButton::clicked, this, [target] { open(target); });
    outer->addWidget(button_);

    auto* stack = new QVBoxLayout(button_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (!e.thumbPath.empty()) {
        hasPicture_ = true;
        auto* slot = new PictureSlot(
            e.thumbPath, QSizeF(360, 190),
            [](QPainter& p, const QRectF& frame, const ArtPicture* picture) {
                p.save();
                p.setClipRect(frame);
                p.fillRect(frame, OS::field().light);
                if (picture && !picture->bitmap.isNull()) {
                    // Fills the area, cropping what overflows.
                    const QSizeF img = picture->bitmap.size();
                    const double scale = std::max(frame.width() / img.width(), frame.height() / img.height());
                    const QSizeF shown(frame.width() / scale, frame.height() / scale);
                    const QRectF source(QPointF((img.width() - shown.width()) / 2, (img.height() - shown.height()) / 2),
                                        shown);
                    p.drawImage(frame, picture->bitmap, source);
                }
                p.restore();
            },
            button_);
        slot->setAttribute(Qt::WA_TransparentForMouseEvents);
        slot->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        slot->setMinimumHeight(1);
        // Width to height 1.9, whatever the width.
        class Ratio : public QObject {
        public:
            using QObject::QObject;
            bool eventFilter(QObject* o, QEvent* ev) override {
                if (ev->type() == QEvent::Resize) {
                    auto* w = static_cast<QWidget*>(o);
                    const int h = int(std::round(w->width() / 1.9));
                    if (w->height() != h) w->setFixedHeight(h);
                }
                return false;
            }
        };
        slot->installEventFilter(new Ratio(slot));
        stack->addWidget(slot);
    }
    auto* text = new QWidget(button_);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(text);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    const QString title = e.detail ? qtText(*e.detail) : QStringLiteral("Shared resource");
    auto* titleBlock = wrappedText(title, OS::tavikText(12, QFont::DemiBold), OS::text().light, text);
    lines->addWidget(titleBlock);
    auto* host = tintedLabel(hostLine(e), OS::tavikText(10.5), OS::dim().light, text);
    lines->addWidget(host);
    row->addLayout(lines, 1);
    row->addWidget(new SymbolGlyph(QStringLiteral("arrow.up.right"), 10, OS::faint().light, text), 0, Qt::AlignTop);
    stack->addWidget(text);
    // The title keeps to three lines.
    titleBlock->setMaximumHeight(int(std::ceil(QFontMetricsF(OS::tavikText(12, QFont::DemiBold)).lineSpacing() * 3)));

    // The border is drawn over the content, inside the edge, and takes no clicks.
    class Rim : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(OS::rule().light, 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 13, 13);
        }
        void resizeEvent(QResizeEvent*) override {}
    };
    auto* rim = new Rim(button_);
    rim->setAttribute(Qt::WA_TransparentForMouseEvents);
    class Follow : public QObject {
    public:
        Follow(QWidget* rim, QObject* parent) : QObject(parent), rim_(rim) {}
        bool eventFilter(QObject* o, QEvent* ev) override {
            if (ev->type() == QEvent::Resize) {
                rim_->setGeometry(static_cast<QWidget*>(o)->rect());
                rim_->raise();
            }
            return false;
        }

    private:
        QWidget* rim_;
    };
    button_->installEventFilter(new Follow(rim, button_));
    // Round corners clip the picture too.
    button_->setHitShape(OSFeedbackShape::rounded(13));
}

QString TimelineResourceCard::hostLine(const TimelineEvent& e) {
    if (!e.linkHost.empty()) return qtText(e.linkHost);
    const QUrl url(qtText(e.target), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()) return url.host();
    return QStringLiteral("Resource");
}

bool TimelineResourceCard::open(const std::string& target) {
    const QUrl url(qtText(target), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    return UrlOpener::current().open(url.toString(QUrl::FullyEncoded).toStdString());
}

// --- TimelineRecordCard

TimelineRecordCard::TimelineRecordCard(const TimelineEvent& e, QWidget* parent) : QWidget(parent) {
    const bool call = TimelineFacts::isCall(e);
    symbol_ = call ? QStringLiteral("calendar") : QStringLiteral("creditcard");
    if (call) {
        const auto record = TimelineFacts::callRecord(e);
        label_ = qtText(record ? record->title : e.title);
        line_ = record ? qtText(record->detail) : qtText(e.detail.value_or(std::string()));
    } else {
        label_ = e.providerName.empty() ? QStringLiteral("Payment record") : qtText(e.providerName);
        line_ = qtText(e.detail.value_or(std::string()));
    }
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(11, 11, 11, 11);
    stack->setSpacing(7);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new SymbolGlyph(symbol_, 11, OS::text().light, this));
    head->addWidget(tintedLabel(label_, OS::tavikText(11, QFont::DemiBold), OS::text().light, this), 1);
    stack->addLayout(head);
    if (!line_.isEmpty()) {
        lineLabel_ = tintedLabel(line_, OS::tavikText(12), OS::dim().light, this);
        lineLabel_->setWordWrap(true);
        lineLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        stack->addWidget(lineLabel_);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TimelineRecordCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    fillRounded(p, QRectF(rect()), 13, PanelColor::surface());
}

}  // namespace tavik
