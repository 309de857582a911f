#include "ui/leads/sales_evidence_card.h"

#include "core/leads/assistant_run_guard.h"
#include "core/platform/time_format.h"
#include "ui/design/animated_value.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tavik_progress_style.h"

#include <nlohmann/json.hpp>

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QThreadPool>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik {
namespace {

constexpr int kPadding = 12;
constexpr int kSpacing = 8;
constexpr double kRadius = 12;
constexpr double kHeaderHeight = 24;
constexpr double kOutlineOpacity = 0.1;
constexpr double kDimOpacity = 0.62;
constexpr double kFaintFillOpacity = 0.08;
constexpr double kPlaceholderOpacity = 0.1;
constexpr double kUnknownIconOpacity = 0.4;
constexpr int kPlaceholderHeight = 7;

const QString kOpenQuote = QString::fromUtf8("\u201C");
const QString kCloseQuote = QString::fromUtf8("\u201D");

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QString quoted(const std::string& text) { return kOpenQuote + QString::fromStdString(text) + kCloseQuote; }

// Plain text (nothing from the gateway is markup), wrapping, in one colour.
QLabel* cardLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap = true) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

QFont boldOf(QFont f) {
    f.setWeight(QFont::DemiBold);
    return f;
}

// An icon beside a label, the icon hidden from accessibility.
QWidget* iconLine(const QString& symbol, const QString& text, const QFont& font, const QColor& ink, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new SymbolView(symbol, 12, ink, line);
    icon->setAccessibleName({});
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(cardLabel(text, font, ink, line), 1);
    return line;
}

// "Try again" and "Refresh": the arrow and the word on a faint ink capsule.
OSButton* capsuleButton(const QString& text, const QColor& ink, QWidget* parent) {
    auto* b = new OSButton(parent);
    b->useFeedback({OSFeedbackShape::capsule(), true, std::nullopt, true});
    b->setAccessibleName(text);
    b->setObjectName(text);
    const QFont font = OS::tavikText(11.5, QFont::Medium);
    const QFontMetricsF metrics(font);
    constexpr double kInset = 10;
    constexpr double kSymbol = 11;
    constexpr double kGap = 5;
    b->setFixedSize(static_cast<int>(std::ceil(kInset + kSymbol + kGap + metrics.horizontalAdvance(text) + kInset)),
                    static_cast<int>(std::ceil(metrics.height() + 10)));
    b->setLabelPainter([text, ink, font](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, withAlpha(ink, kFaintFillOpacity));
        double x = r.left() + kInset;
        SymbolView::paint(p, QStringLiteral("arrow.clockwise"), kSymbol, ink, QRectF(x, r.top(), kSymbol, r.height()));
        x += kSymbol + kGap;
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    });
    return b;
}

// Four equal capsules standing in for the evidence while it loads.
class LoadingBars : public QWidget {
public:
    LoadingBars(QColor ink, QWidget* parent) : QWidget(parent), ink_(ink) {
        setFixedHeight(kPlaceholderHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        constexpr int kCount = 4;
        constexpr double kGap = 6;
        const double w = (width() - kGap * (kCount - 1)) / kCount;
        for (int i = 0; i < kCount; ++i) {
            QPainterPath capsule;
            const double h = kPlaceholderHeight;
            capsule.addRoundedRect(QRectF(i * (w + kGap), 0, w, h), h / 2, h / 2);
            p.fillPath(capsule, withAlpha(ink_, kPlaceholderOpacity));
        }
    }

private:
    QColor ink_;
};

}  // namespace

// --- SalesEvidenceSignalRow ---

SalesEvidenceSignalRow::SalesEvidenceSignalRow(SalesEvidence::Signal signal, QColor ink, const TimeFormat& format,
                                               QWidget* parent)
    : QWidget(parent), signal_(std::move(signal)) {
    setObjectName(QString::fromStdString(signal_.id));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool supported = signal_.supported();
    auto* icon = new SymbolView(supported ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle.dashed"),
                                13, supported ? ink : withAlpha(ink, kUnknownIconOpacity), this);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    const QString title = QString::fromStdString(signal_.title);
    const QString detail = QString::fromStdString(signal_.detail);
    column->addWidget(cardLabel(title, boldOf(OS::bodyFont()), ink, this));
    column->addWidget(cardLabel(detail, OS::metaFont(), withAlpha(ink, kDimOpacity), this));
    if (const auto& source = signal_.source) {
        const QString when = QString::fromStdString(format.dateTime(source->at));
        auto* line = new QVBoxLayout;
        line->setSpacing(1);
        if (source->quote) {
            QFont italic = OS::metaFont();
            italic.setItalic(true);
            line->addWidget(cardLabel(quoted(*source->quote), italic, withAlpha(ink, kDimOpacity), this));
            sourceLine_ = quoted(*source->quote) + QStringLiteral(" ");
        }
        line->addWidget(cardLabel(when, OS::metaFont(), withAlpha(ink, kDimOpacity), this));
        sourceLine_ += when;
        column->addLayout(line);
    }
    row->addLayout(column, 1);
    // One element for accessibility: title, detail and source together.
    QStringList parts{title, detail};
    if (!sourceLine_.isEmpty()) parts << sourceLine_;
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

// --- SalesEvidenceCard ---

SalesEvidenceCard::SalesEvidenceCard(std::string personId, std::int64_t revision, QWidget* parent, Env env)
    : QWidget(parent),
      personId_(std::move(personId)),
      revision_(revision),
      scheduler_(env.scheduler),
      format_(env.format ? *env.format : TimeFormat::shared()),
      leads_(env.leads ? *env.leads : LeadEnv::app()) {
    setObjectName(QStringLiteral("salesEvidenceCard"));
    if (!scheduler_) {
        ownTimers_ = std::make_unique<QtDelayScheduler>();
        scheduler_ = ownTimers_.get();
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(kSpacing);

    header_ = new OSButton(this);
    header_->setObjectName(QStringLiteral("salesEvidenceHeader"));
    header_->useFeedback({OSFeedbackShape::rounded(6), false, std::nullopt, false});
    header_->setFixedHeight(static_cast<int>(kHeaderHeight));
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header_->setLabelPainter([this](QPainter& p, const QRectF& r) { paintHeader(p, r); });
    connect(header_, &QAbstractButton::clicked, this, [this] { toggle(); });
    column_->addWidget(header_);
    chevron_ = new AnimatedValue(0, header_);

    if (auto* app = qGuiApp) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) refreshNow();
        });
    }
    rebuild();
}

SalesEvidenceCard::~SalesEvidenceCard() { stop_.request_stop(); }

QWidget* SalesEvidenceCard::profileTab(const std::string& personId, bool privateConversation, std::int64_t revision,
                                       QWidget* parent) {
    auto* tab = new QWidget(parent);
    auto* column = new QVBoxLayout(tab);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    if (privateConversation || !SalesEvidence::mayAsk(personId)) {
        auto* notice = cardLabel(QString::fromUtf8(kPrivateNotice), OS::metaFont(), OS::dim().light, tab);
        notice->setObjectName(QStringLiteral("salesEvidencePrivate"));
        column->addWidget(notice);
    } else {
        column->addWidget(new SalesEvidenceCard(personId, revision, tab));
    }
    column->addStretch(1);
    return tab;
}

std::string SalesEvidenceCard::taskId() const {
    return personId_ + ":" + std::to_string(revision_) + ":" + std::to_string(refresh_);
}

bool SalesEvidenceCard::evidenceShown() const { return evidence_ && evidence_->personId == personId_; }

SalesEvidenceCard::Content SalesEvidenceCard::content() const {
    if (evidenceShown()) return Content::evidence;
    return loading_ ? Content::loading : Content::unavailable;
}

QString SalesEvidenceCard::badgeText() const {
    if (!evidenceShown()) return {};
    if (evidence_->score) return QString::number(*evidence_->score) + QStringLiteral("/100");
    return QString::number(evidence_->supported) + QStringLiteral("/") + QString::number(evidence_->total);
}

double SalesEvidenceCard::chevronTurn() const { return chevron_->value(); }

QColor SalesEvidenceCard::ink(bool dark) {
    return dark ? QColor::fromRgbF(0.94f, 0.94f, 0.94f) : QColor::fromRgbF(0.12f, 0.12f, 0.12f);
}

QColor SalesEvidenceCard::paper(bool dark) {
    return dark ? QColor::fromRgbF(0.17f, 0.17f, 0.17f) : QColor::fromRgbF(0.95f, 0.95f, 0.97f);
}

bool SalesEvidenceCard::dark() const { return DesignEnvironment::appearance(this) != Appearance::aqua; }

void SalesEvidenceCard::setPersonId(std::string personId) {
    if (personId == personId_) return;
    // Nothing of the previous lead may reach the screen, not for one frame:
    // its evidence goes and the card folds before anything repaints.
    cancelRun();
    personId_ = std::move(personId);
    evidence_.reset();
    expanded_ = false;
    chevron_->jump(0);
    loading_ = true;
    rebuild();
    reload();
}

void SalesEvidenceCard::setRevision(std::int64_t revision) {
    if (revision == revision_) return;
    revision_ = revision;
    reload();
}

void SalesEvidenceCard::toggle() {
    expanded_ = !expanded_;
    const double turn = expanded_ ? 1 : 0;
    if (OSMotion::reduce())
        chevron_->jump(turn);
    else
        chevron_->set(turn, MotionCurve::easeInOut(kFoldSeconds));
    header_->setAccessibleName(QStringLiteral("Sales evidence, ") +
                               (expanded_ ? QStringLiteral("collapse") : QStringLiteral("show sources")));
    rebuild();
}

void SalesEvidenceCard::refreshNow() {
    ++refresh_;
    reload();
}

void SalesEvidenceCard::reload() {
    if (running_ || isVisible()) startRun();
}

void SalesEvidenceCard::cancelRun() {
    ++generation_;
    stop_.request_stop();
    stop_ = std::stop_source();
    inFlight_ = false;
    running_ = false;
}

void SalesEvidenceCard::startRun() {
    cancelRun();
    running_ = true;
    // A refresh of evidence on show keeps it there; otherwise the placeholder.
    loading_ = !evidenceShown();
    rebuild();
    const std::uint64_t generation = generation_;
    scheduler_->after(kPauseSeconds, [this, alive = guard_.watch(), generation] {
        if (alive.expired() || generation != generation_) return;
        send(generation);
    });
}

void SalesEvidenceCard::send(std::uint64_t generation) {
    if (!SalesEvidence::mayAsk(personId_, leads_)) {
        finish(generation, std::nullopt);
        return;
    }
    inFlight_ = true;
    auto runGuard = std::make_shared<AssistantRunGuard>(personId_, leads_);
    // On the application's pool, which the application drains as it ends, so
    // no request outlives what it reads.
    QThreadPool::globalInstance()->start(
        [this, alive = guard_.watch(), generation, runGuard, person = personId_, stop = stop_.get_token()] {
            std::optional<nlohmann::json> answer;
            try {
                answer = SalesEvidence::ask(person, stop);
            } catch (...) {
                // Every failure ends alike: no evidence.
            }
            MainThread::post([this, alive, generation, runGuard, answer = std::move(answer)]() mutable {
                if (alive.expired() || generation != generation_) return;
                // Taken for another account, or about a lead now private: not shown.
                if (runGuard->stale()) answer.reset();
                finish(generation, std::move(answer));
            });
        });
}

void SalesEvidenceCard::finish(std::uint64_t generation, std::optional<nlohmann::json> answer) {
    if (generation != generation_) return;
    inFlight_ = false;
    running_ = false;
    if (!answer) return fail();
    try {
        evidence_ = SalesEvidence::decode(*answer, personId_);
    } catch (...) {
        return fail();
    }
    loading_ = false;
    rebuild();
}

void SalesEvidenceCard::fail() {
    evidence_.reset();
    loading_ = false;
    rebuild();
}

void SalesEvidenceCard::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window coming back from the dock is no new appearance.
    if (!e->spontaneous() && !running_) startRun();
}

void SalesEvidenceCard::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Leaving the screen cancels the run; coming back starts a new one.
    if (!e->spontaneous() && running_) cancelRun();
}

bool SalesEvidenceCard::event(QEvent* e) {
    if (e->type() == DesignEnvironment::changedEvent()) rebuild();
    return QWidget::event(e);
}

void SalesEvidenceCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(card, paper(dark()));
    p.setPen(QPen(withAlpha(ink(dark()), kOutlineOpacity), 1));
    p.drawPath(card);
}

void SalesEvidenceCard::paintHeader(QPainter& p, const QRectF& r) {
    const QColor ink = SalesEvidenceCard::ink(dark());
    p.setRenderHint(QPainter::Antialiasing);
    double x = r.left();
    SymbolView::paint(p, QStringLiteral("chart.bar.xaxis"), 13, ink, QRectF(x, r.top(), 14, r.height()));
    x += 20;
    p.setFont(boldOf(OS::bodyFont()));
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(kTitle));

    double right = r.right();
    constexpr double kChevron = 11;
    p.save();
    p.translate(right - kChevron / 2, r.center().y());
    p.rotate(180 * chevron_->value());
    SymbolView::paint(p, QStringLiteral("chevron.down"), kChevron, withAlpha(ink, kDimOpacity),
                      QRectF(-kChevron / 2, -kChevron / 2, kChevron, kChevron));
    p.restore();
    right -= kChevron + 8;

    const QString badge = badgeText();
    if (badge.isEmpty()) return;
    QFont font = OS::tavikNumber(11, QFont::DemiBold);
    const QFontMetricsF m(font);
    const double w = m.horizontalAdvance(badge) + 14;
    const QRectF pill(right - w, r.center().y() - 9, w, 18);
    QPainterPath capsule;
    capsule.addRoundedRect(pill, 9, 9);
    p.fillPath(capsule, withAlpha(ink, kFaintFillOpacity));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(pill, Qt::AlignCenter, badge);
}

void SalesEvidenceCard::rebuild() {
    if (content_) {
        // Out of the tree at once (a button of it may be mid-click): nothing
        // of it is found or painted again.
        content_->hide();
        content_->setParent(nullptr);
        content_->deleteLater();
    }
    tryAgain_.clear();
    refreshButton_.clear();
    progress_.clear();
    switch (content()) {
        case Content::loading:
            content_ = buildLoading();
            break;
        case Content::unavailable:
            content_ = buildUnavailable();
            break;
        case Content::evidence:
            content_ = buildEvidence(*evidence_);
            break;
    }
    column_->addWidget(content_);
    // At once, not on the layout's next turn: the new content is the frame.
    content_->show();
    header_->setAccessibleName(QStringLiteral("Sales evidence, ") +
                               (expanded_ ? QStringLiteral("collapse") : QStringLiteral("show sources")));
    header_->update();
    updateGeometry();
    update();
}

QWidget* SalesEvidenceCard::buildLoading() {
    const QColor ink = SalesEvidenceCard::ink(dark());
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("salesEvidenceLoading"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(new LoadingBars(ink, box));
    column->addWidget(cardLabel(QString::fromUtf8(kLoadingText), OS::metaFont(), withAlpha(ink, kDimOpacity), box));
    return box;
}

QWidget* SalesEvidenceCard::buildUnavailable() {
    const QColor ink = SalesEvidenceCard::ink(dark());
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("salesEvidenceUnavailable"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addWidget(cardLabel(QString::fromUtf8(kUnavailableText), OS::metaFont(), withAlpha(ink, kDimOpacity), box));
    tryAgain_ = capsuleButton(QStringLiteral("Try again"), ink, box);
    connect(tryAgain_, &QAbstractButton::clicked, this, [this] { refreshNow(); });
    column->addWidget(tryAgain_, 0, Qt::AlignLeft);
    return box;
}

QWidget* SalesEvidenceCard::buildEvidence(const SalesEvidence& e) {
    const QColor ink = SalesEvidenceCard::ink(dark());
    const QColor dim = withAlpha(ink, kDimOpacity);
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("salesEvidenceContent"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    if (e.score) {
        auto* bar = new QProgressBar(box);
        bar->setObjectName(QStringLiteral("salesProgress"));
        auto* style = new TavikProgressStyle(ink, withAlpha(ink, 0.12), TavikProgressStyle::kHeight);
        style->setParent(bar);
        bar->setStyle(style);
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(static_cast<int>(std::clamp<std::int64_t>(*e.score, 0, 100)));
        bar->setFixedHeight(TavikProgressStyle::kHeight);
        bar->setAccessibleName(QStringLiteral("Sales progress"));
        bar->setAccessibleDescription(QString::number(*e.score) +
                                      QStringLiteral(" out of 100; not a probability of closing"));
        progress_ = bar;
        column->addWidget(bar);
    }
    column->addWidget(cardLabel(QString::fromStdString(e.headline), OS::bodyFont(), dim, box));
    if (!e.blockers.empty()) {
        auto* first = iconLine(QStringLiteral("exclamationmark.bubble"),
                               QString::fromStdString(e.blockers.front().title), OS::metaFont(), ink, box);
        first->setObjectName(QStringLiteral("salesEvidenceFirstBlocker"));
        column->addWidget(first);
    }
    if (!expanded_) return box;

    for (const auto& signal : e.signalList) column->addWidget(new SalesEvidenceSignalRow(signal, ink, format_, box));
    int index = 0;
    for (const auto& blocker : e.blockers) {
        auto* row = new QWidget(box);
        // Two blockers may share an id; the position tells them apart.
        row->setObjectName(QStringLiteral("blocker:") + QString::number(index++) + QStringLiteral(":") +
                           QString::fromStdString(blocker.id));
        auto* rows = new QVBoxLayout(row);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        rows->addWidget(iconLine(QStringLiteral("exclamationmark.bubble"), QString::fromStdString(blocker.title),
                                 boldOf(OS::metaFont()), ink, row));
        rows->addWidget(cardLabel(quoted(blocker.quote), OS::metaFont(), dim, row));
        column->addWidget(row);
    }
    column->addWidget(cardLabel(QString::fromStdString(e.explanation), OS::metaFont(), dim, box));

    auto* footer = new QHBoxLayout;
    footer->setSpacing(kSpacing);
    auto* checked = cardLabel(QStringLiteral("Checked ") + QString::fromStdString(format_.clock(e.generatedAt)),
                              OS::metaFont(), dim, box, false);
    checked->setObjectName(QStringLiteral("salesEvidenceChecked"));
    footer->addWidget(checked);
    footer->addStretch(1);
    refreshButton_ = capsuleButton(QStringLiteral("Refresh"), ink, box);
    connect(refreshButton_, &QAbstractButton::clicked, this, [this] { refreshNow(); });
    footer->addWidget(refreshButton_);
    column->addLayout(footer);
    return box;
}

}  // namespace tavik
