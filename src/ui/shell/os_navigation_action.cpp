#include "ui/shell/os_navigation_action.h"

namespace tavik {

OSNavigationAction::OSNavigationAction(QWidget* content, std::function<void()> action, bool enabled,
                                       OSFeedbackShape shape, QWidget* parent)
    : OSButton(parent), content_(content) {
    useFeedback({shape, true, std::nullopt, false});
    content_->setParent(this);
    // Presses land on the button, not on the content.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setEnabled(enabled);
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

QSize OSNavigationAction::sizeHint() const { return content_->sizeHint(); }

void OSNavigationAction::resizeEvent(QResizeEvent* e) {
    content_->setGeometry(rect());
    OSButton::resizeEvent(e);
}

}  // namespace tavik
