#include "ui/leads/read_card.h"

#include "core/leads/profile_tab_model.h"
#include "core/leads/summary_engine.h"
#include "core/messaging/thread_query.h"
#include "core/util/clock.h"
#include "ui/design/bench_spinner.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/startup_piece.h"
#include "ui/design/text_block.h"
#include "ui/leads/panel_pieces.h"
#include "ui/leads/read_disclosure.h"
#include "ui/messaging/stage_color.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

namespace tavik {
namespace {

QString readQs(const std::string& s) { return QString::fromStdString(s); }

bool readBlank(const std::optional<std::string>& s) {
    return !s || std::all_of(s->begin(), s->end(), [](unsigned char c) { return std::isspace(c); });
}

QColor cardInk(const DynamicColor& c, const QWidget* w) { return DesignEnvironment::resolve(c, w); }

TextBlock* readText(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* t = new TextBlock(text, font, color, parent);
    t->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return t;
}

// The 3-point dot at the head of an item, 6 points down so it sits on the
// first line.
class ReadDot : public QWidget {
public:
    explicit ReadDot(QWidget* parent) : QWidget(parent) { setFixedSize(3, 9); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(cardInk(OS::faint(), this));
        p.drawEllipse(QRectF(0, 6, 3, 3));
    }
};

QHBoxLayout* readDotRow(QWidget* row, QWidget* text) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new ReadDot(row), 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    return layout;
}

void popMarksMenu(QMenu* menu, const QPoint& at) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}

// The tile at the head of the card: the read mark in white on charcoal.
class ReadTile : public QWidget {
public:
    explicit ReadTile(QWidget* parent) : QWidget(parent) { setFixedSize(32, 32); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        if (StartupPiece::paintCover(p, this, r, {true, Qt::white, std::nullopt})) return;
        QPainterPath tile;
        tile.addRoundedRect(r, 11, 11);
        p.fillPath(tile, QColor::fromRgbF(0.078f, 0.082f, 0.086f));
        LeadPanelIcon::paint(p, LeadPanelMark::read, 19, r, Qt::white);
    }
};

}  // namespace

// ---- MarksMenu --------------------------------------------------------------

std::vector<MarksMenu::Entry> MarksMenu::entries(const ProfileTabModel& model, const std::string& text) {
    if (const auto verdict = model.marked(text)) {
        const bool right = *verdict == Corrections::Verdict::right;
        return {{QString::fromUtf8(right ? kMarkedRight : kMarkedWrong), false, std::nullopt}};
    }
    return {{QString::fromUtf8(kWrong), true, Corrections::Verdict::wrong},
            {QString::fromUtf8(kRight), true, Corrections::Verdict::right}};
}

QMenu* MarksMenu::build(ProfileTabModel& model, Corrections::Subject subject, const std::string& text,
                        QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const Entry& e : entries(model, text)) {
        QAction* action = menu->addAction(e.label);
        action->setEnabled(e.enabled);
        if (!e.verdict) continue;
        const Corrections::Verdict verdict = *e.verdict;
        // The model outlives the views built on it; a menu that outlives the
        // row still records against the lead it was opened for.
        QObject::connect(action, &QAction::triggered, menu,
                         [&model, subject, text, verdict] { model.mark(subject, text, verdict); });
    }
    return menu;
}

// ---- ReadPointRow -----------------------------------------------------------

ReadPointRow::ReadPointRow(ProfileTabModel& model, Corrections::Subject subject, const std::string& text, bool quoted,
                           QWidget* parent)
    : QWidget(parent), model_(model), subject_(subject), text_(text) {
    QFont font = DisplayFont::systemFont(12.5, QFont::Normal);
    font.setItalic(quoted);
    label_ = readText(quoted ? QStringLiteral("\u201C") + readQs(text) + QStringLiteral("\u201D") : readQs(text), font,
                      cardInk(OS::text(), this), this);
    label_->setObjectName(QStringLiteral("readPointText"));
    readDotRow(this, label_);
}

QString ReadPointRow::shownText() const { return label_->text(); }

std::vector<MarksMenu::Entry> ReadPointRow::menuEntries() const { return MarksMenu::entries(model_, text_); }

QMenu* ReadPointRow::menu(QWidget* parent) { return MarksMenu::build(model_, subject_, text_, parent ? parent : this); }

void ReadPointRow::contextMenuEvent(QContextMenuEvent* e) { popMarksMenu(menu(), e->globalPos()); }

// ---- ReadingLine ------------------------------------------------------------

ReadingLine::ReadingLine(ProfileTabModel& model, const std::string& reading, QWidget* parent)
    : QLabel(parent), model_(model), text_(reading) {
    // Plain text: the read comes from the service and is never markup.
    setTextFormat(Qt::PlainText);
    setText(readQs(reading));
    setWordWrap(true);
    setFont(DisplayFont::systemFont(14, QFont::Normal));
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, cardInk(OS::text(), this));
    setPalette(pal);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popMarksMenu(menu(), mapToGlobal(at)); });
}

std::vector<MarksMenu::Entry> ReadingLine::menuEntries() const { return MarksMenu::entries(model_, text_); }

QMenu* ReadingLine::menu(QWidget* parent) {
    return MarksMenu::build(model_, Corrections::Subject::reading, text_, parent ? parent : this);
}

// ---- ReadPoints -------------------------------------------------------------

ReadPoints::ReadPoints(ProfileTabModel& model, const std::vector<std::string>& items, bool quoted,
                       const QString& whenEmpty, Corrections::Subject subject, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (items.empty()) {
        if (whenEmpty.isEmpty()) return;
        auto* row = new QWidget(this);
        empty_ = readText(whenEmpty, DisplayFont::systemFont(12.5, QFont::Normal), cardInk(OS::dim(), this), row);
        readDotRow(row, empty_);
        column->addWidget(row);
        return;
    }
    for (const std::string& item : items) {
        auto* row = new ReadPointRow(model, subject, item, quoted, this);
        rows_.push_back(row);
        column->addWidget(row);
    }
}

// ---- ReadRules --------------------------------------------------------------

bool ReadRules::stale(const std::optional<ChatSummary>& read, std::optional<double> windowExpiresAt) {
    if (!read || !read->sourceLastAt || !windowExpiresAt) return false;
    return *read->sourceLastAt + 1 < *windowExpiresAt - kWindowSeconds;
}

QString ReadRules::stamp(const ChatSummary& read, bool stale, double now) {
    if (stale) return QString::fromUtf8(kStaleStamp);
    return QStringLiteral("Based on %1 messages \u00B7 %2")
        .arg(read.sourceCount)
        .arg(readQs(ThreadQuery::ago(read.generatedAt, now)));
}

QString ReadRules::capitalized(const std::string& text) {
    QString out = readQs(text).toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
            continue;
        }
        if (start) c = c.toUpper();
        start = false;
    }
    return out;
}

std::optional<ReadRules::NextStep> ReadRules::nextStep(const ChatSummary& read) {
    if (!read.questions.empty()) {
        if (readBlank(read.questions.front())) return std::nullopt;
        return NextStep{read.questions.front(), QString::fromUtf8(kQuestionTitle)};
    }
    if (readBlank(read.objection)) return std::nullopt;
    return NextStep{*read.objection, QString::fromUtf8(kConcernTitle)};
}

QString ReadRules::intentDetail(const std::optional<ChatSummary>& read) {
    if (!read || read->isEmpty()) return {};
    if (read->budget && !read->budget->empty()) return readQs(*read->budget);
    if (read->objectionKind != "none") return QStringLiteral("Objection \u2022 ") + capitalized(read->objectionKind);
    return {};
}

std::vector<std::string> ReadRules::intentItems(const std::optional<ChatSummary>& read) {
    std::vector<std::string> out;
    if (!read) return out;
    if (read->budget && !read->budget->empty()) out.push_back("Budget: " + *read->budget);
    if (read->objection && !read->objection->empty()) out.push_back("Objection: " + *read->objection);
    return out;
}

QString ReadRules::sentimentDetail(const std::optional<ChatSummary>& read) {
    if (!read || read->isEmpty()) return QStringLiteral("Not read yet");
    return capitalized(read->sentiment);
}

QColor ReadRules::sentimentInk(const std::optional<ChatSummary>& read, const QWidget* where) {
    if (!read || read->isEmpty() || capitalized(read->sentiment) == QStringLiteral("Neutral"))
        return cardInk(OS::dim(), where);
    return StageColor::of(read->sentimentTone(), where);
}

std::vector<std::string> ReadRules::sentimentItems(const std::optional<ChatSummary>& read) {
    std::vector<std::string> out;
    if (!read) return out;
    if (read->objectionKind != "none") out.push_back("Objection: " + capitalized(read->objectionKind).toStdString());
    if (read->objection && !read->objection->empty()) out.push_back(*read->objection);
    return out;
}

// ---- ReadSections -----------------------------------------------------------

QColor ReadSections::foldFill() { return QColor::fromRgbF(0.949f, 0.949f, 0.969f); }

TavikReadDisclosure* ReadSections::section(ProfileTabModel& model, const QString& title, LeadPanelMark mark,
                                           const std::string& key, const std::vector<std::string>& items, bool quoted,
                                           const QString& whenEmpty, Corrections::Subject subject, const QColor& fill,
                                           std::function<void(const std::string&)> toggle) {
    auto* points = new ReadPoints(model, items, quoted, whenEmpty, subject);
    const QString detail = items.empty() ? QString() : QString::number(items.size());
    auto* card = new TavikReadDisclosure(
        title, mark, detail, OS::dim().light, fill, model.isOpen(key), [toggle, key] { toggle(key); }, points);
    card->setObjectName(readQs(key));
    return card;
}

TavikReadDisclosure* ReadSections::foldCard(ProfileTabModel& model, const QString& title, const std::string& artId,
                                            const std::string& key, const std::vector<std::string>& items, bool quoted,
                                            const QString& whenEmpty, Corrections::Subject subject,
                                            std::function<void(const std::string&)> toggle) {
    return section(model, title, LeadPanelMarks::artwork(artId), key, items, quoted, whenEmpty, subject, foldFill(),
                   std::move(toggle));
}

void ReadSections::follow(TavikReadDisclosure* section, bool open) {
    if (!section || section->isExpanded() == open) return;
    section->setExpanded(open, OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::easeInOut(0.24));
}

// ---- ReadCard ---------------------------------------------------------------

ReadCard::ReadCard(ProfileTabModel& model, SummaryEngine& engine, const Clock& clock,
                   std::function<void(const std::string&)> toggle, QWidget* parent)
    : QWidget(parent),
      model_(model),
      engine_(engine),
      clock_(clock),
      toggle_(std::move(toggle)),
      column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("readCard"));
    column_->setContentsMargins(12, 12, 12, 12);
    column_->setSpacing(10);
    column_->addWidget(header());
    engineWatch_ = engine_.observe([this] { updateBusy(); });
    refresh();
}

ReadCard::~ReadCard() = default;

bool ReadCard::busy() const { return engine_.isRunning(model_.personId()); }

QWidget* ReadCard::header() {
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ReadTile(head));
    auto* title = readText(QString::fromUtf8(kTitle), DisplayFont::font(DisplayFont::name(QFont::Bold), 16),
                           cardInk(OS::text(), this), head);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    spinner_ = new BenchSpinner(head);
    spinner_->hide();
    row->addWidget(spinner_, 0, Qt::AlignVCenter);

    readAgain_ = new OSButton(head);
    readAgain_->setObjectName(QStringLiteral("readAgain"));
    readAgain_->useFeedback({OSFeedbackShape::circle(), true, std::nullopt, true});
    readAgain_->setFixedSize(28, 28);
    readAgain_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        if (StartupPiece::paintCover(p, readAgain_, r, {true, cardInk(OS::text(), this), std::nullopt})) return;
        QPainterPath circle;
        circle.addEllipse(r);
        p.fillPath(circle, cardInk(OS::field(), this));
        p.setPen(QPen(cardInk(OS::rule(), this), 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
        const LeadPanelMark mark = model_.chat() ? LeadPanelMark::refresh : LeadPanelMark::read;
        LeadPanelIcon::paint(p, mark, 15, r, cardInk(busy() ? OS::faint() : OS::dim(), this));
    });
    connect(readAgain_, &QAbstractButton::clicked, this, &ReadCard::readAgain);
    row->addWidget(readAgain_, 0, Qt::AlignVCenter);
    return head;
}

TavikReadDisclosure* ReadCard::section(const std::string& key) const {
    const auto it = sections_.find(key);
    return it == sections_.end() ? nullptr : it->second;
}

std::vector<ReadPointRow*> ReadCard::pointRows() const {
    if (!body_) return {};
    const QList<ReadPointRow*> rows = body_->findChildren<ReadPointRow*>();
    return {rows.begin(), rows.end()};
}

void ReadCard::refresh() {
    const std::optional<ChatSummary>& chat = model_.chat();
    const bool changed = !shown_ || *shown_ != chat || shownPerson_ != model_.personId() ||
                         shownWindow_ != model_.thread().windowExpiresAt;
    if (changed) rebuild();
    for (const auto& [key, card] : sections_) ReadSections::follow(card, model_.isOpen(key));
    updateBusy();
}

void ReadCard::rebuild() {
    shown_ = model_.chat();
    shownPerson_ = model_.personId();
    shownWindow_ = model_.thread().windowExpiresAt;
    if (body_) {
        // Out of sight at once: the old pieces go on the next turn.
        column_->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    stamp_ = nullptr;
    reading_ = nullptr;
    placeholder_ = nullptr;
    next_ = nullptr;
    notRead_ = nullptr;
    sections_.clear();

    body_ = new QWidget(this);
    auto* body = new QVBoxLayout(body_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    const std::optional<ChatSummary>& chat = model_.chat();
    const bool isStale = ReadRules::stale(chat, model_.thread().windowExpiresAt);

    if (chat) {
        stamp_ = readText(ReadRules::stamp(*chat, isStale, clock_.now()), DisplayFont::systemFont(11.5, QFont::Normal),
                          cardInk(OS::dim(), this), body_);
        stamp_->setObjectName(QStringLiteral("readStamp"));
        body->addWidget(stamp_);
    }

    if (chat && !chat->isEmpty() && chat->reading && !chat->reading->empty()) {
        reading_ = new ReadingLine(model_, *chat->reading, body_);
        body->addWidget(reading_);
    } else if (!chat || chat->isEmpty()) {
        placeholder_ = readText(QString(), DisplayFont::systemFont(13, QFont::Normal), cardInk(OS::dim(), this), body_);
        placeholder_->setLineSpacing(3);
        body->addWidget(placeholder_);
    }

    auto* sections = new QWidget(body_);
    auto* stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    const std::vector<std::string> none;
    const QColor white(Qt::white);
    auto add = [&](TavikReadDisclosure* d, const std::string& key) {
        sections_[key] = d;
        stack->addWidget(d);
    };
    add(ReadSections::section(model_, QStringLiteral("Pain points"), LeadPanelMarks::artwork("sum-pain"), "pains",
                              chat ? chat->pains : none, false,
                              QStringLiteral("They have not said what it is costing them."),
                              Corrections::Subject::summary, white, toggle_),
        "pains");
    add(ReadSections::section(model_, QStringLiteral("Desired outcomes"), LeadPanelMarks::artwork("sum-outcome"),
                              "outcomes", chat ? chat->outcomes : none, false,
                              QStringLiteral("They have not said what they want yet."), Corrections::Subject::summary,
                              white, toggle_),
        "outcomes");
    TavikReadDisclosure* intent = ReadSections::section(
        model_, QStringLiteral("Buying signals"), LeadPanelMark::intent, "intent", ReadRules::intentItems(chat), false,
        QStringLiteral("They have not said what they mean to do."), Corrections::Subject::summary, white, toggle_);
    intent->setDetail(ReadRules::intentDetail(chat), cardInk(OS::dim(), this));
    add(intent, "intent");
    TavikReadDisclosure* sentiment = ReadSections::section(
        model_, QStringLiteral("Sentiment"), LeadPanelMark::sentiment, "sentiment", ReadRules::sentimentItems(chat),
        false, QStringLiteral("Read from the tone of their last messages."), Corrections::Subject::summary, white,
        toggle_);
    sentiment->setDetail(ReadRules::sentimentDetail(chat), ReadRules::sentimentInk(chat, this));
    add(sentiment, "sentiment");
    body->addWidget(sections);

    if (chat) {
        if (const auto step = ReadRules::nextStep(*chat)) {
            next_ = new LeadNextStep(readQs(step->text), step->title, isStale, model_.personId(), body_);
            body->addWidget(next_);
        }
    } else {
        notRead_ = readText(QString(), DisplayFont::systemFont(11.5, QFont::Normal), cardInk(OS::faint(), this), body_);
        notRead_->setObjectName(QStringLiteral("notReadLine"));
        body->addWidget(notRead_);
    }
    column_->addWidget(body_);
}

void ReadCard::updateBusy() {
    const bool running = busy();
    spinner_->setVisible(running);
    readAgain_->setEnabled(!running);
    const QString label = model_.chat() ? QStringLiteral("Read it again") : QStringLiteral("Read this conversation");
    readAgain_->setAccessibleName(label);
    readAgain_->setToolTip(label);
    readAgain_->update();
    if (placeholder_)
        placeholder_->setText(
            QString::fromUtf8(running ? ReadRules::kReadingPlaceholder : ReadRules::kIdlePlaceholder));
    // While a read is shown no error is: the line exists only without one.
    if (notRead_)
        notRead_->setText(engine_.lastError() ? readQs(*engine_.lastError()) : QString::fromUtf8(ReadRules::kNotRead));
}

void ReadCard::readAgain() {
    const ThreadRowModel& row = model_.thread();
    if (row.id.empty() || busy()) return;
    std::vector<std::string> labels;
    labels.reserve(row.tags.size());
    for (const ThreadTag& tag : row.tags) labels.push_back(tag.label);
    QPointer<ReadCard> self(this);
    const std::string person = row.id;
    engine_.generate(person, row.stage, labels, [self, person](std::optional<ChatSummary> read) {
        // Kept only while the card still shows that lead; none leaves the
        // read that is shown.
        if (!self || !read || self->model_.personId() != person) return;
        self->model_.setChat(std::move(read));
    });
    updateBusy();
}

void ReadCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PanelCard::paint(p, QRectF(rect()),
                     PanelCard::look(DesignEnvironment::inboxWorkspaceStyle(this), std::nullopt, std::nullopt, this));
}

}  // namespace tavik
