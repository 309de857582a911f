#include "core/shell/memory_pressure_source_fake.h"
#include "core/shell/memory_valve.h"
#include "core/shell/row_heights.h"
#include "core/shell/scroll_activity.h"
#include "core/util/delay_scheduler.h"
#include "core/util/hover_gate.h"
#include "ui/design/action_item_feedback.h"
#include "ui/design/chip.h"
#include "ui/design/lazy_rows.h"
#include "ui/shell/memory_valve_lists.h"
#include "ui/shell/scroll_activity_watch.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace tavik {
namespace {

std::unique_ptr<LazyRows> revealedValveList(ManualDelayScheduler& clock, const QString& id) {
    LazyRows::Options o;
    o.page = 24;
    o.listID = id;
    o.animatesInsertion = false;
    auto list = std::make_unique<LazyRows>(
        o,
        [](int i) {
            auto* l = new QLabel(QString("Row %1").arg(i));
            l->setFixedHeight(20);
            return l;
        },
        nullptr, &clock);
    std::vector<QString> ids;
    for (int i = 0; i < 100; ++i) ids.push_back(id + QString::number(i));
    list->setItems(ids);
    list->resize(300, 400);
    list->show();
    QApplication::processEvents();
    clock.advance(0.12);  // the footer asks for the next page
    clock.advance(0.1);
    return list;
}

TEST(MemoryValveLists, OneNoticeCollapsesEveryLiveList) {
    FakeMemoryPressureSource* source = nullptr;
    RowHeights heights;
    MemoryValve valve(
        [&]() -> std::unique_ptr<MemoryPressureSource> {
            auto made = std::make_unique<FakeMemoryPressureSource>();
            source = made.get();
            return made;
        },
        heights);
    MemoryValveLists link(valve);
    valve.start();
    ASSERT_NE(source, nullptr);

    ManualDelayScheduler clock;
    auto inbox = revealedValveList(clock, "inbox");
    auto calls = revealedValveList(clock, "calls");
    auto gone = revealedValveList(clock, "videos");
    ASSERT_EQ(inbox->model().shown(), 48);
    ASSERT_EQ(calls->model().shown(), 48);
    gone.reset();  // a list that has gone is not reached

    source->fire(true, true);
    EXPECT_EQ(valve.generation().get(), 1);
    EXPECT_EQ(heights.generation().get(), 1);
    for (auto* list : {inbox.get(), calls.get()}) {
        EXPECT_EQ(list->model().shown(), 0);
        EXPECT_EQ(list->builtRows().size(), 16u);  // back to the first page
        EXPECT_EQ(list->footerText(), "84 more");
    }
    // No reveal follows on its own.
    clock.advance(1);
    EXPECT_EQ(inbox->model().shown(), 0);
}

void sendToWatchedWindow(QWindow* window, QEvent* event) { QApplication::sendEvent(window, event); }

std::shared_ptr<QEvent> watchWheelEvent() {
    return std::make_shared<QWheelEvent>(QPointF(5, 5), QPointF(5, 5), QPoint(0, 0), QPoint(0, -120), Qt::NoButton,
                                         Qt::NoModifier, Qt::NoScrollPhase, false);
}

std::shared_ptr<QEvent> watchPointerEvent(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    return std::make_shared<QMouseEvent>(type, QPointF(5, 5), QPointF(5, 5), QPointF(5, 5), button, buttons,
                                         Qt::NoModifier);
}

struct ScrollWatchedWindow {
    ScrollWatchedWindow() : watch(activity) {
        layout = new QVBoxLayout(&window);
        window.resize(200, 120);
        window.show();
        QApplication::processEvents();
    }
    QWindow* handle() { return window.windowHandle(); }

    ManualClock clock{1000};
    ScrollActivity activity{clock};
    ScrollActivityWatch watch;
    QWidget window;
    QVBoxLayout* layout;
};

TEST(ScrollActivityWatch, StampsScrollsMovesAndLeftDragsOnly) {
    ScrollWatchedWindow w;
    ASSERT_NE(w.handle(), nullptr);
    using Events = std::vector<std::shared_ptr<QEvent>>;
    struct Case {
        const char* name;
        Events events;
        bool scroll, pointer;
    };
    const Case cases[] = {
        {"wheel", {watchWheelEvent()}, true, false},
        {"move", {watchPointerEvent(QEvent::MouseMove, Qt::NoButton, Qt::NoButton)}, false, true},
        {"left drag", {watchPointerEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton)}, false, true},
        {"left and right drag",
         {watchPointerEvent(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::RightButton)},
         false,
         true},
        {"right drag", {watchPointerEvent(QEvent::MouseMove, Qt::NoButton, Qt::RightButton)}, false, false},
        {"middle drag", {watchPointerEvent(QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton)}, false, false},
        {"click",
         {watchPointerEvent(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton),
          watchPointerEvent(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton)},
         false,
         false},
        {"key", {std::make_shared<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.clock.advance(10);
        const double before = w.activity.now();
        for (const auto& e : c.events) sendToWatchedWindow(w.handle(), e.get());
        EXPECT_EQ(w.activity.lastScroll() == before, c.scroll);
        EXPECT_EQ(w.activity.lastPointer() == before, c.pointer);
        EXPECT_LT(w.activity.lastCamera(), before);
    }
}

TEST(ScrollActivityWatch, EventsPassOnUnchanged) {
    ScrollWatchedWindow w;
    struct WheelCounter : QWidget {
        int wheels = 0;
        QPoint lastDelta;
        void wheelEvent(QWheelEvent* e) override {
            ++wheels;
            lastDelta = e->angleDelta();
            e->accept();
        }
    };
    auto* target = new WheelCounter;
    target->setFixedSize(100, 60);
    w.layout->addWidget(target);
    QApplication::processEvents();
    const QPointF at = target->mapTo(&w.window, QPointF(50, 30));
    QWheelEvent wheel(at, at, QPoint(0, 0), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    w.clock.advance(1);
    sendToWatchedWindow(w.handle(), &wheel);
    EXPECT_EQ(target->wheels, 1);
    EXPECT_EQ(target->lastDelta, QPoint(0, -120));
    EXPECT_EQ(w.activity.lastScroll(), w.activity.now());
}

TEST(ScrollActivityWatch, KitHoverWaitsForTheScrollToSettle) {
    ScrollWatchedWindow w;
    auto* chip = new OSChip("Unread", 3, false, nullptr, [] {});
    auto* action = new QPushButton("Archive");
    auto* feedback = ActionItemFeedback::attach(action);
    w.layout->addWidget(chip);
    w.layout->addWidget(action);
    QApplication::processEvents();
    auto enter = [](QWidget* target) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(target, &leave);
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(target, &e);
    };

    enter(chip);
    enter(action);
    EXPECT_TRUE(chip->hovering());
    EXPECT_TRUE(feedback->hovering());

    auto wheel = watchWheelEvent();
    sendToWatchedWindow(w.handle(), wheel.get());
    w.clock.advance(0.11);
    enter(chip);
    enter(action);
    EXPECT_FALSE(chip->hovering());
    EXPECT_FALSE(feedback->hovering());

    // The camera of the board canvas holds hover back the same way.
    w.clock.advance(0.01);
    w.activity.cameraMoved();
    enter(chip);
    EXPECT_FALSE(chip->hovering());

    w.clock.advance(0.12);
    enter(chip);
    enter(action);
    EXPECT_TRUE(chip->hovering());
    EXPECT_TRUE(feedback->hovering());
}

TEST(ScrollActivityWatch, TheProgramInstallsOneWatch) {
    auto* first = ScrollActivityWatch::installEventWatch();
    auto* second = ScrollActivityWatch::installEventWatch();
    EXPECT_EQ(first, second);
    EXPECT_EQ(qApp->findChildren<ScrollActivityWatch*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_TRUE(HoverGate::allow(true));
    EXPECT_FALSE(HoverGate::allow(false));
}

}  // namespace
}  // namespace tavik
