#include "ui/leads/lead_help_panel.h"

#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_text_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tavik_progress_style.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/rounded_surface.h"
#include "ui/messaging/avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace tavik {
namespace {

// The panel's fixed light grey, the same in either look.
const QColor kPanelFill(242, 242, 247);
constexpr int kListHeight = 260;

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color) {
    QLabel* label = tintedLabel(text, font, color);
    label->setTextFormat(Qt::PlainText);  // names and the service's words are never markup
    return label;
}

QString capitalised(const std::string& role) {
    QString text = QString::fromStdString(role);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

}  // namespace

LeadHelpPanel::LeadHelpPanel(std::string personId, Env env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
    // The application drains its pool as it ends, so no request outlives it.
    if (!env_.model.runTask)
        env_.model.runTask = [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPanelFill);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(new SymbolView(QStringLiteral("person.badge.plus"), 18, OS::text().light));
    title->addWidget(textLabel(QString::fromUtf8(kTitle), OS::tavikDisplay(18, QFont::DemiBold), OS::text().light));
    title->addStretch(1);
    column->addLayout(title);

    auto* explain = textLabel(QString::fromUtf8(kExplain), OS::tavikText(12), OS::dim().light);
    explain->setWordWrap(true);
    column->addWidget(explain);

    busy_ = new QProgressBar;
    busy_->setRange(0, 0);
    busy_->setTextVisible(false);
    busy_->setFixedWidth(80);
    auto* style = new TavikProgressStyle;
    style->setParent(busy_);
    busy_->setStyle(style);
    busy_->setFixedHeight(TavikProgressStyle::kHeight);
    column->addWidget(busy_);

    // The warning amber of the stage tones.
    error_ = textLabel({}, OS::tavikText(12), OS::isLight() ? QColor(150, 64, 6) : QColor(240, 180, 90));
    error_->setWordWrap(true);
    column->addWidget(error_);

    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    list_ = new QVBoxLayout(body);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(8);
    scroll_->setWidget(body);
    // The rows sit on the panel's grey, not on a filled list.
    QPalette grey = scroll_->palette();
    grey.setColor(QPalette::Base, kPanelFill);
    grey.setColor(QPalette::Window, kPanelFill);
    scroll_->setPalette(grey);
    column->addWidget(scroll_);

    nobody_ = textLabel(QString::fromUtf8(kNobody), OS::tavikText(12), OS::dim().light);
    column->addWidget(nobody_);

    tryAgain_ = OSTextButton::make({}, QString::fromUtf8(kTryAgain), OS::tavikText(12, QFont::DemiBold),
                                   [](const QWidget*) { return OS::text().light; });
    tryAgain_->useFeedback({.shape = OSFeedbackShape::rounded(14), .hover = true, .tint = {}, .dimsDisabled = true});
    connect(tryAgain_, &QAbstractButton::clicked, this, [this] { pressTryAgain(); });
    column->addWidget(tryAgain_, 0, Qt::AlignLeft);
    column->addStretch(1);

    TeamStore& team = env_.team ? *env_.team : TeamStore::shared();
    teamWatch_ = team.observe([this] { rebuild(); });
    setLead(personId);
}

LeadHelpPanel::~LeadHelpPanel() = default;

void LeadHelpPanel::setLead(const std::string& personId) {
    // A fresh model per lead: the old one's answer on its way is dropped
    // with it.
    modelWatch_ = {};
    model_ = std::make_unique<LeadHelpModel>(personId, env_.model);
    modelWatch_ = model_->observe([this] { rebuild(); });
    model_->load();
    rebuild();
}

void LeadHelpPanel::rebuild() {
    const LeadHelpModel& m = *model_;
    busy_->setVisible(m.busy() && !m.loaded());
    error_->setVisible(m.error().has_value());
    error_->setText(QString::fromStdString(m.error().value_or("")));
    tryAgain_->setVisible(m.error().has_value());

    while (QLayoutItem* item = list_->takeAt(0)) {
        // Hidden at once: the press that got here may come from this row.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    rows_.clear();

    TeamStore& team = env_.team ? *env_.team : TeamStore::shared();
    const auto offered = LeadHelpModel::offered(team.members(), Actor::me());
    for (const TeamMember& member : offered) {
        auto* row = new RoundedSurface(14, [](const QWidget*) { return OS::paper().light; });
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(10);
        line->addWidget(new Avatar(QString::fromStdString(member.name), std::nullopt, member.avatarPath, 34));
        auto* words = new QVBoxLayout;
        words->setSpacing(3);
        auto* name =
            textLabel(QString::fromStdString(member.name), OS::tavikText(12.5, QFont::DemiBold), OS::text().light);
        const bool invited = m.isInvited(member.id);
        auto* subtitle = textLabel(invited ? QStringLiteral("Invited to help") : capitalised(member.role),
                                   OS::tavikText(10.5), OS::dim().light);
        words->addWidget(name);
        words->addWidget(subtitle);
        line->addLayout(words);
        line->addSpacing(6);
        line->addStretch(1);
        auto* button =
            OSTextButton::make({}, invited ? QStringLiteral("Remove") : QStringLiteral("Invite"),
                               OS::tavikText(12, QFont::DemiBold), [](const QWidget*) { return OS::text().light; });
        button->setEnabled(m.canChange());
        const std::string id = member.id;
        connect(button, &QAbstractButton::clicked, this, [this, id] { press(id); });
        line->addWidget(button);
        list_->addWidget(row);
        rows_.push_back({member.id, subtitle, button});
    }
    list_->addStretch(1);
    // As tall as the rows, up to the list's limit (rows just added are not
    // shown yet, so the layout would not count them).
    int height = 0;
    for (int i = 0; i < list_->count(); ++i)
        if (QWidget* w = list_->itemAt(i)->widget()) height += w->sizeHint().height() + (height > 0 ? 8 : 0);
    scroll_->setFixedHeight(std::min(kListHeight, height));
    scroll_->setVisible(!offered.empty());
    nobody_->setVisible(offered.empty());
}

QString LeadHelpPanel::errorText() const { return error_->isVisibleTo(this) ? error_->text() : QString(); }
bool LeadHelpPanel::busyShown() const { return busy_->isVisibleTo(this); }
bool LeadHelpPanel::nobodyShown() const { return nobody_->isVisibleTo(this); }
bool LeadHelpPanel::tryAgainShown() const { return tryAgain_->isVisibleTo(this); }

std::vector<LeadHelpPanel::RowState> LeadHelpPanel::rows() const {
    std::vector<RowState> out;
    for (const auto& row : rows_)
        out.push_back({row.memberId, row.subtitle->text(), row.button->accessibleName(), row.button->isEnabled()});
    return out;
}

void LeadHelpPanel::press(const std::string& memberId) {
    if (!model_->canChange()) return;
    // Decided when pressed: Remove for a helper, Invite otherwise.
    model_->toggle(memberId);
}

void LeadHelpPanel::pressTryAgain() { model_->tryAgain(); }

}  // namespace tavik
