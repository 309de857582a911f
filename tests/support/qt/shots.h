#pragma once
// Saves pictures of widgets for a reviewer: the kit's components and the
// views that matter are grabbed into <build>/design-shots/<name>.png by the
// tests that build them (never into the source tree).
#include <QImage>
#include <QString>

class QWidget;

namespace tavik::test {

// Lays out and grabs `w` at device pixel ratio `scale` and saves it as
// <name>@<scale>x.png (<name>-<platform>@<scale>x.png on a platform other
// than offscreen); returns the picture (at device pixels).
// A `folder` name puts it into <build>/<folder>/ instead.
QImage saveShot(QWidget* w, const QString& name, double scale = 1.0, const QString& folder = {});

// Saves a painted image (a card face) as <build>/board-shots/<name>.png,
// at its own pixels; answers whether it was written.
bool saveCardShot(const QImage& image, const QString& name);

// The folder the pictures go to: design-shots, or <build>/<folder>.
QString shotsDir(const QString& folder = {});

}  // namespace tavik::test
