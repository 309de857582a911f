#include "ui/design/field_feedback.h"

#include "ui/design/design_environment.h"
#include "ui/design/feedback.h"
#include "ui/design/os.h"

#include <QEvent>
#include <QPainter>

namespace tavik {

class OSFieldFeedback::Ring : public QWidget {
public:
    Ring(OSFieldFeedback* owner, QWidget* field) : QWidget(field), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(field->rect());
        raise();
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const double a = owner_->ringOpacity();
        if (a <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = owner_->ink_.value_or(DesignEnvironment::resolve(OS::text(), this));
        ink.setAlphaF(ink.alphaF() * float(a));
        QPen pen(ink, kFieldRingWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Inset by half the line so the stroke stays inside the field.
        const double half = kFieldRingWidth / 2;
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        const double radius = std::max(0.0, owner_->radius_ - half);
        p.drawRoundedRect(r, radius, radius);
    }

private:
    OSFieldFeedback* owner_;
};

OSFieldFeedback* OSFieldFeedback::attach(QWidget* field, double radius, std::optional<QColor> ink) {
    return new OSFieldFeedback(field, radius, ink);
}

OSFieldFeedback::OSFieldFeedback(QWidget* field, double radius, std::optional<QColor> ink)
    : QObject(field), field_(field), ring_(new Ring(this, field)), radius_(radius), ink_(ink) {
    field->installEventFilter(this);
}

double OSFieldFeedback::ringOpacity() const {
    if (!field_) return 0;
    return fieldRingOpacity(field_->hasFocus(), field_->isEnabled());
}

bool OSFieldFeedback::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) return false;
    switch (event->type()) {
        case QEvent::Resize:
            ring_->setGeometry(field_->rect());
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::EnabledChange:
            ring_->update();
            break;
        case QEvent::ChildAdded:
            ring_->raise();
            break;
        default:
            break;
    }
    return false;
}

}  // namespace tavik
