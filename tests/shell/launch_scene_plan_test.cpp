#include "core/shell/launch_scene_plan.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

using Form = LaunchScenePlan::Form;
using Mark = LaunchScenePlan::Mark;

struct LaunchPlanCase {
    const char* name;
    LaunchSceneInputs in;
    bool reduceMotion = false;
    bool markImage = true;
    bool skeletonAvailable = true;
    LaunchScenePlan want;
};

TEST(LaunchScenePlanTest, DrawsWhatTheHostAsksFor) {
    const LaunchSceneInputs loading{};
    auto with = [](auto value, auto change) {
        change(value);
        return value;
    };
    const auto inboxWorkspace = with(loading, [](auto& in) { in.showsWorkspace = true; });
    const auto teamWorkspace = with(inboxWorkspace, [](auto& in) { in.selection = "team"; });
    const LaunchScenePlan framed{.form = Form::panel,
                                 .sidebar = true,
                                 .mark = Mark::image,
                                 .band = true,
                                 .panelRadius = 28,
                                 .panelInset = 8,
                                 .accessibilityValue = "Loading workspace"};
    const LaunchScenePlan fullBleed{
        .form = Form::panel, .mark = Mark::image, .band = true, .accessibilityValue = "Loading workspace"};
    const std::vector<LaunchPlanCase> cases{
        {"inbox workspace: the skeleton alone, moving",
         inboxWorkspace,
         false,
         true,
         true,
         {.form = Form::skeleton, .skeletonMotion = true, .accessibilityValue = "Loading workspace"}},
        {"inbox workspace without the indicator: a still skeleton",
         with(inboxWorkspace, [](auto& in) { in.showIndicator = false; }),
         false,
         true,
         true,
         {.form = Form::skeleton, .accessibilityValue = "Loading workspace"}},
        {"inbox workspace once ready: a still skeleton",
         with(inboxWorkspace, [](auto& in) { in.ready = true; }),
         false,
         true,
         true,
         {.form = Form::skeleton, .accessibilityValue = "Workspace ready"}},
        {"inbox workspace with no skeleton to show: the framed panel", inboxWorkspace, false, true, false, framed},
        {"another world: rail copy and inset rounded panel with the mark", teamWorkspace, false, true, true, framed},
        {"no workspace: full-bleed panel, even on the inbox", loading, false, true, true, fullBleed},
        {"no indicator: the panel alone", with(teamWorkspace, [](auto& in) { in.showIndicator = false; }), false, true,
         true,
         with(framed,
              [](auto& p) {
                  p.mark = Mark::none;
                  p.band = false;
              })},
        {"ready: the mark stays, its band goes", with(loading, [](auto& in) { in.ready = true; }), false, true, true,
         with(fullBleed,
              [](auto& p) {
                  p.band = false;
                  p.accessibilityValue = "Workspace ready";
              })},
        {"reduce motion: a static mark", loading, true, true, true, with(fullBleed, [](auto& p) { p.band = false; })},
        {"no motion wanted: a static mark", with(loading, [](auto& in) { in.animate = false; }), false, true, true,
         with(fullBleed, [](auto& p) { p.band = false; })},
        {"mark image missing: the word, never a band", loading, false, false, true,
         with(fullBleed,
              [](auto& p) {
                  p.mark = Mark::word;
                  p.band = false;
              })},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LaunchScenePlan::of(c.in, c.reduceMotion, c.markImage, c.skeletonAvailable), c.want) << c.name;
    }
}

TEST(LaunchScenePlanTest, BandRunsFromOneSideOfTheMarkToTheOther) {
    EXPECT_DOUBLE_EQ(LaunchMarkGeometry::bandOffset(0), -58);
    EXPECT_DOUBLE_EQ(LaunchMarkGeometry::bandOffset(0.5), 0);
    EXPECT_DOUBLE_EQ(LaunchMarkGeometry::bandOffset(1), 58);
    EXPECT_DOUBLE_EQ(LaunchMarkGeometry::bandOffset(1.2), 58);  // never past the far side
}

}  // namespace
}  // namespace tavik
