#include "ui/automations/new_automation_sheet.h"

#include "core/automations/automation_summary.h"
#include "core/automations/automation_vocabulary.h"
#include "core/automations/template_gallery.h"
#include "ui/automations/automation_template_tile.h"
#include "ui/design/bare_chip_style.h"
#include "ui/design/brand_glyphs.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion_effects.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/sheet_surface.h"
#include "ui/design/symbol_view.h"

#include <QAbstractButton>
#include <QDialog>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tavik {

namespace {

using Goal = AutomationTemplate::Goal;

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

void fill(QWidget* w, const QColor& color) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, color);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& ink, bool wraps = false) {
    auto* label = new QLabel(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    label->setWordWrap(wraps);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A system symbol drawn in a fixed frame.
class Glyph : public QWidget {
public:
    Glyph(QString name, double points, QColor ink, QSize frame) : name_(std::move(name)), points_(points), ink_(ink) {
        setFixedSize(frame);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setInk(const QColor& ink) {
        ink_ = ink;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolView::paint(p, name_, points_, ink_, rect());
    }

private:
    QString name_;
    double points_;
    QColor ink_;
};

// A widget filled with a rounded shape of one colour behind its children.
class Plate : public QWidget {
public:
    Plate(double radius, QColor color, QWidget* parent = nullptr) : QWidget(parent), radius_(radius), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const double r = std::min(radius_, height() / 2.0);
        shape.addRoundedRect(QRectF(rect()), r, r);
        p.fillPath(shape, color_);
    }

private:
    double radius_;
    QColor color_;
};

// The fade over the bottom edge of the gallery's scroll view; it takes no
// clicks and follows its parent's size.
class BottomFade : public QWidget {
public:
    explicit BottomFade(QWidget* parent, QColor floor) : QWidget(parent), floor_(floor) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        parent->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) follow();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient fade(0, 0, 0, height());
        QColor clear = floor_;
        clear.setAlphaF(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, floor_);
        p.fillRect(rect(), fade);
    }

private:
    void follow() {
        const QWidget* host = parentWidget();
        setGeometry(0, host->height() - kHeight, host->width(), kHeight);
        raise();
    }
    static constexpr int kHeight = 26;
    QColor floor_;
};

// A button of the sheet: hover is reported to the sheet under `key`, and the
// look is drawn from the sheet's state by `paint`.
class SheetButton : public QAbstractButton {
public:
    using Paint = std::function<void(QPainter&, const QRectF&)>;
    SheetButton(NewAutomationSheet& sheet, std::string key, Paint paint)
        : sheet_(sheet), key_(std::move(key)), paint_(std::move(paint)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        BareChipStyle::apply(this);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint_(p, QRectF(rect()));
    }
    void enterEvent(QEnterEvent* e) override {
        sheet_.hoverEntered(key_);
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        sheet_.hoverLeft(key_);
        QAbstractButton::leaveEvent(e);
    }

private:
    NewAutomationSheet& sheet_;
    std::string key_;
    Paint paint_;
};

std::string triggerLine(const AutomationTemplate& t) {
    Automation transient;
    transient.triggerKind = t.triggerKind;
    transient.trigger = t.trigger;
    return transient.triggerLabel();
}

}  // namespace

NewAutomationSheet::NewAutomationSheet(OnCreate onCreate, OnClose onClose, std::optional<AutomationStore> store,
                                       QWidget* parent)
    : QWidget(parent), onCreate_(std::move(onCreate)), onClose_(std::move(onClose)), store_(std::move(store)) {
    setObjectName(QStringLiteral("tavik.newAutomationSheet"));
    setFixedSize(kWidth, kHeight);
    fill(this, DesignEnvironment::resolve(OS::floor(), this));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(rail());
    auto* side = new QWidget;
    faces_ = new QStackedLayout(side);
    row->addWidget(side, 1);

    close_ = new OSButton(this);
    close_->setObjectName(QStringLiteral("close"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setFixedSize(30, 30);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setLabelPainter([ink = DesignEnvironment::resolve(OS::faint(), this)](QPainter& p, const QRectF& rect) {
        SymbolView::paint(p, QStringLiteral("xmark"), 12, ink, rect);
    });
    BareChipStyle::apply(close_);
    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (onClose_) onClose_();
    });

    showFace();
    SheetSurface::apply(this, kCornerRadius);
}

QDialog* NewAutomationSheet::present(QWidget* host, OnCreate onCreate, OnClose onClose,
                                     std::optional<AutomationStore> store) {
    auto* dialog = new QDialog(host ? host->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Create automation"));
    dialog->setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new NewAutomationSheet(std::move(onCreate), std::move(onClose), std::move(store), dialog));
    SheetSurface::present(dialog);
    return dialog;
}

const AutomationStore& NewAutomationSheet::store() const {
    if (store_) return *store_;
    if (!shared_) shared_.emplace(AutomationStore::shared());
    return *shared_;
}

void NewAutomationSheet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    close_->move(width() - 14 - close_->width(), 14);
    close_->raise();
}

// ---- State changes

void NewAutomationSheet::chooseAllTemplates() {
    goal_.reset();
    search_.clear();
    const bool wasPreview = preview_.has_value();
    preview_.reset();
    if (wasPreview) {
        showFace();
    } else {
        if (searchField_) searchField_->setText({});
        refreshSections();
    }
    refreshLooks();
}

void NewAutomationSheet::chooseGoal(Goal goal) {
    if (goal_ == goal)
        goal_.reset();
    else
        goal_ = goal;
    if (preview_) {
        preview_.reset();
        showFace();
    } else {
        refreshSections();
    }
    refreshLooks();
}

void NewAutomationSheet::setSearch(const std::string& text) {
    if (search_ == text) return;
    search_ = text;
    if (searchField_ && searchField_->text().toStdString() != text) searchField_->setText(QString::fromStdString(text));
    if (!preview_) refreshSections();
}

void NewAutomationSheet::openPreview(const AutomationTemplate& t) {
    preview_ = t;
    hovered_.clear();
    showFace();
}

void NewAutomationSheet::backToGallery() {
    preview_.reset();
    showFace();
}

void NewAutomationSheet::hoverEntered(const std::string& key) {
    hovered_ = key;
    refreshLooks();
}

void NewAutomationSheet::hoverLeft(const std::string& key) {
    // Entering the next item may come before leaving this one.
    if (hovered_ != key) return;
    hovered_.clear();
    refreshLooks();
}

void NewAutomationSheet::refreshLooks() {
    for (auto* button : findChildren<QAbstractButton*>()) button->update();
}

void NewAutomationSheet::showFace() {
    QWidget* next = preview_ ? templatePreview(*preview_) : gallery();
    // Arrives when it is first shown, so the arrival must watch it before.
    LocalArrival::attach(next);
    faces_->addWidget(next);
    faces_->setCurrentWidget(next);
    if (face_) face_->deleteLater();
    face_ = next;
    if (!preview_) customize_ = nullptr;
}

// ---- Rail

QWidget* NewAutomationSheet::rail() {
    auto* rail = new QWidget;
    rail->setFixedWidth(kRailWidth);
    fill(rail, DesignEnvironment::resolve(OS::paper(), this));
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(textLabel(QStringLiteral("Create automation"), OS::tavikDisplay(22, QFont::DemiBold), text));
    heading->addWidget(
        textLabel(QStringLiteral("Choose a starting point. Make it yours."), OS::tavikText(12.5), faint, true));
    column->addLayout(heading);
    column->addSpacing(22);

    // The channel: not a control, just what the templates speak through.
    const QColor card = DesignEnvironment::resolve(OS::card(), this);
    auto* channel = new Plate(14, text);
    channel->setFixedHeight(52);
    auto* channelRow = new QHBoxLayout(channel);
    channelRow->setContentsMargins(14, 0, 14, 0);
    channelRow->setSpacing(10);
    auto* mark = new InstagramGlyph(true);
    mark->setInk(card);
    mark->setFixedSize(20, 20);
    channelRow->addWidget(mark);
    channelRow->addWidget(textLabel(QStringLiteral("Instagram"), OS::tavikText(14, QFont::DemiBold), card));
    channelRow->addStretch();
    column->addWidget(channel);
    column->addSpacing(24);

    column->addWidget(railRow(
        QStringLiteral("All templates"), QStringLiteral("square.grid.2x2"), [this] { return !goal_; },
        [this] { chooseAllTemplates(); }));
    column->addSpacing(18);

    auto* groupTitle = textLabel(QStringLiteral("WHAT DO YOU WANT TO DO?"), OS::tavikText(10, QFont::DemiBold), faint);
    QFont tracked = groupTitle->font();
    tracked.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    groupTitle->setFont(tracked);
    groupTitle->setContentsMargins(10, 0, 0, 6);
    column->addWidget(groupTitle);
    auto* goals = new QVBoxLayout;
    goals->setSpacing(3);
    for (Goal g : AutomationTemplate::goals())
        goals->addWidget(railRow(
            qs(AutomationTemplate::goalTitle(g)), qs(AutomationTemplate::goalGlyph(g)),
            [this, g] { return goal_ == g; }, [this, g] { chooseGoal(g); }));
    column->addLayout(goals);
    column->addSpacing(22);
    column->addStretch();
    return rail;
}

QWidget* NewAutomationSheet::railRow(const QString& title, const QString& glyph, std::function<bool()> on,
                                     std::function<void()> action) {
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    const QColor field = DesignEnvironment::resolve(OS::field(), this);
    const std::string key = title.toStdString();
    auto* row = new SheetButton(
        *this, key, [this, key, title, glyph, on, text, dim, faint, field](QPainter& p, const QRectF& rect) {
            const bool selected = on();
            QColor back = Qt::transparent;
            if (selected) {
                back = field;
            } else if (hovered_ == key) {
                back = field;
                back.setAlphaF(field.alphaF() * 0.6);
            }
            QPainterPath shape;
            shape.addRoundedRect(rect, 10, 10);
            p.fillPath(shape, back);
            const QRectF symbol(rect.left() + 10, rect.top(), 18, rect.height());
            SymbolView::paint(p, glyph, 13, selected ? text : faint, symbol);
            p.setFont(OS::tavikText(13, selected ? QFont::DemiBold : QFont::Normal));
            p.setPen(selected ? text : dim);
            p.drawText(rect.adjusted(10 + 18 + 11, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        });
    row->setObjectName(QStringLiteral("railRow"));
    row->setAccessibleName(title);
    row->setFixedHeight(38);
    row->setCheckable(false);
    connect(row, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    return row;
}

// ---- Gallery

QWidget* NewAutomationSheet::gallery() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("gallery"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    const QColor paper = DesignEnvironment::resolve(OS::paper(), this);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(28, 20, 28 + 62, 0);
    bar->setSpacing(12);
    auto* search = new Plate(20, paper);
    search->setFixedHeight(40);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(14, 0, 14, 0);
    searchRow->setSpacing(8);
    searchRow->addWidget(new Glyph(QStringLiteral("magnifyingglass"), 13, faint, {16, 16}));
    searchField_ = new QLineEdit(QString::fromStdString(search_));
    searchField_->setFrame(false);
    searchField_->setPlaceholderText(QStringLiteral("Find a template\u2026"));
    searchField_->setFont(OS::tavikText(13));
    searchField_->setAttribute(Qt::WA_MacShowFocusRect, false);
    searchField_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    connect(searchField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { setSearch(text.toStdString()); });
    searchRow->addWidget(searchField_, 1);
    bar->addWidget(search, 1, Qt::AlignTop);

    scratch_ = new OSPillButton({.glyph = QStringLiteral("plus"),
                                 .label = QStringLiteral("Build from scratch"),
                                 .filled = true,
                                 .height = 42,
                                 .fontSize = 12.5},
                                [this](const OSPillButton::Done& done) {
                                    // A plain automation: no layout or goal settings, unlike a template's.
                                    const auto id = store().create(kScratchName, kScratchTrigger, {});
                                    done();
                                    if (id && onCreate_) onCreate_(*id);
                                });
    scratch_->setObjectName(QStringLiteral("scratch"));
    bar->addWidget(scratch_, 0, Qt::AlignTop);
    column->addLayout(bar);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    fill(scroll->viewport(), DesignEnvironment::resolve(OS::floor(), this));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    fill(body, DesignEnvironment::resolve(OS::floor(), this));
    sections_ = new QVBoxLayout(body);
    sections_->setContentsMargins(28, 18, 28, 28);
    sections_->setSpacing(26);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    new BottomFade(scroll, DesignEnvironment::resolve(OS::floor(), this));

    refreshSections();
    return page;
}

void NewAutomationSheet::refreshSections() {
    if (!sections_) return;
    while (QLayoutItem* item = sections_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    shown_.clear();
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    for (const auto& section : TemplateGallery::sections(goal_, search_)) {
        ShownSection drawn{QString::fromStdString(section.title), {}};
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("section"));
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        column->addWidget(textLabel(drawn.title, OS::tavikText(14, QFont::DemiBold), text));
        if (section.templates.empty()) {
            auto* empty = textLabel(qs(TemplateGallery::kEmptyLine), OS::tavikText(12), faint);
            empty->setObjectName(QStringLiteral("emptyLine"));
            empty->setContentsMargins(0, 26, 0, 26);
            column->addWidget(empty);
        } else {
            auto* grid = new QGridLayout;
            grid->setHorizontalSpacing(14);
            grid->setVerticalSpacing(14);
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
            grid->setColumnMinimumWidth(0, 10);
            grid->setColumnMinimumWidth(1, 10);
            for (std::size_t i = 0; i < section.templates.size(); ++i) {
                grid->addWidget(card(section.templates[i]), int(i / 2), int(i % 2));
                drawn.ids.push_back(section.templates[i].id);
            }
            column->addLayout(grid);
        }
        sections_->addWidget(block);
        shown_.push_back(std::move(drawn));
    }
    sections_->addStretch(1);
}

QWidget* NewAutomationSheet::card(const AutomationTemplate& t) {
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    const QColor faint = DesignEnvironment::resolve(OS::faint(), this);
    const QColor paper = DesignEnvironment::resolve(OS::paper(), this);
    const QColor field = DesignEnvironment::resolve(OS::field(), this);
    QColor hoverRim = text;
    hoverRim.setAlphaF(0.22);
    auto* card = new SheetButton(*this, t.id, [this, id = t.id, paper, hoverRim](QPainter& p, const QRectF& rect) {
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(inner, 20, 20);
        p.fillPath(shape, paper);
        p.setPen(QPen(hovered_ == id ? hoverRim : OS::hairline(), 1));
        p.drawPath(shape);
    });
    card->setObjectName(QStringLiteral("card"));
    card->setAccessibleName(QString::fromStdString(t.title));
    card->setAccessibleDescription(QString::fromStdString(t.id));
    card->setMinimumHeight(184);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    auto* tile = new AutomationTemplateTile(qs(AutomationTemplate::goalGlyph(t.goal)), 40);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(tile, 0, Qt::AlignTop);
    top->addStretch();
    auto* steps = new Plate(100, field);
    steps->setObjectName(QStringLiteral("stepCount"));
    auto* stepsRow = new QHBoxLayout(steps);
    stepsRow->setContentsMargins(9, 5, 9, 5);
    auto* stepsText = textLabel(QString::fromStdString(TemplateGallery::stepCount(t.steps.size())),
                                OS::tavikText(10.5, QFont::Medium), dim);
    stepsText->setObjectName(QStringLiteral("stepCountText"));
    stepsRow->addWidget(stepsText);
    steps->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(steps, 0, Qt::AlignTop);
    column->addLayout(top);

    column->addWidget(textLabel(QString::fromStdString(t.title), OS::tavikText(13.5, QFont::DemiBold), text, true));
    auto* blurb = textLabel(QString::fromStdString(t.blurb), OS::tavikText(12), faint, true);
    blurb->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    column->addWidget(blurb, 1);

    auto* journey = new QHBoxLayout;
    journey->setContentsMargins(0, 6, 0, 0);
    journey->setSpacing(8);
    journey->addWidget(textLabel(QString::fromStdString(t.journey), OS::tavikText(10.5), dim));
    journey->addStretch();
    journey->addSpacing(4);
    journey->addWidget(new Glyph(QStringLiteral("arrow.right"), 12, text, {14, 14}));
    column->addLayout(journey);

    connect(card, &QAbstractButton::clicked, this, [this, t] { openPreview(t); });
    return card;
}

// ---- Preview

QWidget* NewAutomationSheet::templatePreview(const AutomationTemplate& t) {
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    const QColor paper = DesignEnvironment::resolve(OS::paper(), this);

    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("preview"));
    sections_ = nullptr;
    searchField_ = nullptr;
    scratch_ = nullptr;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(28, 28 + 16, 28, 28);
    column->setSpacing(20);

    auto* back = new OSButton;
    back->setObjectName(QStringLiteral("back"));
    back->useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true, .tint = std::nullopt, .dimsDisabled = true});
    back->setHitShape(OSFeedbackShape::capsule());
    back->setAccessibleName(QStringLiteral("All templates"));
    back->setCursor(Qt::PointingHandCursor);
    const QFont backFont = OS::tavikText(12, QFont::Medium);
    const QString backText = QStringLiteral("All templates");
    back->setFixedSize(int(std::ceil(QFontMetricsF(backFont).horizontalAdvance(backText))) + 12 + 6 + 20, 28);
    back->setLabelPainter([backFont, backText, dim](QPainter& p, const QRectF& rect) {
        SymbolView::paint(p, QStringLiteral("chevron.left"), 11, dim,
                          QRectF(rect.left() + 10, rect.top(), 12, rect.height()));
        p.setFont(backFont);
        p.setPen(dim);
        p.drawText(rect.adjusted(10 + 12 + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, backText);
    });
    connect(back, &QAbstractButton::clicked, this, [this] { backToGallery(); });
    column->addWidget(back, 0, Qt::AlignLeft);

    auto* header = new QHBoxLayout;
    header->setSpacing(16);
    header->addWidget(new AutomationTemplateTile(qs(AutomationTemplate::goalGlyph(t.goal)), 50));
    auto* words = new QVBoxLayout;
    words->setSpacing(7);
    words->addWidget(textLabel(QString::fromStdString(t.title), OS::tavikDisplay(25, QFont::DemiBold), text));
    words->addWidget(textLabel(QString::fromStdString(t.blurb), OS::tavikText(13), dim, true));
    header->addLayout(words, 1);
    column->addLayout(header);

    auto* setup = new Plate(16, paper);
    auto* setupRow = new QHBoxLayout(setup);
    setupRow->setContentsMargins(16, 16, 16, 16);
    setupRow->setSpacing(10);
    setupRow->addWidget(new Glyph(QStringLiteral("slider.horizontal.3"), 13, dim, {16, 16}));
    setupRow->addWidget(textLabel(QString::fromStdString(t.setup), OS::tavikText(12.5), text, true), 1);
    column->addWidget(setup);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    fill(scroll->viewport(), DesignEnvironment::resolve(OS::floor(), this));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    fill(list, DesignEnvironment::resolve(OS::floor(), this));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    auto* trigger = new QHBoxLayout;
    trigger->setContentsMargins(0, 0, 0, 8);
    trigger->setSpacing(6);
    trigger->addWidget(new Glyph(QStringLiteral("bolt.fill"), 13, text, {16, 16}));
    auto* triggerText = textLabel(QString::fromStdString(triggerLine(t)), OS::tavikText(13, QFont::DemiBold), text);
    triggerText->setObjectName(QStringLiteral("triggerLine"));
    trigger->addWidget(triggerText, 1);
    rows->addLayout(trigger);
    for (const auto& step : t.steps) rows->addWidget(stepRow(step, t));
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->addWidget(textLabel(QStringLiteral("Opens as an editable draft."), OS::tavikText(12), dim));
    footer->addStretch();
    customize_ = new OSPillButton({.glyph = QStringLiteral("arrow.right"),
                                   .label = QStringLiteral("Customize template"),
                                   .filled = true,
                                   .height = 42,
                                   .fontSize = 12.5},
                                  [this, t](const OSPillButton::Done& done) {
                                      const auto id = AutomationTemplates::create(t, store());
                                      done();
                                      // A failure leaves the preview as it is, for another try.
                                      if (id && onCreate_) onCreate_(*id);
                                  });
    customize_->setObjectName(QStringLiteral("customize"));
    footer->addWidget(customize_);
    column->addLayout(footer);
    return page;
}

QWidget* NewAutomationSheet::stepRow(const AutomationTemplate::Step& step, const AutomationTemplate& t) {
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    auto* row = new Plate(18, DesignEnvironment::resolve(OS::paper(), this));
    row->setObjectName(QStringLiteral("stepRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(14);
    line->addWidget(new AutomationTemplateTile(QString::fromStdString(AutomationStepKind::glyph(step.kind)), 34), 0,
                    Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(5);
    auto* name = textLabel(QString::fromStdString(AutomationStepKind::name(step.kind)),
                           OS::tavikText(13, QFont::DemiBold), text);
    name->setObjectName(QStringLiteral("stepName"));
    words->addWidget(name);
    std::string detail;
    if (step.kind == "resource") {
        detail = t.setup;
    } else {
        AutomationNode transient;
        transient.kind = step.kind;
        transient.config = step.config;
        detail = AutomationSummary::line(transient, store());
    }
    auto* detailText = textLabel(QString::fromStdString(detail), OS::tavikText(12), dim, true);
    detailText->setObjectName(QStringLiteral("stepDetail"));
    words->addWidget(detailText);
    line->addLayout(words, 1);
    return row;
}

}  // namespace tavik
