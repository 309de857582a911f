#include "ui/messaging/draft_polish_preview.h"

#include "core/messaging/composer_model.h"
#include "core/util/utf8.h"
#include "ui/design/bench_spinner.h"
#include "ui/design/composer.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/os_text_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace tavik {

namespace {

QString polishText(const std::string& s) { return QString::fromStdString(s); }

// The improved text: selectable, 14-point message font with 3 points between
// lines, as tall as it needs up to its cap and scrolling beyond.
class PolishSuggestionText : public QTextEdit {
public:
    explicit PolishSuggestionText(QWidget* parent) : QTextEdit(parent) {
        setObjectName(QStringLiteral("tavik.polish.suggestion"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setFont(OS::tavikText(14));
        document()->setDocumentMargin(0);
        QPalette p = palette();
        p.setColor(QPalette::Text, DesignEnvironment::resolve(OS::text(), parent));
        p.setColor(QPalette::Base, Qt::transparent);
        setPalette(p);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setSuggestion(const QString& text) {
        if (text == toPlainText()) return;
        setPlainText(text);
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextBlockFormat spaced;
        spaced.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
        all.mergeBlockFormat(spaced);
        fitHeight();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTextEdit::resizeEvent(e);
        fitHeight();
    }

private:
    void fitHeight() {
        document()->setTextWidth(viewport()->width());
        const int want = int(std::ceil(document()->size().height())) + 2 * frameWidth();
        const int h = std::min(want, DraftPolishPreview::kSuggestionMaxHeight);
        if (h != height()) setFixedHeight(h);
    }
};

// What the composer's region holds: the model of this opening and its card,
// bound to the composer's draft. The model runs on the draft as it opens;
// when the model closes (the card's buttons, or the draft was replaced), the
// region closes too.
class ComposerPolish : public QWidget {
public:
    ComposerPolish(ComposerModel& composer, DraftPolishModel::Env env, QWidget* parent)
        : QWidget(parent), composer_(composer), model_(std::make_unique<DraftPolishModel>(std::move(env))) {
        setObjectName(QStringLiteral("tavik.composer.polish.host"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        card_ = new DraftPolishPreview(*model_, this);
        // The region already keeps the composer's own pad around the card.
        card_->setOuterMargins(DraftPolishPreview::kInset - int(OSComposer::kOuterPad), 4);
        card_->setAccept([this] { accept(); });
        column->addWidget(card_);
        draft_ = composer_.draft().observe([this](const std::string& d) { card_->setCurrent(d); });
        open_ = model_->isOpen().observe([this](bool open) {
            if (open) return;
            // Queued: the click that closed the model is still on the stack,
            // and `run` closes before it reopens.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (model_->isOpen().get()) return;
                    if (auto* view = composerView(); view && view->polishOpen()) view->togglePolish();
                },
                Qt::QueuedConnection);
        });
        card_->setCurrent(composer_.draft().get());
        model_->run(composer_.draft().get());
    }

    ~ComposerPolish() override {
        draft_.cancel();
        open_.cancel();
        delete card_;
    }

private:
    void accept() {
        const auto text = model_->replacement(composer_.draft().get());
        if (!text) return;
        composer_.setDraft(*text);
        // The message is now the assistant's wording of the user's own draft,
        // not a reply suggestion it may have started from.
        composer_.setUsedDraft(std::nullopt);
        model_->close();
    }

    ComposerView* composerView() const {
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* view = qobject_cast<ComposerView*>(w)) return view;
        return nullptr;
    }

    ComposerModel& composer_;
    std::unique_ptr<DraftPolishModel> model_;
    DraftPolishPreview* card_ = nullptr;
    Subscription draft_;
    Subscription open_;
};

}  // namespace

DraftPolishPreview::DraftPolishPreview(DraftPolishModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tavik.polish.preview"));
    setAttribute(Qt::WA_TranslucentBackground);
    column_ = new QVBoxLayout(this);
    column_->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    header->addWidget(new SymbolView(QStringLiteral("sparkles"), 11, dim, this), 0, Qt::AlignVCenter);
    auto* title = tintedLabel(QString::fromUtf8(kTitle), DisplayFont::systemFont(12, QFont::DemiBold), dim, this);
    title->setObjectName(QStringLiteral("tavik.polish.title"));
    header->addWidget(title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    dismiss_ = new OSButton(this);
    dismiss_->setObjectName(QStringLiteral("tavik.polish.close"));
    dismiss_->useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = true});
    dismiss_->setAccessibleName(QStringLiteral("Close preview"));
    dismiss_->setToolTip(QStringLiteral("Close preview"));
    dismiss_->setFixedSize(22, 22);
    dismiss_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        SymbolView::paint(p, QStringLiteral("xmark"), 9, DesignEnvironment::resolve(OS::dim(), this), r);
    });
    connect(dismiss_, &QAbstractButton::clicked, this, [this] { model_.close(); });
    header->addWidget(dismiss_, 0, Qt::AlignVCenter);
    column_->addLayout(header);

    middle_ = new QWidget(this);
    auto* middle = new QVBoxLayout(middle_);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(6);
    working_ = new QWidget(middle_);
    auto* workingRow = new QHBoxLayout(working_);
    workingRow->setContentsMargins(0, 8, 0, 8);
    workingRow->setSpacing(8);
    workingRow->addStretch(1);
    spinner_ = new BenchSpinner(working_);
    workingRow->addWidget(spinner_, 0, Qt::AlignVCenter);
    workingText_ =
        tintedLabel(QString::fromUtf8(kWorkingText), DisplayFont::systemFont(13, QFont::Normal), dim, working_);
    workingText_->setObjectName(QStringLiteral("tavik.polish.working"));
    workingRow->addWidget(workingText_, 0, Qt::AlignVCenter);
    workingRow->addStretch(1);
    middle->addWidget(working_);
    suggestion_ = new PolishSuggestionText(middle_);
    middle->addWidget(suggestion_);
    note_ = tintedLabel({}, DisplayFont::systemFont(12, QFont::Normal), dim, middle_);
    note_->setObjectName(QStringLiteral("tavik.polish.note"));
    note_->setWordWrap(true);
    middle->addWidget(note_);
    error_ = tintedLabel({}, DisplayFont::systemFont(13, QFont::Normal), dim, middle_);
    error_->setObjectName(QStringLiteral("tavik.polish.error"));
    error_->setWordWrap(true);
    middle->addWidget(error_);
    column_->addWidget(middle_);

    auto* buttons = new QHBoxLayout;
    const QFont buttonFont = DisplayFont::systemFont(12, QFont::Medium);
    const auto ink = [](const QWidget* w) { return DesignEnvironment::resolve(OS::dim(), w); };
    cancel_ = OSTextButton::make({}, QStringLiteral("Cancel"), buttonFont, ink, this);
    cancel_->setObjectName(QStringLiteral("tavik.polish.cancel"));
    keep_ = OSTextButton::make({}, QStringLiteral("Keep original"), buttonFont, ink, this);
    keep_->setObjectName(QStringLiteral("tavik.polish.keep"));
    for (OSButton* b : {cancel_, keep_}) {
        connect(b, &QAbstractButton::clicked, this, [this] { model_.close(); });
        buttons->addWidget(b, 0, Qt::AlignVCenter);
    }
    buttons->addStretch(1);
    use_ = new OSPillButton(
        {.glyph = QStringLiteral("arrow.down"),
         .label = QStringLiteral("Use improved draft"),
         .filled = true,
         .height = 32,
         .fontSize = 12.5},
        [this](OSPillButton::Done done) {
            if (accept_) accept_();
            done();
        },
        this);
    use_->setObjectName(QStringLiteral("tavik.polish.use"));
    improve_ = new OSPillButton(
        {.glyph = QStringLiteral("arrow.clockwise"),
         .label = QStringLiteral("Improve current draft"),
         .filled = false,
         .height = 32,
         .fontSize = 12.5},
        [this](OSPillButton::Done done) {
            model_.run(current_);
            done();
        },
        this);
    improve_->setObjectName(QStringLiteral("tavik.polish.improve"));
    buttons->addWidget(use_, 0, Qt::AlignVCenter);
    buttons->addWidget(improve_, 0, Qt::AlignVCenter);
    column_->addLayout(buttons);

    setOuterMargins(sides_, below_);
    watch_ = model_.observe([this] { sync(); });
    wasWorking_ = model_.working().get();
    sync();
}

DraftPolishPreview::~DraftPolishPreview() { watch_.cancel(); }

void DraftPolishPreview::setCurrent(const std::string& current) {
    if (current == current_) return;
    current_ = current;
    sync();
}

void DraftPolishPreview::setOuterMargins(int sides, int below) {
    sides_ = sides;
    below_ = below;
    column_->setContentsMargins(sides_ + kInset, kInset, sides_ + kInset, below_ + kInset);
    update();
}

QString DraftPolishPreview::dismissLabel() const {
    return model_.working().get() ? QStringLiteral("Cancel") : QStringLiteral("Keep original");
}

void DraftPolishPreview::sync() {
    const bool working = model_.working().get();
    const auto& suggestion = model_.suggestion().get();
    const auto& error = model_.error().get();
    const std::string& original = model_.original().get();

    working_->setVisible(working);
    suggestion_->setVisible(!working && suggestion.has_value());
    error_->setVisible(!working && !suggestion && error.has_value());
    QString noteText;
    if (!working && suggestion) {
        static_cast<PolishSuggestionText*>(suggestion_)->setSuggestion(polishText(*suggestion));
        if (current_ != original)
            noteText = QString::fromUtf8(kDraftChanged);
        else if (*suggestion == utf8::trimmed(original))
            noteText = QString::fromUtf8(kReadsWell);
    }
    note_->setText(noteText);
    note_->setVisible(!noteText.isEmpty());
    error_->setText(error ? polishText(*error) : QString());

    cancel_->setVisible(working);
    keep_->setVisible(!working);
    const bool canUse = !working && model_.replacement(current_).has_value();
    use_->setVisible(canUse);
    improve_->setVisible(!working && !canUse && !utf8::trimmed(current_).empty());

    if (working != wasWorking_) {
        wasWorking_ = working;
        // The middle fades into its new state unless motion is reduced.
        if (!OSMotion::reduce()) {
            auto* fade = new QGraphicsOpacityEffect(middle_);
            middle_->setGraphicsEffect(fade);
            auto* anim = new QPropertyAnimation(fade, "opacity", fade);
            anim->setDuration(kWorkingFadeMs);
            anim->setEasingCurve(QEasingCurve::InOutQuad);
            anim->setStartValue(0.0);
            anim->setEndValue(1.0);
            // Queued: the effect owns the animation that is finishing.
            connect(
                anim, &QAbstractAnimation::finished, middle_,
                [m = middle_, effect = QPointer<QGraphicsOpacityEffect>(fade)] {
                    if (effect && m->graphicsEffect() == effect) m->setGraphicsEffect(nullptr);
                },
                Qt::QueuedConnection);
            anim->start();
        }
    }
    fitLines();
    updateGeometry();
}

void DraftPolishPreview::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    fitLines();
}

void DraftPolishPreview::fitLines() {
    const int inner = width() - 2 * (sides_ + kInset);
    if (inner <= 0) return;
    // Measured from the words, not the label: its own answer counts the
    // minimum set here before.
    for (QLabel* line : {note_, error_}) {
        const QRect words =
            line->fontMetrics().boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWordWrap, line->text());
        line->setMinimumHeight(line->text().isEmpty() ? 0 : words.height());
    }
}

void DraftPolishPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(sides_, 0, -sides_, -below_);
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    p.fillPath(shape, DesignEnvironment::resolve(OS::paper(), this));
    // Inside the shape: half a point in from its edge.
    p.setPen(QPen(DesignEnvironment::resolve(OS::rule(), this), 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius - 0.5, kCardRadius - 0.5);
}

ComposerView::PolishFactory DraftPolishPreview::factory(DraftPolishModel::Env env) {
    // Requests go to the application's pool, which the application drains as
    // it ends, so no request outlives what it reads.
    if (!env.runTask)
        env.runTask = [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
    return [env](ComposerModel& composer, QWidget* parent) -> QWidget* {
        return new ComposerPolish(composer, env, parent);
    };
}

void DraftPolishPreview::install(DraftPolishModel::Env env) { ComposerView::installPolish(factory(std::move(env))); }

}  // namespace tavik
