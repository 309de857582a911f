#include "core/account/onboarding.h"
#include "core/account/onboard_window.h"
#include "core/util/main_thread.h"

#include <gtest/gtest.h>

using tavik::Onboarding;
using tavik::SavedSession;

TEST(Onboarding, NeededUnlessTheOpenedWorkspaceIsTheSessions) {
    const auto session = [](std::string email) { return SavedSession{"s1", "acct", std::move(email), {}, {}}; };
    const struct {
        std::optional<SavedSession> session;
        std::optional<std::string> workspace;
        bool needed;
    } cases[] = {
        {std::nullopt, "ana@example.com", true},
        {session("ana@example.com"), "ana@example.com", false},
        {session("  Ana@Example.COM "), "ana@example.com", false},
        {session("ana@example.com"), "bo@example.com", true},
        {session("ana@example.com"), std::nullopt, true},
        {session("not-an-address"), "not-an-address", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Onboarding::needed(c.session, c.workspace), c.needed)
            << (c.session ? c.session->email : "no session") << " / " << c.workspace.value_or("none");
    }
}

TEST(OnboardWindow, ShowsOnTheNextTurnAndRunsItsFinishOnce) {
    tavik::MainThread::drain();
    tavik::OnboardWindow window;
    int finished = 0;
    window.show([&] { ++finished; });
    EXPECT_FALSE(window.showing.get());
    tavik::MainThread::drain();
    EXPECT_TRUE(window.showing.get());
    window.finish();
    window.finish();
    EXPECT_FALSE(window.showing.get());
    EXPECT_EQ(finished, 1);
}
