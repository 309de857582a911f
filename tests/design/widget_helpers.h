#pragma once
// Small helpers for driving kit widgets headless.
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace tavik::test {

inline void hoverIn(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
}

inline void hoverOut(QWidget* w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// The widget drawn over an opaque background, at 1x.
inline QImage renderOn(QWidget* w, const QColor& background = Qt::white) {
    if (w->size().isEmpty()) w->resize(w->sizeHint());
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Lets animations and zero timers run for `ms` milliseconds.
void pump(int ms);

}  // namespace tavik::test
