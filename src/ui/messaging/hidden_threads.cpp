#include "ui/messaging/hidden_threads.h"

#include "core/messaging/excluded_accounts.h"
#include "core/messaging/hidden_reason.h"
#include "core/messaging/hidden_thread_restore.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "ui/design/design_environment.h"
#include "ui/design/ghost_rows.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/stage_color.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik {
namespace {

constexpr int kHiddenPad = 14;
constexpr int kHiddenColumnSpacing = 11;
constexpr int kHiddenRowSpacing = 9;
constexpr int kHiddenMinGap = kHiddenRowSpacing + 6 + kHiddenRowSpacing;
constexpr double kHiddenDividerOpacity = 0.35;
// The platform's separator line: the text colour at a tenth.
constexpr double kHiddenSeparatorInk = 0.1;

void setHiddenInk(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

// The short reason label: its text on a capsule of its own colour at 12 %.
class HiddenReasonCapsule : public QWidget {
public:
    static constexpr double kFontSize = 9.5;
    static constexpr double kPadX = 6;
    static constexpr int kHeight = 17;
    static constexpr double kFillOpacity = 0.12;

    HiddenReasonCapsule(QString text, QColor color, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setColor(std::move(color));
        setAccessibleName(text_);
        setFixedSize(sizeHint());
    }
    QString text() const { return text_; }
    QColor color() const { return color_; }
    void setColor(QColor color) {
        color_ = std::move(color);
        update();
    }
    QSize sizeHint() const override {
        const double w = QFontMetricsF(font()).horizontalAdvance(text_) + 2 * kPadX;
        return {static_cast<int>(std::ceil(w)), kHeight};
    }
    static QFont font() { return OS::tavikText(kFontSize, QFont::Medium); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = color_;
        fill.setAlphaF(static_cast<float>(kFillOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        const QRectF r = rect();
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(font());
        p.setPen(color_);
        p.drawText(r, Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QColor color_;
};

// The capsule the add row sits on: the field colour, its rim stroked inside.
class HiddenFieldCapsule : public QWidget {
public:
    static constexpr int kHeight = 30;
    explicit HiddenFieldCapsule(QWidget* parent) : QWidget(parent) { setFixedHeight(kHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF outer = rect();
        p.setPen(Qt::NoPen);
        p.setBrush(DesignEnvironment::resolve(OS::field(), this));
        p.drawRoundedRect(outer, outer.height() / 2, outer.height() / 2);
        const QRectF inner = outer.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
        p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
};

class HiddenDivider : public QWidget {
public:
    explicit HiddenDivider(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("hiddenDivider"));
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QColor ink = DesignEnvironment::resolve(OS::text(), this);
        ink.setAlphaF(static_cast<float>(kHiddenSeparatorInk * kHiddenDividerOpacity));
        QPainter(this).fillRect(rect(), ink);
    }
};

QLabel* hiddenLabel(const QString& text, const QFont& font, bool wraps, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

HiddenThreadRow::HiddenThreadRow(const ThreadQuery::Hidden& row, std::function<void()> restore, QWidget* parent)
    : QWidget(parent), row_(row) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(kHiddenRowSpacing);

    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    const HiddenReason reason = HiddenReason::of(row_);
    reason_ =
        new HiddenReasonCapsule(QString::fromStdString(reason.text),
                                reason.tone == HiddenReason::Tone::faint ? DesignEnvironment::resolve(OS::faint(), this)
                                                                         : StageColor::of(StageTone::warn, this),
                                this);
    restore_ = new OSPillButton(
        {.glyph = QStringLiteral("arrow.uturn.backward"),
         .glyphTrails = false,
         .label = QStringLiteral("Restore"),
         .filled = false,
         .wide = false,
         .height = 24,
         .fontSize = 12.5},
        [restore = std::move(restore)](OSPillButton::Done done) {
            restore();
            done();
        },
        this);
    // The name stays on one line: what the row's width leaves it is elided.
    const QFont nameFont = OS::tavikText(12, QFont::Medium);
    const double room = HiddenThreads::kWidth - 2 * kHiddenPad - kHiddenMinGap - restore_->sizeHint().width() - 6 -
                        reason_->sizeHint().width();
    const QString name = QString::fromStdString(HiddenReason::title(row_));
    title_ = hiddenLabel(QFontMetricsF(nameFont).elidedText(name, Qt::ElideRight, std::max(room, 20.0)), nameFont,
                         false, this);
    title_->setAccessibleName(name);
    head->addWidget(title_);
    head->addWidget(reason_);
    head->addStretch(1);
    words->addLayout(head);
    second_ = hiddenLabel(QString::fromStdString(HiddenReason::secondLine(row_)), OS::tavikText(10.5), true, this);
    words->addWidget(second_);
    line->addLayout(words, 1);
    // The flexible gap before the pill is at least 6 with the row's spacing
    // on both of its sides; a layout adds no spacing next to a spacer item.
    line->addSpacing(kHiddenMinGap);
    line->addWidget(restore_, 0, Qt::AlignTop);
    line->setAlignment(words, Qt::AlignTop);

    setHiddenInk(title_, DesignEnvironment::resolve(OS::text(), this));
    setHiddenInk(second_, DesignEnvironment::resolve(OS::faint(), this));
}

QString HiddenThreadRow::title() const { return title_->accessibleName(); }
QString HiddenThreadRow::reasonText() const { return static_cast<HiddenReasonCapsule*>(reason_)->text(); }
QColor HiddenThreadRow::reasonColor() const { return static_cast<HiddenReasonCapsule*>(reason_)->color(); }
QString HiddenThreadRow::secondLine() const { return second_->text(); }

const char* const HiddenThreads::kTitle = "Hidden from the inbox";
const char* const HiddenThreads::kExplanation =
    "Accounts you excluded and conversations hidden by a filter. Restore brings them back without changing their "
    "sales stage.";
const char* const HiddenThreads::kEmptyCaption =
    "Nothing is hidden. Excluded accounts and anything Tavik judged as junk are listed here.";
const char* const HiddenThreads::kBlankHandle = "Type a handle to exclude.";

HiddenThreads::Env HiddenThreads::Env::app() { return {TavikDB::shared(), Clock::system()}; }

HiddenThreads::HiddenThreads(std::function<void()> reload, QWidget* parent)
    : HiddenThreads(Env::app(), std::move(reload), parent) {}

HiddenThreads::HiddenThreads(Env env, std::function<void()> reload, QWidget* parent)
    : QWidget(parent), env_(env), reload_(std::move(reload)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kHiddenPad, kHiddenPad, kHiddenPad, kHiddenPad);
    column->setSpacing(kHiddenColumnSpacing);

    title_ = hiddenLabel(QString::fromUtf8(kTitle), OS::tavikText(13, QFont::Medium), false, this);
    column->addWidget(title_);
    explanation_ = hiddenLabel(QString::fromUtf8(kExplanation), OS::tavikText(10.5), true, this);
    column->addWidget(explanation_);

    // The add row, with the note that answers a blank handle right under it.
    auto* addBlock = new QVBoxLayout;
    addBlock->setSpacing(4);
    addRow_ = new HiddenFieldCapsule(this);
    auto* addLine = new QHBoxLayout(addRow_);
    addLine->setContentsMargins(11, 0, 11, 0);
    addLine->setSpacing(6);
    auto* at = new SymbolView(QStringLiteral("at"), 10, DesignEnvironment::resolve(OS::faint(), this), addRow_);
    at->setObjectName(QStringLiteral("atSymbol"));
    addLine->addWidget(at, 0, Qt::AlignVCenter);
    field_ = new QLineEdit(addRow_);
    field_->setPlaceholderText(QStringLiteral("handle to exclude"));
    field_->setFont(OS::tavikText(12));
    field_->setFrame(false);
    addLine->addWidget(field_, 1, Qt::AlignVCenter);
    add_ = new OSButton(addRow_);
    add_->useFeedback(
        {.shape = OSFeedbackShape::rounded(8), .hover = true, .tint = std::nullopt, .dimsDisabled = true});
    add_->setAccessibleName(QStringLiteral("Add"));
    add_->setCursor(Qt::PointingHandCursor);
    const QFont addFont = OS::tavikText(11);
    add_->setFixedSize(
        static_cast<int>(std::ceil(QFontMetricsF(addFont).horizontalAdvance(QStringLiteral("Add")))) + 12, 22);
    add_->setLabelPainter([this, addFont](QPainter& p, const QRectF& r) {
        p.setFont(addFont);
        p.setPen(StageColor::of(StageTone::booked, this));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Add"));
    });
    add_->hide();
    addLine->addWidget(add_, 0, Qt::AlignVCenter);
    addBlock->addWidget(addRow_);
    blankNote_ = hiddenLabel(QString::fromUtf8(kBlankHandle), OS::tavikText(10.5), false, this);
    blankNote_->setContentsMargins(11, 0, 0, 0);
    blankNote_->hide();
    addBlock->addWidget(blankNote_);
    column->addLayout(addBlock);

    connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) {
        add_->setVisible(!text.isEmpty());
        blankNote_->hide();
    });
    connect(field_, &QLineEdit::returnPressed, this, [this] { commit(); });
    connect(add_, &QAbstractButton::clicked, this, [this] { commit(); });

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    listBody_ = new QWidget;
    listColumn_ = new QVBoxLayout(listBody_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    scroll_->setWidget(listBody_);
    column->addWidget(scroll_);

    empty_ = new GhostRows(3, 26, 8, QString::fromUtf8(kEmptyCaption), this);
    column->addWidget(empty_);
    column->addStretch(1);

    restyle();
    rebuild();
}

std::vector<HiddenThreadRow*> HiddenThreads::rowViews() const {
    std::vector<HiddenThreadRow*> out;
    for (int i = 0; i < listColumn_->count(); ++i)
        if (auto* row = qobject_cast<HiddenThreadRow*>(listColumn_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

bool HiddenThreads::dividerUnder(int index) const {
    int seen = -1;
    for (int i = 0; i < listColumn_->count(); ++i) {
        QWidget* w = listColumn_->itemAt(i)->widget();
        if (qobject_cast<HiddenThreadRow*>(w)) {
            ++seen;
        } else if (seen == index && w && w->objectName() == QLatin1String("hiddenDivider")) {
            return true;
        } else if (seen > index) {
            break;
        }
    }
    return false;
}

void HiddenThreads::read() { rows_ = ThreadQuery::hidden(env_.db, Actor::role()); }

void HiddenThreads::commit() {
    const std::string typed = field_->text().toStdString();
    if (ExcludedAccounts::key(typed).empty()) {
        // Nothing to exclude: the text stays, and the note says why nothing happened.
        blankNote_->show();
        return;
    }
    // A refused write keeps the text and the list as they are.
    if (!ExcludedAccounts::add(env_.db, typed, "", env_.clock)) return;
    field_->clear();
    read();
    rebuild();
    if (reload_) reload_();
}

void HiddenThreads::restore(const ThreadQuery::Hidden& row) {
    // Whatever the write answers, the list read afterwards shows the outcome:
    // a member who is not the owner sees the row stay.
    if (row.excluded) {
        ExcludedAccounts::remove(env_.db, row.handle);
    } else {
        HiddenThreadRestore::restore(env_.db, env_.clock, Actor::role(), row.thread, HiddenThreadRestore::Reason::both);
    }
    read();
    rebuild();
    if (reload_) reload_();
}

void HiddenThreads::rebuild() {
    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();  // the row whose button is running may be among them
        }
        delete item;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ThreadQuery::Hidden& row = rows_[i];
        listColumn_->addWidget(new HiddenThreadRow(
            row, [this, row] { restore(row); }, listBody_));
        if (row.thread != rows_.back().thread) listColumn_->addWidget(new HiddenDivider(listBody_));
    }
    for (int i = 0; i < listColumn_->count(); ++i) listColumn_->itemAt(i)->widget()->show();

    const bool listing = !rows_.empty();
    scroll_->setVisible(listing);
    empty_->setVisible(!listing);
    if (listing) {
        const int width = kWidth - 2 * kHiddenPad;
        const int content = listColumn_->hasHeightForWidth() ? listColumn_->totalHeightForWidth(width)
                                                             : listColumn_->totalSizeHint().height();
        scroll_->setFixedHeight(std::min(kListMaxHeight, content));
    }
    if (layout()) layout()->activate();
    adjustSize();
    if (QWidget* popup = window(); popup != this && popup->layout()) {
        popup->layout()->invalidate();
        popup->layout()->activate();
    }
}

QSize HiddenThreads::sizeHint() const {
    return {kWidth,
            layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(kWidth) : layout()->totalSizeHint().height()};
}

void HiddenThreads::restyle() {
    QPalette paper = palette();
    paper.setColor(QPalette::Window, DesignEnvironment::resolve(OS::paper(), this));
    setPalette(paper);
    setAutoFillBackground(true);
    scroll_->viewport()->setAutoFillBackground(false);
    listBody_->setAutoFillBackground(false);
    setHiddenInk(title_, DesignEnvironment::resolve(OS::text(), this));
    setHiddenInk(explanation_, DesignEnvironment::resolve(OS::faint(), this));
    setHiddenInk(blankNote_, DesignEnvironment::resolve(OS::faint(), this));
    if (auto* at = addRow_->findChild<SymbolView*>(QStringLiteral("atSymbol")))
        at->setColor(DesignEnvironment::resolve(OS::faint(), this));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0; color: %1; }")
                              .arg(DesignEnvironment::resolve(OS::text(), this).name(QColor::HexArgb)));
}

void HiddenThreads::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (e->spontaneous()) return;
    // Each opening starts afresh from the store.
    restyle();
    field_->clear();
    blankNote_->hide();
    read();
    rebuild();
}

bool HiddenThreads::event(QEvent* e) {
    if (e->type() == DesignEnvironment::changedEvent()) {
        restyle();
        rebuild();  // the rows take their colours when they are made
    }
    return QWidget::event(e);
}

}  // namespace tavik
