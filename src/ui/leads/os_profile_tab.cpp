#include "ui/leads/os_profile_tab.h"

#include "core/leads/summary_engine.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "ui/design/brand_glyphs.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/eyebrow.h"
#include "ui/design/motion_effects.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"
#include "ui/leads/lead_panel_mark.h"
#include "ui/leads/panel_pieces.h"
#include "ui/leads/read_card.h"
#include "ui/leads/read_disclosure.h"
#include "ui/team/team_slot_menu.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QThreadPool>
#include <QVBoxLayout>

namespace tavik {
namespace {

constexpr int kArrivalCap = 14;

QColor tabInk(const DynamicColor& c, const QWidget* w) { return DesignEnvironment::resolve(c, w); }

void arriveAt(QWidget* piece, int index) { Arrive::attach(piece, index, kArrivalCap, true); }

// A rounded card in one fill around its content.
class TabPlate : public QWidget {
public:
    TabPlate(QColor fill, double radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), radius_, radius_);
        p.fillPath(shape, fill_);
    }

private:
    QColor fill_;
    double radius_;
};

// One line, cut in the middle when it does not fit, selectable.
class MiddleElided : public QLabel {
public:
    MiddleElided(const QString& full, QWidget* parent) : QLabel(parent), full_(full) {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setText(full_);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        setText(QFontMetricsF(font()).elidedText(full_, Qt::ElideMiddle, e->size().width()));
    }

private:
    QString full_;
};

QLabel* tabLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// A symbol before a label.
QWidget* tabSymbolLabel(const QString& symbol, double points, const QString& text, const QFont& font,
                        const QColor& color, int spacing, QWidget* parent) {
    auto* line = new QWidget(parent);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(new SymbolView(symbol, points, color, line), 0, Qt::AlignVCenter);
    row->addWidget(tabLabel(text, font, color, line), 0, Qt::AlignVCenter);
    row->addStretch(1);
    return line;
}

void replaceTabPiece(QVBoxLayout* column, QWidget*& slot, QWidget* fresh) {
    const int at = slot ? column->indexOf(slot) : -1;
    if (at >= 0) {
        column->insertWidget(at, fresh);
        column->removeWidget(slot);
        slot->hide();
        slot->deleteLater();
    } else {
        column->addWidget(fresh);
    }
    slot = fresh;
}

}  // namespace

// ---- ContactCell ------------------------------------------------------------

ContactCell::ContactCell(Glyph glyph, const std::string& value, DelayScheduler* scheduler, QWidget* parent)
    : QWidget(parent), glyph_(glyph), value_(QString::fromStdString(value)) {
    setFixedHeight(36);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 8, 0);
    row->setSpacing(10);

    auto* frame = new QWidget(this);
    frame->setFixedSize(18, 18);
    auto* centre = new QHBoxLayout(frame);
    centre->setContentsMargins(0, 0, 0, 0);
    if (glyph == Glyph::instagram) {
        auto* mark = new InstagramGlyph(true, frame);
        mark->setInk(Qt::black);
        mark->setFixedSize(14, 14);
        centre->addWidget(mark, 0, Qt::AlignCenter);
    } else {
        auto* icon =
            new LeadPanelIcon(glyph == Glyph::envelope ? LeadPanelMark::email : LeadPanelMark::phone, 16, frame);
        icon->setColor(tabInk(OS::dim(), this));
        centre->addWidget(icon, 0, Qt::AlignCenter);
    }
    row->addWidget(frame, 0, Qt::AlignVCenter);

    const QFont font = DisplayFont::systemFont(12.5, QFont::Normal);
    if (value_.isEmpty()) {
        text_ = tabLabel(QString::fromUtf8(kNotShared), font, tabInk(OS::faint(), this), this);
    } else {
        text_ = new MiddleElided(value_, this);
        text_->setFont(font);
        QPalette pal = text_->palette();
        pal.setColor(QPalette::WindowText, tabInk(OS::text(), this));
        text_->setPalette(pal);
    }
    text_->setObjectName(QStringLiteral("contactValue"));
    row->addWidget(text_, 1, Qt::AlignVCenter);
    row->addSpacing(4);
    if (!value_.isEmpty()) {
        copy_ = new CopyButton(value_, scheduler, this);
        row->addWidget(copy_, 0, Qt::AlignVCenter);
    }
}

QString ContactCell::shownText() const { return value_.isEmpty() ? QString::fromUtf8(kNotShared) : value_; }

// ---- OSProfileTab -----------------------------------------------------------

namespace {

// Loads and reads run on the application's pool, which the application
// drains as it ends, so none outlives the program's state.
void onPool(std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); }

OSProfileTab::Env withPool(OSProfileTab::Env env) {
    if (!env.model.runTask) env.model.runTask = onPool;
    return env;
}

}  // namespace

OSProfileTab::OSProfileTab(const ThreadRowModel& thread, std::int64_t revision, QWidget* parent, Env env)
    : QWidget(parent),
      env_(withPool(std::move(env))),
      model_(std::make_unique<ProfileTabModel>(env_.model)),
      engine_(env_.engine ? *env_.engine : SummaryEngine::shared()),
      teamStore_(env_.team ? *env_.team : TeamStore::shared()),
      clock_(env_.clock ? *env_.clock : Clock::system()),
      revision_(revision),
      scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("profileTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll_);

    model_->show(thread, revision);
    build();
    modelWatch_ = model_->observe([this] { sync(); });
}

OSProfileTab::~OSProfileTab() {
    // The pieces hold the model by reference: they go first.
    modelWatch_ = {};
    delete scroll_->takeWidget();
}

void OSProfileTab::showLead(const ThreadRowModel& thread, std::int64_t revision) {
    const bool otherLead = thread.id != model_->personId();
    const bool rebuild = otherLead || thread.isPrivate != model_->thread().isPrivate ||
                         thread.archived != model_->thread().archived ||
                         ProfileTabModel::outboundOrigin(thread.tags) != model_->isOutbound();
    revision_ = revision;
    model_->show(thread, revision);
    if (rebuild) {
        build();
        return;
    }
    if (evidence_) evidence_->setRevision(revision);
    sync();
}

QSize OSProfileTab::sizeHint() const {
    QWidget* page = scroll_->widget();
    if (!page) return QWidget::sizeHint();
    const int w = width() > 0 ? width() : page->sizeHint().width();
    const int h = page->hasHeightForWidth() ? page->heightForWidth(w) : page->sizeHint().height();
    return {page->sizeHint().width(), h};
}

bool OSProfileTab::eventFilter(QObject* watched, QEvent* e) {
    if (watched == scroll_->widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::eventFilter(watched, e);
}

void OSProfileTab::toggle(const std::string& key) { model_->toggle(key); }

TavikReadDisclosure* OSProfileTab::foldCard(const std::string& key) const {
    if (key == ProfileTabModel::kQuotes) return quotes_;
    if (key == ProfileTabModel::kQuestions) return questions_;
    return nullptr;
}

TeamSlotMenu* OSProfileTab::slotMenu(TeamSlot slot) const { return slot == TeamSlot::setter ? setter_ : closer_; }

ContactCell* OSProfileTab::contactCell(int index) const { return index >= 0 && index < 3 ? cells_[index] : nullptr; }

void OSProfileTab::build() {
    delete scroll_->takeWidget();
    outbound_ = private_ = team_ = nullptr;
    readCard_ = nullptr;
    quotes_ = questions_ = nullptr;
    evidence_ = nullptr;
    setter_ = closer_ = nullptr;
    teamSlots_ = contactColumn_ = nullptr;
    for (ContactCell*& c : cells_) c = nullptr;
    foldsFrom_.reset();
    teamFrom_.reset();
    contactFrom_.reset();

    page_ = new QWidget;
    page_->setAutoFillBackground(false);
    column_ = new QVBoxLayout(page_);
    column_->setContentsMargins(10, 8, 10, 16);
    column_->setSpacing(12);
    builtPrivate_ = model_->isPrivate();
    builtOutbound_ = model_->isOutbound();

    if (builtOutbound_) {
        outbound_ = tabSymbolLabel(QStringLiteral("arrow.up.right"), 12, QString::fromUtf8(kOutbound),
                                   DisplayFont::systemFont(12, QFont::Medium), tabInk(OS::dim(), this), 5, page_);
        outbound_->layout()->setContentsMargins(6, 4, 6, 4);
        outbound_->setObjectName(QStringLiteral("outboundLabel"));
        column_->addWidget(outbound_);
    }

    if (builtPrivate_) {
        private_ = privateCardView();
        column_->addWidget(private_);
    } else {
        readCard_ = new ReadCard(
            *model_, engine_, clock_, [this](const std::string& key) { toggle(key); }, page_);
        arriveAt(readCard_, 0);
        column_->addWidget(readCard_);
        rebuildFolds();
        evidence_ = new SalesEvidenceCard(model_->personId(), revision_, page_, env_.evidence);
        arriveAt(evidence_, 5);
        column_->addWidget(evidence_);
        column_->addSpacing(6);
        rebuildTeam();
    }
    column_->addSpacing(6);
    column_->addWidget(contactSection());
    column_->addStretch(1);
    scroll_->setWidget(page_);
    page_->installEventFilter(this);
    rebuildContact();
    updateGeometry();
}

void OSProfileTab::sync() {
    if (model_->isPrivate() != builtPrivate_ || model_->isOutbound() != builtOutbound_) {
        build();
        return;
    }
    if (readCard_) readCard_->refresh();
    if (!builtPrivate_) {
        if (!foldsFrom_ || *foldsFrom_ != model_->chat()) rebuildFolds();
        ReadSections::follow(quotes_, model_->isOpen(ProfileTabModel::kQuotes));
        ReadSections::follow(questions_, model_->isOpen(ProfileTabModel::kQuestions));
        const std::pair<std::string, std::string> holders{model_->person().setterId, model_->person().closerId};
        // A slot menu reports its saved change from inside its own handler:
        // its replacement comes on the next turn, never under its feet.
        if ((!teamFrom_ || *teamFrom_ != holders) && !teamPending_) {
            teamPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    teamPending_ = false;
                    if (team_) rebuildTeam();
                },
                Qt::QueuedConnection);
        }
    }
    if (!contactFrom_ || *contactFrom_ != model_->person()) rebuildContact();
}

void OSProfileTab::rebuildFolds() {
    foldsFrom_ = model_->chat();
    const std::optional<ChatSummary>& chat = model_->chat();
    auto toggler = [this](const std::string& key) { toggle(key); };
    auto* quotes =
        ReadSections::foldCard(*model_, QStringLiteral("Key quotes"), "sum-quotes", ProfileTabModel::kQuotes,
                               chat ? chat->quotes : std::vector<std::string>{}, true,
                               QStringLiteral("Nothing worth quoting back yet."), Corrections::Subject::quote, toggler);
    auto* questions = ReadSections::foldCard(
        *model_, QStringLiteral("Unanswered questions"), "questionmark", ProfileTabModel::kQuestions,
        chat ? chat->questions : std::vector<std::string>{}, false,
        QStringLiteral("They have not asked anything you have left open."), Corrections::Subject::summary, toggler);
    arriveAt(quotes, 3);
    arriveAt(questions, 4);
    if (!quotes_) {
        // First build: right under the read card.
        const int at = column_->indexOf(readCard_) + 1;
        column_->insertWidget(at, quotes);
        column_->insertWidget(at + 1, questions);
        quotes_ = quotes;
        questions_ = questions;
        return;
    }
    QWidget* q = quotes_;
    replaceTabPiece(column_, q, quotes);
    QWidget* u = questions_;
    replaceTabPiece(column_, u, questions);
    quotes_ = quotes;
    questions_ = questions;
}

void OSProfileTab::rebuildTeam() {
    teamFrom_ = std::make_pair(model_->person().setterId, model_->person().closerId);
    QWidget* fresh = teamCardView();
    arriveAt(fresh, 6);
    replaceTabPiece(column_, team_, fresh);
}

QWidget* OSProfileTab::privateCardView() {
    auto* card = new TabPlate(Qt::white, 20, page_);
    card->setObjectName(QStringLiteral("privateCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(tabSymbolLabel(QStringLiteral("lock.fill"), 14, QString::fromUtf8(kPrivateTitle),
                                     DisplayFont::font(DisplayFont::name(QFont::Bold), 16), tabInk(OS::text(), this), 6,
                                     card));
    auto* text = new TextBlock(QString::fromUtf8(kPrivateText), DisplayFont::systemFont(13, QFont::Normal),
                               tabInk(OS::dim(), this), card);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(text);
    return card;
}

QWidget* OSProfileTab::teamCardView() {
    auto* card = new TabPlate(ReadSections::foldFill(), 20, page_);
    card->setObjectName(QStringLiteral("teamCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);

    auto* head = new QWidget(card);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(tabLabel(QString::fromUtf8(kTeamTitle), DisplayFont::font(DisplayFont::name(QFont::Bold), 15),
                            tabInk(OS::text(), this), head));
    row->addStretch(1);
    auto* info = new SymbolView(QStringLiteral("info.circle"), 12, tabInk(OS::dim(), this), head);
    info->setToolTip(QString::fromUtf8(kTeamHelp));
    info->setAccessibleName(QString::fromUtf8(kTeamHelp));
    row->addWidget(info);
    column->addWidget(head);

    auto* slotColumn = new QWidget(card);
    auto* stack = new QVBoxLayout(slotColumn);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    const PersonProfile& person = model_->person();
    auto reload = [this] { model_->reloadPerson(); };
    setter_ = new TeamSlotMenu(teamStore_, "", TeamSlot::setter, model_->personId(), person.setterId, true, reload,
                               slotColumn);
    closer_ = new TeamSlotMenu(teamStore_, "", TeamSlot::closer, model_->personId(), person.closerId, true, reload,
                               slotColumn);
    stack->addWidget(setter_);
    stack->addWidget(closer_);
    column->addWidget(slotColumn);
    return card;
}

QWidget* OSProfileTab::contactSection() {
    auto* section = new QWidget(page_);
    section->setObjectName(QStringLiteral("contactSection"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    auto* heading = new QWidget(section);
    auto* inset = new QHBoxLayout(heading);
    inset->setContentsMargins(4, 0, 4, 0);
    auto* eyebrow = new Eyebrow(QStringLiteral("Contact"), std::nullopt, heading);
    eyebrow->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    inset->addWidget(eyebrow);
    column->addWidget(heading);

    auto* cells = new QWidget;
    contactColumn_ = new QVBoxLayout(cells);
    contactColumn_->setContentsMargins(0, 2, 0, 2);
    contactColumn_->setSpacing(0);
    column->addWidget(new PanelCard(cells, std::nullopt, std::nullopt, section));
    arriveAt(section, 7);
    return section;
}

void OSProfileTab::rebuildContact() {
    if (!contactColumn_) return;
    contactFrom_ = model_->person();
    const std::string values[3] = {model_->handleText(), model_->person().email, model_->person().phone};
    const ContactCell::Glyph glyphs[3] = {ContactCell::Glyph::instagram, ContactCell::Glyph::envelope,
                                          ContactCell::Glyph::phone};
    for (int i = 0; i < 3; ++i) {
        QWidget* slot = cells_[i];
        auto* fresh = new ContactCell(glyphs[i], values[i], env_.scheduler);
        replaceTabPiece(contactColumn_, slot, fresh);
        cells_[i] = fresh;
    }
}

}  // namespace tavik
