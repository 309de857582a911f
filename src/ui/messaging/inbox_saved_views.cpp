#include "ui/messaging/inbox_saved_views.h"

#include "core/messaging/inbox_saved_views_model.h"
#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "core/util/notification_center.h"
#include "ui/design/design_environment.h"
#include "ui/design/field_sheet.h"
#include "ui/design/number_text.h"
#include "ui/design/os.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/os_popover.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/inbox_model_signal.h"
#include "ui/messaging/inbox_priority_tabs.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace tavik {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

QLabel* viewsLabel(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, DesignEnvironment::resolve(color, parent));
    label->setPalette(palette);
    return label;
}

// A kit button whose wanted size comes from its owner (the label it paints).
class SizedButton : public OSButton {
public:
    SizedButton(std::function<QSize()> hint, std::function<QSize()> least, QWidget* parent)
        : OSButton(parent), hint_(std::move(hint)), least_(std::move(least)) {}
    QSize sizeHint() const override { return hint_(); }
    QSize minimumSizeHint() const override { return least_ ? least_() : hint_(); }

private:
    std::function<QSize()> hint_;
    std::function<QSize()> least_;
};

// The rule between the list and the saving part.
class FieldRimRule : public QWidget {
public:
    explicit FieldRimRule(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), DesignEnvironment::resolve(OS::fieldRim(), this));
    }
};

const QFont& rowNameFont() {
    static const QFont f = OS::tavikText(12, QFont::Medium);
    return f;
}
const QFont& viewsTitleFont() {
    static const QFont f = OS::tavikText(11, QFont::Medium);
    return f;
}
const QFont& unassignedFont() {
    static const QFont f = OS::tavikText(10, QFont::Medium);
    return f;
}
const QFont& unassignedCountFont() {
    static const QFont f = OS::tavikNumber(10, QFont::Medium);
    return f;
}

constexpr double kRowPad = 10;
constexpr double kRowGlyphFrame = 18;
constexpr double kRowGlyph = 12;
constexpr double kRowGap = 9;
constexpr double kRowRadius = 11;

constexpr double kViewsPadX = 9;
constexpr double kViewsPadY = 7;
constexpr double kViewsGap = 5;
constexpr double kViewsGlyph = 11;
constexpr double kChevron = 8;

constexpr double kUnassignedPadX = 8;
constexpr double kUnassignedPadY = 7;
constexpr double kUnassignedGap = 4;
constexpr double kUnassignedGlyph = 11;

}  // namespace

// ---- The panel ----

InboxSavedViewsPanel::InboxSavedViewsPanel(InboxModel& model, InboxPresets& presets, std::vector<InboxPreset> views,
                                           std::function<void()> close, QWidget* parent)
    : QWidget(parent), model_(model), presets_(presets), views_(std::move(views)), close_(std::move(close)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->addWidget(
        viewsLabel(QStringLiteral("Your inbox views"), OS::tavikText(15, QFont::DemiBold), OS::text(), this));
    head->addStretch(1);
    const QFont resetFont = OS::tavikText(13);
    const QString resetText = QStringLiteral("Reset");
    reset_ = new SizedButton(
        [resetFont, resetText] {
            const QFontMetricsF m(resetFont);
            return QSize(int(std::ceil(m.horizontalAdvance(resetText) + 12)), int(std::ceil(m.height() + 6)));
        },
        {}, this);
    reset_->useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = true});
    reset_->setAccessibleName(resetText);
    reset_->setLabelPainter([this, resetFont, resetText](QPainter& p, const QRectF& r) {
        p.setFont(resetFont);
        p.setPen(DesignEnvironment::resolve(OS::dim(), reset_));
        p.drawText(r, Qt::AlignCenter, resetText);
    });
    connect(reset_, &QAbstractButton::clicked, this, [this] {
        model_.resetView();
        if (close_) close_();
    });
    head->addWidget(reset_);
    column->addLayout(head);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    list_ = new QWidget;
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(4);
    scroll_->setWidget(list_);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll_);
    column->addWidget(new FieldRimRule(this));

    column->addWidget(viewsLabel(QStringLiteral("Save this view"), OS::tavikText(12, QFont::Medium), OS::text(), this));
    name_ = new QLineEdit(this);
    name_->setAccessibleName(QStringLiteral("View name"));
    name_->setPlaceholderText(QStringLiteral("e.g. My qualified leads"));
    name_->setFont(OS::tavikText(12));
    name_->setStyleSheet(FieldSheet::of(this, 10, 10, 10));
    QPalette fieldInk = name_->palette();
    fieldInk.setColor(QPalette::PlaceholderText, DesignEnvironment::resolve(OS::dim(), this));
    name_->setPalette(fieldInk);
    connect(name_, &QLineEdit::returnPressed, this, [this] { save(); });
    connect(name_, &QLineEdit::textChanged, this, [this] { refreshPill(); });
    column->addWidget(name_);

    auto* foot = new QHBoxLayout;
    foot->addWidget(
        viewsLabel(QStringLiteral("Saved on this Mac for your account."), OS::tavikText(10), OS::dim(), this));
    foot->addStretch(1);
    pill_ = new OSPillButton(
        {.glyph = QStringLiteral("bookmark"),
         .label = QStringLiteral("Save"),
         .filled = true,
         .height = 28,
         .fontSize = 12.5},
        [this](OSPillButton::Done done) {
            done();
            save();
        },
        this);
    foot->addWidget(pill_);
    column->addLayout(foot);

    notice_ = viewsLabel(QString(), OS::tavikText(11), OS::dim(), this);
    notice_->setWordWrap(true);
    notice_->hide();
    column->addWidget(notice_);

    buildRows();
    refreshPill();
}

QString InboxSavedViewsPanel::notice() const { return notice_->isHidden() ? QString() : notice_->text(); }

void InboxSavedViewsPanel::setViews(std::vector<InboxPreset> views) {
    views_ = std::move(views);
    buildRows();
    // The roster's first load may have made saving possible.
    refreshPill();
}

void InboxSavedViewsPanel::buildRows() {
    for (Row& row : rows_) {
        QWidget* holder = row.apply->parentWidget();
        holder->hide();
        holder->deleteLater();
    }
    rows_.clear();
    for (const InboxPreset& view : views_) {
        auto* holder = new QWidget(list_);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        Row row;
        row.view = view;
        const std::size_t at = rows_.size();
        const QString name = qs(view.name);
        auto* apply = new SizedButton(
            [name] {
                const QFontMetricsF m(rowNameFont());
                return QSize(int(std::ceil(kRowPad * 2 + kRowGlyphFrame + kRowGap + m.horizontalAdvance(name))),
                             int(std::ceil(kRowPad * 2 + std::max(m.height(), kRowGlyphFrame))));
            },
            [] {
                const QFontMetricsF m(rowNameFont());
                return QSize(int(kRowPad * 2 + kRowGlyphFrame),
                             int(std::ceil(kRowPad * 2 + std::max(m.height(), kRowGlyphFrame))));
            },
            holder);
        apply->useFeedback({.shape = OSFeedbackShape::rounded(kRowRadius), .hover = true});
        apply->setHitShape(OSFeedbackShape::rounded(kRowRadius));
        apply->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        apply->setAccessibleName(name);
        apply->setLabelPainter([this, apply, at, name, glyph = qs(view.glyph)](QPainter& p, const QRectF& r) {
            const bool on = at < rows_.size() && rows_[at].matches;
            if (on) {
                p.setPen(Qt::NoPen);
                p.setBrush(DesignEnvironment::resolve(OS::field(), apply));
                p.drawRoundedRect(r, kRowRadius, kRowRadius);
            }
            const QColor ink = DesignEnvironment::resolve(OS::text(), apply);
            QRectF content = r.adjusted(kRowPad, kRowPad, -kRowPad, -kRowPad);
            SymbolView::paint(p, glyph, kRowGlyph, ink,
                              QRectF(content.left(), content.top(), kRowGlyphFrame, content.height()));
            content.setLeft(content.left() + kRowGlyphFrame + kRowGap);
            if (on) {
                const QRectF mark(content.right() - kRowGlyph, content.top(), kRowGlyph, content.height());
                SymbolView::paint(p, QStringLiteral("checkmark"), kRowGlyph, ink, mark);
                content.setRight(mark.left() - kRowGap);
            }
            const QFontMetricsF m(rowNameFont());
            p.setFont(rowNameFont());
            p.setPen(ink);
            p.drawText(content, Qt::AlignLeft | Qt::AlignVCenter,
                       m.elidedText(name, Qt::ElideRight, std::max(0.0, content.width())));
        });
        connect(apply, &QAbstractButton::clicked, this, [this, view] {
            model_.apply(view);
            if (close_) close_();
        });
        line->addWidget(apply, 1);
        row.apply = apply;
        if (!view.builtIn) {
            auto* remove = new SizedButton([] { return QSize(26, 26); }, {}, holder);
            remove->useFeedback({.shape = OSFeedbackShape::circle(), .hover = true});
            remove->setHitShape(OSFeedbackShape::circle());
            remove->setAccessibleName(QStringLiteral("Remove saved view"));
            remove->setToolTip(QStringLiteral("Remove \u201C") + name + QStringLiteral("\u201D from saved views"));
            remove->setLabelPainter([remove](QPainter& p, const QRectF& r) {
                SymbolView::paint(p, QStringLiteral("trash"), 11, DesignEnvironment::resolve(OS::dim(), remove), r);
            });
            // The popover stays open; the row goes when the store's change
            // notice brings the new list.
            connect(remove, &QAbstractButton::clicked, this, [this, id = view.id] { presets_.remove(id); });
            line->addWidget(remove, 0, Qt::AlignVCenter);
            row.remove = remove;
        }
        rows_.push_back(row);
        listColumn_->addWidget(holder);
    }
    refresh();
    list_->adjustSize();
    scroll_->setFixedHeight(std::min(kListMax, listColumn_->sizeHint().height()));
}

void InboxSavedViewsPanel::refresh() {
    for (Row& row : rows_) {
        const bool matches = model_.matches(row.view);
        if (matches == row.matches) continue;
        row.matches = matches;
        row.apply->setAccessibleDescription(matches ? QStringLiteral("current view") : QString());
        row.apply->update();
    }
}

void InboxSavedViewsPanel::refreshPill() {
    pill_->setEnabled(InboxSavedViewsModel::saveEnabled(name_->text().toStdString()));
}

void InboxSavedViewsPanel::save() {
    const auto result = InboxSavedViewsModel::save(presets_, model_, name_->text().toStdString());
    if (result == InboxSavedViewsModel::SaveResult::saved) {
        if (close_) close_();
        return;
    }
    // A notice, once shown, stays while the panel is open.
    if (const auto words = InboxSavedViewsModel::notice(result)) {
        notice_->setText(qs(*words));
        notice_->show();
    }
}

// ---- The row ----

namespace {
InboxPresets& standardPresets() {
    static InboxPresets presets;
    return presets;
}
}  // namespace

InboxSavedViews::InboxSavedViews(InboxModel& model, QWidget* parent)
    : InboxSavedViews(model, standardPresets(), parent) {}

InboxSavedViews::InboxSavedViews(InboxModel& model, InboxPresets& presets, QWidget* parent)
    : QWidget(parent),
      model_(model),
      presets_(presets),
      title_(QString::fromUtf8(InboxSavedViewsModel::kDefaultTitle)),
      modelSignal_(new InboxModelSignal(model, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 9);
    row->setSpacing(6);

    viewsButton_ = new SizedButton(
        [this] {
            const QFontMetricsF m(viewsTitleFont());
            return QSize(int(std::ceil(kViewsPadX * 2 + kViewsGlyph + kViewsGap + m.horizontalAdvance(title_) +
                                       kViewsGap + kChevron)),
                         int(std::ceil(kViewsPadY * 2 + m.height())));
        },
        [] {
            const QFontMetricsF m(viewsTitleFont());
            return QSize(int(std::ceil(kViewsPadX * 2 + kViewsGlyph + kViewsGap * 2 + kChevron)),
                         int(std::ceil(kViewsPadY * 2 + m.height())));
        },
        this);
    viewsButton_->useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true});
    viewsButton_->setHitShape(OSFeedbackShape::capsule());
    viewsButton_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    viewsButton_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        p.setPen(Qt::NoPen);
        p.setBrush(DesignEnvironment::resolve(OS::field(), viewsButton_));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor ink = DesignEnvironment::resolve(OS::text(), viewsButton_);
        const QRectF content = r.adjusted(kViewsPadX, kViewsPadY, -kViewsPadX, -kViewsPadY);
        if (StartupPiece::paintCover(p, viewsButton_, content, {false, ink, std::nullopt})) return;
        SymbolView::paint(p, QStringLiteral("bookmark"), kViewsGlyph, ink,
                          QRectF(content.left(), content.top(), kViewsGlyph, content.height()));
        const QRectF chevron(content.right() - kChevron, content.top(), kChevron, content.height());
        SymbolView::paint(p, QStringLiteral("chevron.down"), kChevron, ink, chevron);
        const QRectF words = content.adjusted(kViewsGlyph + kViewsGap, 0, -(kChevron + kViewsGap), 0);
        const QFontMetricsF m(viewsTitleFont());
        p.setFont(viewsTitleFont());
        p.setPen(ink);
        p.drawText(words, Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(title_, Qt::ElideRight, std::max(0.0, words.width())));
    });
    connect(viewsButton_, &QAbstractButton::clicked, this, [this] { open(); });
    row->addWidget(viewsButton_);

    unassigned_ = new SizedButton(
        [this] {
            const QFontMetricsF m(unassignedFont());
            const QString count = QLocale().toString(qint64(model_.facets().unassigned));
            return QSize(int(std::ceil(kUnassignedPadX * 2 + kUnassignedGlyph + kUnassignedGap +
                                       m.horizontalAdvance(QStringLiteral("Unassigned")) + kUnassignedGap +
                                       NumberText::width(unassignedCountFont(), count))),
                         int(std::ceil(kUnassignedPadY * 2 + m.height())));
        },
        {}, this);
    InboxCapsuleAccess::setSelected(unassigned_, false);  // first: the accessibility is made once
    unassigned_->useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true});
    unassigned_->setHitShape(OSFeedbackShape::capsule());
    unassigned_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    unassigned_->setToolTip(QStringLiteral("Conversations with no active setter or closer assigned."));
    unassigned_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        const bool active = InboxSavedViewsModel::unassignedActive(model_.filter());
        if (active) {
            p.setPen(Qt::NoPen);
            p.setBrush(DesignEnvironment::resolve(OS::text(), unassigned_));
            p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        }
        const QRectF content = r.adjusted(kUnassignedPadX, kUnassignedPadY, -kUnassignedPadX, -kUnassignedPadY);
        if (StartupPiece::paintCover(p, unassigned_, content,
                                     {false, DesignEnvironment::resolve(OS::text(), unassigned_), std::nullopt}))
            return;
        const QColor ink = DesignEnvironment::resolve(active ? OS::pane() : OS::dim(), unassigned_);
        SymbolView::paint(p, QStringLiteral("person.crop.circle.badge.questionmark"), kUnassignedGlyph, ink,
                          QRectF(content.left(), content.top(), kUnassignedGlyph, content.height()));
        const QString word = QStringLiteral("Unassigned");
        const QFontMetricsF m(unassignedFont());
        const double wordLeft = content.left() + kUnassignedGlyph + kUnassignedGap;
        p.setFont(unassignedFont());
        p.setPen(ink);
        p.drawText(QRectF(wordLeft, content.top(), m.horizontalAdvance(word) + 1, content.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, word);
        NumberText::draw(p,
                         QRectF(wordLeft + m.horizontalAdvance(word) + kUnassignedGap, content.top(), content.right(),
                                content.height()),
                         unassignedCountFont(), QLocale().toString(qint64(model_.facets().unassigned)));
    });
    connect(unassigned_, &QAbstractButton::clicked, this, [this] { InboxSavedViewsModel::toggleUnassigned(model_); });
    row->addWidget(unassigned_);
    row->addStretch(1);

    connect(modelSignal_, &InboxModelSignal::changed, this, [this] { refresh(); });
    presetsWatch_ = NotificationCenter::defaultCenter().addObserver(
        InboxPresets::kChanged, [this](const auto&) { MainThread::post(guard_, [this] { reload(); }); });
    // The list was read under the member known then; the roster's loads name
    // the member (the first one replaces the owner fallback) and may change
    // the role, so the list is read again.
    rosterWatch_ = NotificationCenter::defaultCenter().addObserver(
        TeamStore::kChanged, [this](const auto&) { MainThread::post(guard_, [this] { reload(); }); });
    refresh();
}

QString InboxSavedViews::title() const { return title_; }

void InboxSavedViews::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!loaded_) reload();
}

void InboxSavedViews::reload() {
    views_ = presets_.all();
    loaded_ = true;
    if (panel_) panel_->setViews(views_);
    refresh();
}

void InboxSavedViews::refresh() {
    const QString title =
        loaded_ ? qs(InboxSavedViewsModel::title(views_, [this](const InboxPreset& v) { return model_.matches(v); }))
                : QString::fromUtf8(InboxSavedViewsModel::kDefaultTitle);
    if (title != title_) {
        title_ = title;
        viewsButton_->updateGeometry();
    }
    viewsButton_->setAccessibleName(title_);
    viewsButton_->update();

    unassigned_->setVisible(InboxSavedViewsModel::offersUnassigned(Actor::role()));
    const bool active = InboxSavedViewsModel::unassignedActive(model_.filter());
    InboxCapsuleAccess::setSelected(unassigned_, active);
    unassigned_->setAccessibleName(QStringLiteral("Unassigned, ") + QString::number(model_.facets().unassigned));
    unassigned_->updateGeometry();
    unassigned_->update();
    if (panel_) panel_->refresh();
}

void InboxSavedViews::open() {
    if (popover_) return;
    auto* panel = new InboxSavedViewsPanel(model_, presets_, views_, [this] { close(); });
    panel_ = panel;
    popover_ = OSPopover::open(viewsButton_, panel, OSPopover::Edge::bottom);
}

void InboxSavedViews::close() {
    if (popover_) popover_->close();
}

}  // namespace tavik
