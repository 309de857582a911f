#include "core/shell/launch_scene_plan.h"

#include <algorithm>

namespace tavik {

LaunchScenePlan LaunchScenePlan::of(const LaunchSceneInputs& in, bool reduceMotion, bool markImageAvailable,
                                    bool skeletonAvailable) {
    LaunchScenePlan plan;
    plan.accessibilityValue = in.ready ? "Workspace ready" : "Loading workspace";
    if (in.showsWorkspace && in.selection == "inbox" && skeletonAvailable) {
        plan.form = Form::skeleton;
        plan.skeletonMotion = in.animate && in.showIndicator && !in.ready;
        return plan;
    }
    plan.form = Form::panel;
    plan.sidebar = in.showsWorkspace;
    plan.panelRadius = in.showsWorkspace ? LaunchMarkGeometry::kPanelRadius : 0;
    plan.panelInset = in.showsWorkspace ? LaunchMarkGeometry::kPanelInset : 0;
    if (in.showIndicator) {
        plan.mark = markImageAvailable ? Mark::image : Mark::word;
        // The word has no band: the band is masked by the image.
        plan.band = plan.mark == Mark::image && in.animate && !in.ready && !reduceMotion;
    }
    return plan;
}

double LaunchMarkGeometry::bandOffset(double eased) {
    return -kBandTravel + 2 * kBandTravel * std::clamp(eased, 0.0, 1.0);
}

}  // namespace tavik
