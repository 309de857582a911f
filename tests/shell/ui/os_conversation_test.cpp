// The conversation column over a live inbox on a real workspace store: the
// empty state, the header over the pane and what it hands the pane, that an
// equal row rebuilds nothing, and the glyph hint held back right after a
// scroll.
#include "ui/shell/os_conversation.h"
#include "core/shell/scroll_activity.h"
#include "shell/conversation_header_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/os_popover.h"
#include "ui/design/placeholder.h"
#include "ui/design/text_block.h"
#include "ui/shell/header_glyph.h"
#include "ui/shell/lead_pane_views.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPointer>
#include <QTest>

namespace tavik::test {
namespace {

// Stands in for the conversation pane: message lines from the top edge, so
// the mask under the header shows in the pictures.
class PaneStandIn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // The pane draws on the conversation card's white.
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0, y = 8; y < height(); ++i, y += 40) {
            const bool ours = i % 3 == 1;
            const QRectF bubble(ours ? width() - 276 : 16, y, 260, 30);
            p.setPen(Qt::NoPen);
            p.setBrush(ours ? QColor(14, 15, 17) : QColor(232, 232, 237));
            p.drawRoundedRect(bubble, 15, 15);
            p.setPen(ours ? Qt::white : QColor(14, 15, 17));
            p.drawText(bubble.adjusted(14, 0, -14, 0), Qt::AlignVCenter, QStringLiteral("Message %1").arg(i + 1));
        }
    }
};

void settleColumn() {
    for (int i = 0; i < 3; ++i) {
        MainThread::drain();
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void glyphHoverIn(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

void glyphHoverOut(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

class OSConversationTest : public ConversationHeaderTest {
protected:
    void SetUp() override {
        ConversationHeaderTest::SetUp();
        LeadPaneViews views;
        views.transcript = [this](const TranscriptArgs& a, QWidget* parent) {
            ++panes;
            args = a;
            return new PaneStandIn(parent);
        };
        LeadPaneViews::install(views);
    }
    void TearDown() override {
        view.reset();
        LeadPaneViews::resetForTesting();
        ConversationHeaderTest::TearDown();
    }
    OSConversation& open(ThreadRowRef row) {
        view =
            std::make_unique<OSConversation>(std::move(row), *model, OSConversation::Env{db.get(), &clock, &activity});
        view->resize(720, 420);
        view->show();
        settleColumn();
        advanceAnimations(600);  // the header's arrival
        return *view;
    }
    static ThreadRowRef ref(ThreadRowModel row) { return std::make_shared<const ThreadRowModel>(std::move(row)); }
    static QString line(QWidget* header, const char* name) {
        auto* w = header->findChild<QWidget*>(QString::fromLatin1(name));
        return w ? w->accessibleName() : QStringLiteral("<missing>");
    }

    ScrollActivity activity{clock};
    int panes = 0;
    TranscriptArgs args;
    std::unique_ptr<OSConversation> view;
};

TEST_F(OSConversationTest, WithoutARowTheEmptyStateShowsAndNoHeader) {
    OSConversation& c = open(nullptr);
    EXPECT_EQ(c.header(), nullptr);
    EXPECT_TRUE(c.glyphs().empty());
    EXPECT_EQ(panes, 0);
    auto* empty = c.content()->findChild<Placeholder*>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleView()->text(), "No thread selected");
    EXPECT_EQ(empty->noteView()->text(), "Pick a lead on the left.");
    EXPECT_EQ(c.headerHeight().get(), 0.0);
}

TEST_F(OSConversationTest, TheHeaderNamesTheLeadAndHandsThePaneItsInset) {
    OSConversation& c = open(ref(row("p_num")));
    ASSERT_NE(c.header(), nullptr);
    EXPECT_EQ(line(c.header(), "tavik.conversation.name"), "Instagram contact");
    EXPECT_EQ(line(c.header(), "tavik.conversation.handle"), "");
    // The pane gets the stored name, and the header's measured height.
    EXPECT_EQ(panes, 1);
    EXPECT_EQ(args.avatarSeed, "17841400000000");
    EXPECT_EQ(args.threadId, "t_p_num");
    ASSERT_NE(args.topInset, nullptr);
    EXPECT_GT(args.topInset->get(), 34.0);
    EXPECT_EQ(args.topInset->get(), double(c.header()->height()));
    ASSERT_NE(args.active, nullptr);
    c.setConversationActive(true);
    EXPECT_TRUE(args.active->get());

    // Nobody signed in reads as the owner; no hand-off editor is installed.
    std::vector<std::tuple<QString, QString, bool>> glyphs;
    for (HeaderGlyph* g : c.glyphs())
        glyphs.emplace_back(g->accessibleName(), g->accessibleDescription(), g->isEnabled());
    EXPECT_EQ(glyphs, (std::vector<std::tuple<QString, QString, bool>>{
                          {"Follow up", "Choose when to follow up with this lead.", true},
                          {"Hand off lead", "Assign this lead to a teammate.", false},
                          {"Hide lead", "Keep this conversation private from your team and Tavik.", true},
                          {"More actions", "Ask Tavik about this lead or archive the conversation.", true}}));

    ThreadRowModel ann = row("p_ann");
    ann.followUpAt = kStart + 3600;
    c.setThread(ref(ann));
    settleColumn();
    advanceAnimations(600);
    EXPECT_EQ(line(c.header(), "tavik.conversation.name"), "Ann Lee");
    EXPECT_EQ(line(c.header(), "tavik.conversation.handle"), "@ann");
    saveShot(&c, "inbox-conversation-header");
    saveShot(&c, "inbox-conversation-header", 2.0);
}

TEST_F(OSConversationTest, AnEqualRowRebuildsNothingAndOnlyAnotherConversationRebuildsThePane) {
    OSConversation& c = open(ref(row("p_ann")));
    QPointer<QWidget> header = c.header();
    QWidget* pane = c.content();
    c.setThread(ref(row("p_ann")));
    settleColumn();
    EXPECT_EQ(c.header(), header.data());
    EXPECT_EQ(panes, 1);

    // A follow-up renews the header over the same pane.
    ThreadRowModel followed = row("p_ann");
    followed.followUpAt = kStart + 60;
    c.setThread(ref(followed));
    settleColumn();
    EXPECT_TRUE(header.isNull());
    EXPECT_EQ(c.content(), pane);
    EXPECT_EQ(panes, 1);
    EXPECT_EQ(c.glyphs().front()->spec().name, "bell.badge.fill");

    // A new message moves the reply window and a picture lands: the same pane
    // (and what its composer holds) hears of both through its face.
    ThreadRowModel answered = followed;
    answered.windowExpiresAt = kStart + 86'400;
    answered.avatarPath = "avatars/ann.jpg";
    c.setThread(ref(answered));
    settleColumn();
    EXPECT_EQ(c.content(), pane);
    EXPECT_EQ(panes, 1);
    ASSERT_NE(args.face, nullptr);
    EXPECT_EQ(args.face->get().windowExpiresAt, std::optional<double>(kStart + 86'400));
    EXPECT_EQ(args.face->get().avatarPath, "avatars/ann.jpg");

    c.setThread(ref(row("p_bo")));
    settleColumn();
    EXPECT_EQ(panes, 2);
    EXPECT_EQ(args.personId, "p_bo");
    c.setThread(nullptr);
    settleColumn();
    EXPECT_EQ(c.header(), nullptr);
    EXPECT_NE(c.content()->findChild<Placeholder*>(), nullptr);
}

TEST_F(OSConversationTest, TheHintWaitsUntilTheScrollHasSettled) {
    OSConversation& c = open(ref(row("p_ann")));
    HeaderGlyph* follow = c.glyphs().front();
    activity.moved();
    clock.advance(0.05);
    glyphHoverIn(follow);
    EXPECT_FALSE(follow->hovered());
    EXPECT_EQ(follow->hint(), nullptr);
    glyphHoverOut(follow);

    clock.advance(0.1);  // 0.15 s after the scroll
    glyphHoverIn(follow);
    ASSERT_TRUE(follow->hovered());
    QWidget* hint = follow->hint();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->width(), 218);
    // Hanging 42 points below the glyph's top, its trailing edges aligned.
    const QPoint glyphTop = follow->mapTo(&c, QPoint(follow->width(), 0));
    EXPECT_EQ(hint->geometry().right() + 1, glyphTop.x());
    EXPECT_EQ(hint->y(), glyphTop.y() + 42);
    saveShot(&c, "inbox-header-glyph-hint");
    saveShot(&c, "inbox-header-glyph-hint", 2.0);

    glyphHoverOut(follow);
    EXPECT_EQ(follow->hint(), nullptr);
    // The disabled hand-off glyph shows no hint at all.
    glyphHoverIn(c.glyphs()[1]);
    EXPECT_EQ(c.glyphs()[1]->hint(), nullptr);
}

TEST_F(OSConversationTest, HandOffOpensTheInstalledPickerWhoseSavesRebuildTheInbox) {
    LeadPaneViews views = LeadPaneViews::installed();
    std::string asked;
    std::function<void()> changed;
    views.handoffPicker = [&](const std::string& id, const std::string& name, std::function<void()> saved,
                              QWidget* parent) {
        asked = id + "|" + name;
        changed = std::move(saved);
        auto* picker = new QWidget(parent);
        picker->setFixedHeight(120);
        return picker;
    };
    LeadPaneViews::install(views);
    OSConversation& c = open(ref(row("p_num")));
    HeaderGlyph* handOff = c.glyphs()[1];
    ASSERT_TRUE(handOff->isEnabled());
    QTest::mouseClick(handOff, Qt::LeftButton);
    QPointer<OSPopover> popover = handOff->findChild<OSPopover*>();
    ASSERT_FALSE(popover.isNull());
    EXPECT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->content()->width(), 320);
    EXPECT_EQ(asked, "p_num|17841400000000");  // the stored name, not the shown one

    ASSERT_TRUE(changed);
    changed();
    EXPECT_TRUE(model->busy());
    settle();
    popover->close();
    settleColumn();
    EXPECT_TRUE(popover.isNull());
}

}  // namespace
}  // namespace tavik::test
