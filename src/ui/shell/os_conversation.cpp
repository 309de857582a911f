#include "ui/shell/os_conversation.h"

#include "core/leads/private_leads.h"
#include "core/messaging/inbox_model.h"
#include "core/messaging/messaging_window.h"
#include "ui/design/brand_glyphs.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/motion_effects.h"
#include "ui/design/os.h"
#include "ui/design/os_popover.h"
#include "ui/design/placeholder.h"
#include "ui/design/row_menu.h"
#include "ui/design/scrims.h"
#include "ui/design/startup_piece.h"
#include "ui/design/verified_badge.h"
#include "ui/messaging/avatar.h"
#include "ui/messaging/inbox_triage_sheet.h"
#include "ui/shell/header_glyph.h"
#include "ui/shell/lead_pane_views.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tavik {
namespace {

constexpr double kScrimRamp = 44;
constexpr double kAvatarSize = 34;

// One line of the header's text, cut at the tail when the row is narrow.
class HeaderLine : public QWidget {
public:
    HeaderLine(const QString& text, const QFont& font, const DynamicColor& color, QWidget* parent)
        : QWidget(parent), text_(text), font_(font), color_(color) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setAccessibleName(text);
    }
    QString text() const { return text_; }
    QSize sizeHint() const override {
        const QFontMetricsF m(font_);
        return {int(std::ceil(m.horizontalAdvance(text_))), int(std::ceil(m.height()))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor ink = DesignEnvironment::resolve(color_, this);
        if (StartupPiece::paintCover(p, this, QRectF(rect()), {false, ink, std::nullopt})) return;
        p.setFont(font_);
        p.setPen(ink);
        const QString shown = QFontMetricsF(font_).elidedText(text_, Qt::ElideRight, width());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }

private:
    QString text_;
    QFont font_;
    DynamicColor color_;
};

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QString qs(const std::string& s) { return QString::fromStdString(s); }

// What the pane under the header is made of: a change of any of these
// builds a new pane, anything else of the row only renews the header.
// The same conversation keeps its pane, and with it what the composer holds;
// a new avatar or reply-window end reaches the pane through its face.
bool samePane(const ThreadRowModel& a, const ThreadRowModel& b) { return a.id == b.id && a.threadId == b.threadId; }

TranscriptView::Face faceOf(const ThreadRowModel& m) { return {m.displayName, m.avatarPath, m.windowExpiresAt}; }

// The old pieces go on a later turn: a new row may arrive while one of
// their own clicks is still running (a menu's nested event loop).
void retire(QWidget* w) {
    if (!w) return;
    w->hide();
    w->deleteLater();
}

}  // namespace

OSConversation::OSConversation(ThreadRowRef thread, InboxModel& model, Env env, QWidget* parent)
    : QWidget(parent),
      thread_(std::move(thread)),
      model_(model),
      env_(env),
      headerModel_(
          model,
          ConversationHeaderModel::Env{
              env.db, env.clock, nullptr, nullptr, [] { return bool(LeadPaneViews::installed().handoffPicker); }, {}}) {
    rebuild(nullptr);
}

OSConversation::~OSConversation() {
    // The pane listens to the header height and the active flag, which are
    // members: it goes before they do.
    delete handingOff_.data();
    delete header_;
    delete content_;
}

void OSConversation::setThread(ThreadRowRef thread) {
    if (thread == thread_ || (thread && thread_ && *thread == *thread_)) return;
    const ThreadRowRef before = std::exchange(thread_, std::move(thread));
    rebuild(before.get());
}

void OSConversation::setConversationActive(bool active) { active_.set(active); }

bool OSConversation::conversationActive() const { return active_.get(); }

void OSConversation::rebuild(const ThreadRowModel* before) {
    if (handingOff_) handingOff_->close();
    retire(header_);
    header_ = nullptr;
    glyphs_.clear();
    const bool keepPane = content_ && before && thread_ && samePane(*before, *thread_);
    if (thread_) face_.set(faceOf(*thread_));
    if (!keepPane) {
        retire(content_);
        retire(scrim_);
        scrim_ = nullptr;
        if (!thread_) {
            auto* empty = new QWidget(this);
            auto* column = new QVBoxLayout(empty);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addStretch(1);
            column->addWidget(new Placeholder(QStringLiteral("bubble.left.and.bubble.right"),
                                              QStringLiteral("No thread selected"),
                                              QStringLiteral("Pick a lead on the left."), empty));
            column->addStretch(1);
            content_ = empty;
            headerH_.set(0);
        } else {
            TranscriptArgs args;
            args.personId = thread_->id;
            args.threadId = thread_->threadId;
            args.avatarSeed = thread_->displayName;
            args.avatarPath = thread_->avatarPath;
            args.windowExpiresAt = thread_->windowExpiresAt;
            args.topInset = &headerH_;
            args.active = &active_;
            args.face = &face_;
            content_ = LeadPaneViews::makeTranscript(args, this);
            content_->setParent(this);
            // Hidden under the header, fading in over the 44 points below it:
            // the card's white laid over the pane's top.
            scrim_ = new HeaderScrimOverlay(
                Qt::white, kScrimRamp, [this] { return headerH_.get(); }, this);
            scrim_->show();
        }
        content_->show();
    }
    if (thread_) buildHeader();
    layoutChildren();
}

void OSConversation::buildHeader() {
    const ThreadRowModel& m = *thread_;
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("tavik.conversation.header"));
    auto* line = new QHBoxLayout(header_);
    line->setContentsMargins(16, 14, 16, 13);
    line->setSpacing(10);

    std::optional<MessagingWindow> window;
    if (m.windowExpiresAt) window = MessagingWindow{*m.windowExpiresAt};
    line->addWidget(new Avatar(qs(m.displayName), window, m.avatarPath, kAvatarSize, header_), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* nameRow = row(5);
    auto* name = new HeaderLine(qs(m.shownName()), OS::tavikText(16, QFont::Medium), OS::text(), header_);
    name->setObjectName(QStringLiteral("tavik.conversation.name"));
    nameRow->addWidget(name, 0, Qt::AlignVCenter);
    if (m.verified) nameRow->addWidget(new VerifiedBadge(12, header_), 0, Qt::AlignVCenter);
    nameRow->addStretch(1);
    auto* handleRow = row(5);
    // The product's template mark, drawn in one ink.
    auto* mark = new InstagramGlyph(true, header_);
    mark->setInk(DesignEnvironment::resolve(OS::faint(), header_));
    mark->setFixedSize(11, 11);
    mark->setAccessibleName(QString());
    handleRow->addWidget(mark, 0, Qt::AlignVCenter);
    auto* handle = new HeaderLine(qs(m.handle), DisplayFont::systemFont(12.5, QFont::Normal), OS::faint(), header_);
    handle->setObjectName(QStringLiteral("tavik.conversation.handle"));
    handleRow->addWidget(handle, 0, Qt::AlignVCenter);
    handleRow->addStretch(1);
    column->addLayout(nameRow);
    column->addLayout(handleRow);
    line->addLayout(column, 1);

    for (const HeaderGlyphSpec& spec : headerModel_.glyphs(m)) {
        const HeaderGlyphSpec::Action action = spec.action;
        auto* glyph = new HeaderGlyph(
            spec, [this, action] { tap(action); }, env_.activity, header_);
        glyph->setObjectName(qs("tavik.conversation.glyph." + spec.name));
        glyphs_.push_back(glyph);
        line->addWidget(glyph, 0, Qt::AlignVCenter);
    }

    header_->installEventFilter(this);
    Arrive::attach(header_, 0, 14, false);
    header_->show();
    header_->raise();
}

void OSConversation::tap(HeaderGlyphSpec::Action action) {
    if (!thread_) return;
    const ThreadRowModel m = *thread_;
    switch (action) {
        case HeaderGlyphSpec::Action::followUp:
            popMenu(headerModel_.followUpMenu(m));
            break;
        case HeaderGlyphSpec::Action::handOff: {
            // A closed popover lingers until its deletion runs: only a
            // showing one is closed by the glyph.
            if (handingOff_ && handingOff_->isVisible()) {
                handingOff_->close();
                break;
            }
            const auto& make = LeadPaneViews::installed().handoffPicker;
            if (!make) break;
            QWidget* picker = make(
                m.id, m.displayName, [this] { model_.reload(false); }, nullptr);
            if (!picker) break;
            picker->setFixedWidth(320);
            QWidget* anchor = header_;
            for (HeaderGlyph* glyph : glyphs_)
                if (glyph->spec().action == action) anchor = glyph;
            handingOff_ = OSPopover::open(anchor, picker, OSPopover::Edge::bottom);
            break;
        }
        case HeaderGlyphSpec::Action::privacy:
            if (m.isPrivate)
                PrivateLeads::confirmUnhide(m.threadId, m.displayName, m.handle);
            else
                PrivateLeads::confirmHide(m.threadId, m.id, m.displayName, m.handle);
            break;
        case HeaderGlyphSpec::Action::more:
            popMenu(headerModel_.moreMenu(m));
            break;
    }
}

void OSConversation::popMenu(const HeaderMenu& menu) {
    if (menu.items.empty()) return;
    std::vector<RowMenu::Item> items;
    for (const auto& item : menu.items) items.push_back({qs(item.title), qs(item.symbol), false});
    std::optional<int> chosen;
    // Built rather than popped so an item that cannot run shows dimmed.
    std::unique_ptr<QMenu> shown(RowMenu::build(items, [&chosen](int index) { chosen = index; }));
    const QList<QAction*> actions = shown->actions();
    for (std::size_t i = 0; i < menu.items.size() && i < std::size_t(actions.size()); ++i)
        actions[qsizetype(i)]->setEnabled(menu.items[i].enabled);
    QPointer<OSConversation> self(this);
    shown->exec(QCursor::pos());
    shown.reset();
    if (!self) return;  // the column closed while the menu was open
    if (headerModel_.choose(menu, chosen) != ConversationHeaderModel::Outcome::openAssessment) return;
    const ThreadRowModel& m = menu.row;
    if (!m.triage || showInboxReason_) return;
    showInboxReason_ = true;
    InboxTriageDetails::present(
        this, m.id, qs(m.shownName()), *m.triage, m.avatarPath,
        [self] {
            if (self) self->showInboxReason_ = false;
        },
        env_.db);
}

void OSConversation::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutChildren();
}

bool OSConversation::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::LayoutRequest) layoutChildren();
    return QWidget::eventFilter(watched, event);
}

void OSConversation::layoutChildren() {
    if (content_) content_->setGeometry(rect());
    if (!header_) return;
    const int h = header_->hasHeightForWidth() ? header_->heightForWidth(width()) : header_->sizeHint().height();
    header_->setGeometry(0, 0, width(), h);
    headerH_.set(double(h));
    if (scrim_) {
        scrim_->setGeometry(0, 0, width(), std::min(height(), scrim_->reach()));
        scrim_->raise();
    }
    header_->raise();
}

}  // namespace tavik
