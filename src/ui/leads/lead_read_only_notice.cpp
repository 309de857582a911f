#include "ui/leads/lead_read_only_notice.h"

#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_text_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/rounded_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tavik {
namespace {

const QColor kNoticeFill(242, 242, 247);

QLabel* noticeLabel(const QString& text, const QFont& font, const QColor& color) {
    QLabel* label = tintedLabel(text, font, color);
    label->setTextFormat(Qt::PlainText);  // names and the service's words are never markup
    label->setWordWrap(true);
    return label;
}

}  // namespace

LeadReadOnlyNotice::LeadReadOnlyNotice(std::string personId, QWidget* parent)
    : QWidget(parent), personId_(std::move(personId)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* card = new RoundedSurface(20, [](const QWidget*) { return kNoticeFill; });
    outer->addWidget(card);

    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(12);
    line->addWidget(new SymbolView(QStringLiteral("eye"), 18, OS::dim().light));
    auto* words = new QVBoxLayout;
    words->setSpacing(4);
    words->addWidget(noticeLabel(QString::fromUtf8(kTitle), OS::tavikText(13, QFont::DemiBold), OS::text().light));
    words->addWidget(noticeLabel(QString::fromUtf8(kExplain), OS::tavikText(11.5), OS::dim().light));
    line->addLayout(words, 1);
    line->addSpacing(8);

    teamChat_ = OSTextButton::make({}, QString::fromUtf8(kTeamChat), OS::tavikText(12, QFont::DemiBold),
                                   [](const QWidget*) { return OS::text().light; });
    connect(teamChat_, &QAbstractButton::clicked, this, [this] {
        NotificationCenter::defaultCenter().post(workspace::inboxOpenThread,
                                                 {{workspace::kObjectKey, personId_}, {"tab", kTeamTab}});
    });
    line->addWidget(teamChat_);
}

}  // namespace tavik
