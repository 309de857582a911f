#include "ui/messaging/tapped_message.h"
#include "ui/messaging/flow_chips.h"

#include "support/qt/shots.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace tavik {
namespace {

// The bubble on the fill the conversation pane gives it.
std::unique_ptr<QWidget> inBubble(const TappedMessage::Message& m, TappedMessage** out) {
    auto frame = std::make_unique<QWidget>();
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, m.outbound ? QColor(40, 44, 52) : QColor(238, 238, 242));
    frame->setPalette(palette);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(12, 10, 12, 10);
    *out = new TappedMessage(m, frame.get());
    layout->addWidget(*out);
    frame->setFixedWidth(244);
    const int height = layout->hasHeightForWidth() ? layout->heightForWidth(244) : layout->sizeHint().height();
    frame->setFixedHeight(height);
    return frame;
}

TEST(TappedMessage, ButtonsRepliesAndOutboundInk) {
    TappedMessage* bubble = nullptr;
    auto buttons = inBubble({"Want the free guide?\n[button: Send it to me]\n[button: Book a call]", false}, &bubble);
    EXPECT_EQ(bubble->parsed().buttons.size(), 2u);
    EXPECT_TRUE(bubble->findChild<QLabel*>("tappedBody"));
    const QImage buttonsShot = test::saveShot(buttons.get(), "tapped-message-buttons");
    EXPECT_FALSE(buttonsShot.isNull());

    auto replies = inBubble({"Which suits you?\n[reply: Mornings]\n[reply: Afternoons]\n[reply: Evenings]\n"
                             "[reply: Weekends]\n[reply: Any time]",
                             false},
                            &bubble);
    auto* chips = bubble->findChild<FlowChips*>();
    ASSERT_TRUE(chips);
    EXPECT_EQ(chips->rowSizes(), (QList<int>{2, 2, 1}));
    test::saveShot(replies.get(), "tapped-message-five-replies");

    // Only markers: no words and no rule, just the rows.
    auto outbound = inBubble({"[button: Yes please]\n[reply: Later]", true}, &bubble);
    EXPECT_FALSE(bubble->findChild<QLabel*>("tappedBody"));
    EXPECT_EQ(TappedMessage::inkFor(true), QColor(250, 250, 252));
    test::saveShot(outbound.get(), "tapped-message-outbound");

    // A recorded tap is its title as words.
    auto tap = inBubble({"Book a call", false}, &bubble);
    EXPECT_TRUE(bubble->parsed().buttons.empty());
    EXPECT_FALSE(TappedMessage::carriesTaps("Book a call"));
}

}  // namespace
}  // namespace tavik
