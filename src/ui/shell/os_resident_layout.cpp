#include "ui/shell/os_resident_layout.h"

namespace tavik {

OSResidentLayout::OSResidentLayout(QWidget* content, bool active, QWidget* parent)
    : QWidget(parent), content_(content), layout_(active) {
    content_->setParent(this);
}

ResidentSize OSResidentLayout::offered() const { return {double(width()), double(height())}; }

void OSResidentLayout::setActive(bool active) {
    layout_.setActive(active, offered());
    place();
}

void OSResidentLayout::place() {
    const ResidentSize size = layout_.frame(offered());
    const QRect frame(0, 0, int(size.width), int(size.height));
    if (content_->geometry() != frame) content_->setGeometry(frame);
}

void OSResidentLayout::resizeEvent(QResizeEvent*) { place(); }

void OSResidentLayout::showEvent(QShowEvent*) {
    layout_.appeared(offered());
    place();
}

}  // namespace tavik
