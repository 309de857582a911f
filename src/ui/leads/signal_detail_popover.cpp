#include "ui/leads/signal_detail_popover.h"

#include "core/messaging/inbox_signal_display.h"
#include "core/messaging/signal_action.h"
#include "core/platform/time_format.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_pill_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace tavik {
namespace {

constexpr const char* kSignalStaleText =
    "The conversation has changed. Review the latest messages before acting on this signal.";
constexpr const char* kSignalPreviewCaption = "Opens a preview. You review and send.";
constexpr const char* kSignalRemovalFailedText = "Couldn\u2019t save your correction. Please try again.";

// A label of the popover: plain text (a tag's reason is never markup),
// wrapping, in one of the popover's inks.
QLabel* signalLabel(const QString& text, const QFont& font, const DynamicColor& ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setProperty(
        "ink", QVariant::fromValue(QStringList{ink.light.name(QColor::HexArgb), ink.dark.name(QColor::HexArgb)}));
    return label;
}

void paintSignalLabels(QWidget* root) {
    const bool light = DesignEnvironment::appearance(root) == Appearance::aqua;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        const QStringList ink = label->property("ink").toStringList();
        if (ink.size() != 2) continue;
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(ink[light ? 0 : 1]));
        if (label->objectName() == "signalEvidence")
            pal.setColor(QPalette::Window, OS::field().resolve(DesignEnvironment::appearance(root)));
        label->setPalette(pal);
    }
}

}  // namespace

SignalDetailPopover::SignalDetailPopover(std::string person, int revision, ThreadTag tag, std::function<bool()> remove,
                                         LeadEnv env, QWidget* parent)
    : QWidget(parent),
      person_(std::move(person)),
      revision_(revision),
      tag_(std::move(tag)),
      remove_(std::move(remove)),
      env_(env) {
    setFixedWidth(kWidth);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(kSpacing);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(signalLabel(QString::fromStdString(tag_.label), OS::headFont(), OS::text(), this), 1);
    auto* source = signalLabel(sourceCaption(tag_.by), OS::metaFont(), OS::dim(), this);
    source->setWordWrap(false);
    header->addWidget(source, 0, Qt::AlignTop | Qt::AlignRight);
    column_->addLayout(header);

    if (!tag_.why.empty())
        column_->addWidget(signalLabel(QString::fromStdString(tag_.why), OS::bodyFont(), OS::text(), this));
    for (const std::string& line : tag_.evidence) {
        auto* quote =
            signalLabel(QString::fromUtf8("\u201C") + QString::fromStdString(line) + QString::fromUtf8("\u201D"),
                        OS::bodyFont(), OS::dim(), this);
        quote->setObjectName("signalEvidence");
        quote->setContentsMargins(10, 8, 10, 8);
        quote->setAutoFillBackground(true);
        column_->addWidget(quote);
    }
    if (tag_.appliedAt > 0) {
        const std::string when = TimeFormat::shared().dateTime(tag_.appliedAt);
        column_->addWidget(signalLabel(QString::fromStdString((tag_.by == "ai" ? "Last assessed " : "Added ") + when),
                                       OS::metaFont(), OS::faint(), this));
    }

    actionBlock_ = new QWidget(this);
    auto* action = new QVBoxLayout(actionBlock_);
    action->setContentsMargins(0, 0, 0, 0);
    action->setSpacing(8);
    stale_ = signalLabel(QString::fromUtf8(kSignalStaleText), OS::bodyFont(), OS::dim(), actionBlock_);
    guidance_ = signalLabel({}, OS::bodyFont(), OS::text(), actionBlock_);
    action->addWidget(stale_);
    action->addWidget(guidance_);
    if (const auto step = SignalAction::forTag(signalKey())) {
        guidance_->setText(QString::fromStdString(step->guidance));
        action_ = new OSPillButton(
            {.label = QString::fromStdString(step->title), .filled = true},
            [this](OSPillButton::Done done) {
                done();
                takeAction();
            },
            actionBlock_);
        action->addWidget(action_, 0, Qt::AlignLeft);
    }
    actionCaption_ = signalLabel(QString::fromUtf8(kSignalPreviewCaption), OS::metaFont(), OS::faint(), actionBlock_);
    action->addWidget(actionCaption_);
    column_->addWidget(actionBlock_);

    error_ = signalLabel(QString::fromUtf8(kSignalRemovalFailedText), OS::bodyFont(),
                         DynamicColor{OS::recordRed(), OS::recordRed()}, this);
    error_->hide();
    column_->addWidget(error_);

    removeButton_ = new OSPillButton(
        {.label = tag_.by == "ai" ? QStringLiteral("This tag is wrong") : QStringLiteral("Remove tag")},
        [this](OSPillButton::Done done) {
            done();
            removeTag();
        },
        this);
    column_->addWidget(removeButton_, 0, Qt::AlignLeft);

    paintSignalLabels(this);
    checkFreshness();
}

bool SignalDetailPopover::event(QEvent* e) {
    if (e->type() == QEvent::Show || e->type() == DesignEnvironment::changedEvent()) paintSignalLabels(this);
    return QWidget::event(e);
}

QString SignalDetailPopover::sourceCaption(const std::string& by) {
    if (by == "ai") return QString::fromUtf8("Tavik\u2019s read");
    if (by == "human") return QStringLiteral("Team tag");
    return QStringLiteral("Conversation activity");
}

void SignalDetailPopover::setRevision(int revision) {
    if (revision == revision_) return;
    revision_ = revision;
    checkFreshness();
}

void SignalDetailPopover::checkFreshness() {
    checkedFreshness_ = false;
    if (const auto read = SignalFreshness::read(person_, env_)) {
        lastMessageAt_ = read->lastMessageAt;
        lastInboundAt_ = read->lastInboundAt;
        checkedFreshness_ = true;
    }
    rebuildAction();
}

bool SignalDetailPopover::current() const {
    return InboxSignalDisplay::isCurrent(tag_, lastInboundAt_, lastMessageAt_);
}

void SignalDetailPopover::rebuildAction() {
    const bool isCurrent = current();
    const bool offers = isCurrent && checkedFreshness_ && action_;
    stale_->setVisible(!isCurrent);
    guidance_->setVisible(offers);
    if (action_) action_->setVisible(offers);
    actionCaption_->setVisible(offers);
    actionBlock_->setVisible(!isCurrent || offers);
    error_->setVisible(removalFailed_);
    column_->activate();
    adjustSize();
    // The popup around it grows with it at once, so the removal button stays inside.
    if (QWidget* popup = window(); popup != this && popup->layout()) {
        popup->layout()->invalidate();
        popup->layout()->activate();
    }
}

OSPillButton* SignalDetailPopover::actionButton() const {
    return action_ && !action_->isHidden() && !actionBlock_->isHidden() ? action_ : nullptr;
}

QStringList SignalDetailPopover::texts() const {
    QStringList out;
    // In layout order: labels and buttons as they sit in the column.
    std::function<void(const QWidget*)> walk = [&](const QWidget* w) {
        for (QObject* child : w->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (!widget || widget->isHidden()) continue;
            if (auto* label = qobject_cast<QLabel*>(widget))
                out << label->text();
            else if (auto* pill = qobject_cast<OSPillButton*>(widget))
                out << pill->fields().label;
            else
                walk(widget);
        }
    };
    walk(this);
    return out;
}

void SignalDetailPopover::takeAction() {
    NotificationCenter::defaultCenter().post(
        workspace::inboxDraftReply, {{workspace::kObjectKey, person_}, {"kind", "direct"}, {"signal", signalKey()}});
    emit dismissRequested();
}

void SignalDetailPopover::removeTag() {
    if (remove_ && remove_()) {
        emit dismissRequested();
        return;
    }
    removalFailed_ = true;  // one line, however many failures
    rebuildAction();
}

}  // namespace tavik
