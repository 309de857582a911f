#pragma once
// A stage tone's display colour for the look a widget is drawn in.
#include "core/messaging/stage_tone.h"
#include "ui/design/design_environment.h"

#include <QColor>

namespace tavik {

struct StageColor {
    static QColor of(StageTone tone, Appearance look) {
        const StageRgb rgb = StageToneColors::color(tone, look == Appearance::aqua);
        return {rgb.r, rgb.g, rgb.b};
    }
    static QColor of(StageTone tone, const QWidget* w) { return of(tone, DesignEnvironment::appearance(w)); }
};

}  // namespace tavik
