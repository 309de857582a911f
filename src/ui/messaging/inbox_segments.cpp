#include "ui/messaging/inbox_segments.h"

#include "core/team/actor.h"
#include "ui/design/chip.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/row_menu.h"
#include "ui/design/symbol_view.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace tavik {
namespace {

QString segmentsText(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

std::int64_t segmentsCount(const std::map<OSSegment, std::int64_t>& counts, OSSegment s) {
    auto it = counts.find(s);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace

InboxSegments::InboxSegments(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tavik.inbox.segments"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 10);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(6, 0, 6, 0);
    line->setSpacing(4);
    pill_ = new ChipPillGroup(row);
    for (OSSegment s : kChips) {
        auto* chip = new OSChip(segmentsText(OSSegments::title(s)), 0, false, pill_, [this, s] {
            if (choose) choose(s);
        });
        chip->setParent(row);
        chips_.push_back(chip);
        line->addWidget(chip);
    }
    more_ = new OSButton(row);
    more_->useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true});
    more_->setHitShape(OSFeedbackShape::capsule());
    more_->setFixedSize(30, 28);
    more_->setToolTip(QStringLiteral("Unread and archived conversations"));
    more_->setAccessibleName(QStringLiteral("Unread and archived conversations"));
    more_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        SymbolView::paint(p, QStringLiteral("ellipsis"), 13, DesignEnvironment::resolve(OS::dim(), more_),
                          QRectF(r.center().x() - 6.5, r.center().y() - 6.5, 13, 13));
    });
    connect(more_, &QAbstractButton::clicked, this, [this] { popOverflow(); });
    line->addWidget(more_);
    line->addStretch(1);
    scroll_->setWidget(row);
    scroll_->setFixedHeight(row->sizeHint().height());
    outer->addWidget(scroll_);
    set(OSSegment::all, {});
}

void InboxSegments::set(OSSegment active, const std::map<OSSegment, std::int64_t>& counts) {
    counts_ = counts;
    for (std::size_t i = 0; i < kChips.size(); ++i) {
        const OSSegment s = kChips[i];
        const std::int64_t n = segmentsCount(counts, s);
        OSChip* chip = chips_[i];
        chip->setCount(n);
        chip->setOn(s == active);
        chip->setAccessibleName(segmentsText(OSSegments::title(s)) + QStringLiteral(", ") + QString::number(n) +
                                QStringLiteral(" conversations"));
    }
}

std::vector<InboxSegments::Overflow> InboxSegments::overflow() const {
    std::vector<Overflow> out;
    out.push_back({QStringLiteral("Unread (%1)").arg(segmentsCount(counts_, OSSegment::unread)), OSSegment::unread});
    // The role is read at every opening: only the owner reaches the archive.
    if (Actor::role() == "owner")
        out.push_back(
            {QStringLiteral("Archive (%1)").arg(segmentsCount(counts_, OSSegment::archive)), OSSegment::archive});
    return out;
}

void InboxSegments::popOverflow() {
    const auto entries = overflow();
    std::vector<RowMenu::Item> items;
    for (const auto& e : entries) items.push_back({e.title, {}, false});
    QMenu* menu = RowMenu::build(items, [this, entries](int i) {
        if (choose && i >= 0 && i < int(entries.size())) choose(entries[std::size_t(i)].segment);
    });
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(more_->mapToGlobal(QPoint(0, more_->height())));
}

}  // namespace tavik
