#pragma once
// What the launch scene draws for what its host asks: the inbox skeleton, or
// a light panel with the brand mark, framed by the rail's launch copy when
// the workspace follows. Also the fixed geometry of the mark and of the band
// of light that sweeps across it while the workspace loads. The scene never
// decides when loading is over; its host removes it.
#include <string>

namespace tavik {

struct LaunchSceneInputs {
    bool ready = false;           // the workspace is ready: motion stops
    bool animate = true;          // the host wants motion at all
    bool showIndicator = true;    // the brand mark in the panel; the skeleton may move
    bool showsWorkspace = false;  // draw the scene as the workspace
    bool fullScreen = false;      // passed on to the skeleton and the rail copy
    std::string selection = "inbox";

    bool operator==(const LaunchSceneInputs&) const = default;
};

struct LaunchScenePlan {
    enum class Form { skeleton, panel };
    enum class Mark { none, image, word };

    Form form = Form::panel;
    bool sidebar = false;         // the rail's launch copy at the leading edge
    bool skeletonMotion = false;  // what the skeleton is told for `animate`
    Mark mark = Mark::none;
    bool band = false;  // the light band sweeps across the mark image
    double panelRadius = 0;
    double panelInset = 0;  // top, bottom and trailing; none on the leading side
    std::string accessibilityValue;

    // `skeletonAvailable` is false while the program has no skeleton view to
    // show: the inbox then gets the framed panel the other worlds get.
    static LaunchScenePlan of(const LaunchSceneInputs& in, bool reduceMotion, bool markImageAvailable,
                              bool skeletonAvailable = true);

    bool operator==(const LaunchScenePlan&) const = default;
};

struct LaunchMarkGeometry {
    static constexpr double kFrame = 56;      // the mark image fits this square
    static constexpr double kWordSize = 22;   // the word drawn when the image is missing
    static constexpr double kBandWidth = 22;  // the band of light, before turning
    static constexpr double kBandHeight = 70;
    static constexpr double kBandTurnDegrees = 18;
    static constexpr double kBandTravel = 58;     // the band's centre runs from -58 to +58
    static constexpr double kBandOpacity = 0.38;  // white at the band's middle
    static constexpr double kSweepSeconds = 1.8;  // one sweep, eased in and out, then again
    static constexpr double kPanelRadius = 28;
    static constexpr double kPanelInset = 8;

    // Horizontal offset of the band's centre for an eased sweep progress 0...1.
    static double bandOffset(double eased);
};

}  // namespace tavik
