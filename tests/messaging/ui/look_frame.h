#pragma once
// A host frame drawn in one look, its page colour behind it and a row layout
// with a margin, for pictures of small views in the light and the dark look.
#include "ui/design/design_environment.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QWidget>

#include <memory>

namespace tavik::test {

inline std::unique_ptr<QWidget> lookFrame(Appearance appearance, int margin = 6) {
    auto frame = std::make_unique<QWidget>();
    DesignEnvironment::setAppearance(frame.get(), appearance);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, appearance == Appearance::aqua ? QColor(Qt::white) : QColor(28, 28, 30));
    frame->setPalette(palette);
    auto* layout = new QHBoxLayout(frame.get());
    layout->setContentsMargins(margin, margin, margin, margin);
    return frame;
}

inline const char* lookName(Appearance appearance) { return appearance == Appearance::aqua ? "light" : "dark"; }

}  // namespace tavik::test
