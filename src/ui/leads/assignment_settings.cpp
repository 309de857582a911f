#include "ui/leads/assignment_settings.h"

#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/assignment_advanced_panel.h"
#include "ui/leads/assignment_growth_panel.h"
#include "ui/leads/assignment_member_row.h"
#include "ui/leads/assignment_pieces.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavik {

namespace {

QColor bannerWhite(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

const std::vector<std::pair<const char*, const char*>> kModes = {{"Set percentages", "percent"},
                                                                 {"Split evenly", "even"},
                                                                 {"Least busy", "least_loaded"},
                                                                 {"Random choice", "random"}};

}  // namespace

// ---------------------------------------------------------------------------
// The banner.

AssignmentFlowHeader::AssignmentFlowHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(26, 26, 26, 26);
    column->setSpacing(20);
    column->addWidget(tintedLabel(QStringLiteral("The right person. At the right moment."),
                                  assignmentFont(23, QFont::DemiBold), Qt::white, this));
    auto* flow = new QHBoxLayout();
    flow->setSpacing(14);
    const QFont small = assignmentFont(12);
    const QColor soft = bannerWhite(0.85);
    auto arrow = [this] { return new SymbolView(QStringLiteral("arrow.right"), 11, bannerWhite(0.35), this); };
    flow->addWidget(
        symbolLine(QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("New lead"), small, soft, this));
    flow->addWidget(arrow());
    flow->addWidget(tintedLabel(QStringLiteral("Setter"), assignmentFont(12, QFont::DemiBold), soft, this));
    flow->addWidget(arrow());
    flow->addWidget(
        symbolLine(QStringLiteral("calendar.badge.checkmark"), QStringLiteral("Confirmed booking"), small, soft, this));
    flow->addWidget(arrow());
    flow->addWidget(tintedLabel(QStringLiteral("Closer"), assignmentFont(12, QFont::DemiBold), soft, this));
    flow->addStretch(1);
    column->addLayout(flow);
    auto* note = tintedLabel(QStringLiteral("A direct handoff always takes priority. Tavik fills an empty closer slot "
                                            "only after a lead\u2019s booking is confirmed."),
                             small, bannerWhite(0.6), this);
    note->setWordWrap(true);
    column->addWidget(note);
}

void AssignmentFlowHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect().topLeft(), rect().bottomRight());
    fill.setColorAt(0, QColor::fromRgbF(0.21f, 0.21f, 0.21f));
    fill.setColorAt(1, QColor::fromRgbF(0.06f, 0.06f, 0.06f));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 25, 25);
}

// ---------------------------------------------------------------------------
// The allocation board.

AssignmentAllocationBoard::AssignmentAllocationBoard(AssignmentEditor& editor, TeamStore* team, QWidget* parent)
    : QWidget(parent), editor_(editor), team_(team) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    group_ = new AssignmentGroup(title(), {}, this);
    outer->addWidget(group_);
    // The subtitle follows the slot: the group's own is replaced by this one.
    auto* subtitle = tintedLabel({}, assignmentFont(12), assignmentToken(OS::dim(), this), group_);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setWordWrap(true);
    group_->content()->addWidget(subtitle);

    auto* top = new QHBoxLayout();
    top->setSpacing(8);
    top->addWidget(
        tintedLabel(QStringLiteral("Distribution"), assignmentFont(12), assignmentToken(OS::text(), this), group_));
    distribution_ = new QComboBox(group_);
    distribution_->setAccessibleName(QStringLiteral("Distribution"));
    distribution_->setMaximumWidth(300);
    for (const auto& [label, value] : kModes)
        distribution_->addItem(QString::fromUtf8(label), QString::fromUtf8(value));
    connect(distribution_, &QComboBox::activated, this,
            [this](int i) { setMode(distribution_->itemData(i).toString().toStdString()); });
    top->addWidget(distribution_, 1);
    top->addStretch(1);
    balance_ = new AssignmentButton({.glyph = {},
                                     .text = QStringLiteral("Balance unlocked shares"),
                                     .font = assignmentFont(11.5),
                                     .ink = [](const QWidget* w) { return assignmentToken(OS::text(), w); },
                                     .fill = {}},
                                    OSFeedbackShape::rounded(8), group_);
    connect(balance_, &QAbstractButton::clicked, this, [this] { balance(); });
    top->addWidget(balance_);
    group_->content()->addLayout(top);

    empty_ = new QWidget(group_);
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(0, 0, 0, 0);
    emptyColumn->setSpacing(6);
    emptyColumn->addWidget(symbolLine(QStringLiteral("person.badge.plus"),
                                      QStringLiteral("No active teammates for this role yet."), assignmentFont(13),
                                      assignmentToken(OS::dim(), this), empty_));
    auto* invite = tintedLabel(
        QStringLiteral("Invite a teammate in Workspace & team. They become available here after signing in."),
        assignmentFont(12), assignmentToken(OS::faint(), this), empty_);
    invite->setWordWrap(true);
    emptyColumn->addWidget(invite);
    group_->content()->addWidget(empty_);

    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setSpacing(10);
    group_->content()->addLayout(rowsLayout_);
    foot_ = tintedLabel({}, assignmentFont(11.5), assignmentToken(OS::dim(), this), group_);
    foot_->setWordWrap(true);
    group_->content()->addWidget(foot_);

    watch_ = editor_.observe([this] { refresh(); });
    refresh();
}

QString AssignmentAllocationBoard::title() const {
    return editor_.slot() == "setter" ? QStringLiteral("Who gets the next conversation?")
                                      : QStringLiteral("Who takes the next booked call?");
}

void AssignmentAllocationBoard::setMode(const std::string& mode) {
    AssignmentPlan plan = editor_.plan();
    plan.mode = mode;
    editor_.setPlan(std::move(plan));
}

void AssignmentAllocationBoard::balance() {
    AssignmentPlan plan = editor_.plan();
    plan.members = AssignmentShares::even(plan.members);
    editor_.setPlan(std::move(plan));
}

void AssignmentAllocationBoard::commit() {
    for (AssignmentMemberRow* row : rows_) row->commit();
}

void AssignmentAllocationBoard::refresh() {
    const AssignmentPlan& plan = editor_.plan();
    group_->title()->setText(title());
    if (auto* subtitle = group_->findChild<QLabel*>(QStringLiteral("subtitle")))
        subtitle->setText(editor_.slot() == "setter"
                              ? QStringLiteral("Set the share of new leads each teammate receives.")
                              : QStringLiteral("Only confirmed lead bookings qualify. A closer already chosen by your "
                                               "team stays assigned."));
    {
        const QSignalBlocker quiet(distribution_);
        distribution_->setCurrentIndex(distribution_->findData(QString::fromStdString(plan.mode)));
    }
    const bool percent = plan.mode == "percent";
    balance_->setVisible(percent);
    empty_->setVisible(plan.members.empty());
    foot_->setText(QString::fromUtf8(percent ? kPercentFoot : kOtherFoot));

    // Rows are identified by the member's id: a row stays while its member
    // does, so its limits keep their open or closed state.
    bool same = rows_.size() == plan.members.size();
    for (std::size_t i = 0; same && i < rows_.size(); ++i) same = rows_[i]->memberId() == plan.members[i].id;
    if (same) return;
    std::vector<AssignmentMemberRow*> kept;
    for (const AssignmentMember& m : plan.members) {
        AssignmentMemberRow* row = nullptr;
        for (AssignmentMemberRow*& old : rows_)
            if (old && old->memberId() == m.id) std::swap(row, old);
        if (!row) row = new AssignmentMemberRow(editor_, m.id, team_, group_);
        kept.push_back(row);
    }
    for (AssignmentMemberRow* gone : rows_) {
        if (!gone) continue;
        gone->hide();
        rowsLayout_->removeWidget(gone);
        gone->deleteLater();
    }
    rows_ = std::move(kept);
    for (AssignmentMemberRow* row : rows_) {
        rowsLayout_->removeWidget(row);
        rowsLayout_->addWidget(row);
        row->show();
        row->refresh();
    }
}

// ---------------------------------------------------------------------------
// The page.

LeadAssignmentSettings::LeadAssignmentSettings(AssignmentEditor& editor, TeamStore* team, QWidget* parent)
    : QWidget(parent), editor_(editor), team_(team) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    loading_ = tintedLabel(QString::fromUtf8(kLoading), assignmentFont(13), assignmentToken(OS::dim(), this), this);
    loading_->setContentsMargins(32, 32, 32, 32);
    column_->addWidget(loading_);

    failed_ = new QWidget(this);
    auto* failedColumn = new QVBoxLayout(failed_);
    failedColumn->setContentsMargins(0, 0, 0, 0);
    failedColumn->setSpacing(10);
    failureText_ = tintedLabel({}, assignmentFont(13), warn(this), failed_);
    failureText_->setWordWrap(true);
    failedColumn->addWidget(failureText_);
    tryAgain_ = new QPushButton(QStringLiteral("Try again"), failed_);
    connect(tryAgain_, &QPushButton::clicked, this, [this] { tryAgain(); });
    failedColumn->addWidget(tryAgain_, 0, Qt::AlignLeft);
    column_->addWidget(failed_);

    loaded_ = new QWidget(this);
    auto* page = new QVBoxLayout(loaded_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->addWidget(new AssignmentFlowHeader(loaded_));

    auto* tabs = new QHBoxLayout();
    tabs->setSpacing(8);
    auto makeTab = [this](const char* slot, const char* title, const char* glyph) {
        const std::string value = slot;
        auto* button =
            new AssignmentButton({.glyph = QString::fromUtf8(glyph),
                                  .text = QString::fromUtf8(title),
                                  .font = assignmentFont(13, QFont::DemiBold),
                                  .ink =
                                      [this, value](const QWidget* w) {
                                          return editor_.slot() == value ? Qt::white : assignmentToken(OS::dim(), w);
                                      },
                                  .fill =
                                      [this, value](const QWidget* w) {
                                          return editor_.slot() == value ? QColor::fromRgbF(0.09f, 0.09f, 0.09f)
                                                                         : assignmentToken(OS::floor(), w);
                                      },
                                  .pad = QMargins(18, 12, 18, 12)},
                                 OSFeedbackShape::capsule(), loaded_);
        connect(button, &QAbstractButton::clicked, this, [this, value] { chooseSlot(value); });
        return button;
    };
    setterTab_ = makeTab("setter", "New leads", "bubble.left.and.bubble.right");
    closerTab_ = makeTab("closer", "Closer handoffs", "calendar.badge.checkmark");
    tabs->addWidget(setterTab_);
    tabs->addWidget(closerTab_);
    tabs->addStretch(1);
    unsaved_ =
        tintedLabel(QStringLiteral("Unsaved changes"), assignmentFont(11), assignmentToken(OS::dim(), this), loaded_);
    tabs->addWidget(unsaved_);
    page->addLayout(tabs);

    board_ = new AssignmentAllocationBoard(editor_, team_, loaded_);
    page->addWidget(board_);
    growth_ = new AssignmentGrowthPanel(editor_, loaded_);
    page->addWidget(growth_);
    advanced_ = new AssignmentAdvancedPanel(editor_, loaded_);
    page->addWidget(advanced_);

    error_ = tintedLabel({}, assignmentFont(12), warn(this), loaded_);
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    page->addWidget(error_);
    notice_ = new QWidget(loaded_);
    auto* noticeRow = new QHBoxLayout(notice_);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(6);
    noticeRow->addWidget(new SymbolView(QStringLiteral("checkmark.circle"), 12, good(this), notice_));
    noticeText_ = tintedLabel({}, assignmentFont(12), good(this), notice_);
    noticeText_->setWordWrap(true);
    noticeRow->addWidget(noticeText_, 1);
    page->addWidget(notice_);

    auto* bar = new RoundedSurface(
        20, [](const QWidget* w) { return assignmentToken(OS::floor(), w); }, loaded_);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 20, 20, 20);
    barRow->setSpacing(12);
    barRow->addWidget(tintedLabel(QStringLiteral("Existing assignments stay with their teammates."), assignmentFont(12),
                                  assignmentToken(OS::dim(), this), bar));
    barRow->addStretch(1);
    discard_ = new AssignmentButton({.glyph = {},
                                     .text = QStringLiteral("Discard changes"),
                                     .font = assignmentFont(12.5, QFont::Medium),
                                     .ink = [](const QWidget* w) { return assignmentToken(OS::text(), w); },
                                     .fill = {},
                                     .pad = QMargins(14, 8, 14, 8)},
                                    OSFeedbackShape::capsule(), bar);
    connect(discard_, &QAbstractButton::clicked, this, [this] { discard(); });
    barRow->addWidget(discard_);
    auto pill = [&](const char* label) {
        return new OSPillButton(
            {.glyph = QStringLiteral("checkmark"),
             .glyphTrails = false,
             .label = QString::fromUtf8(label),
             .filled = true,
             .wide = false,
             .height = 36,
             .fontSize = 12.5},
            [this](OSPillButton::Done done) {
                pressSave();
                done();
            },
            bar);
    };
    save_ = pill("Save assignments");
    saving_ = pill("Saving\u2026");
    barRow->addWidget(save_);
    barRow->addWidget(saving_);
    page->addWidget(bar);
    page->addStretch(1);
    column_->addWidget(loaded_);

    confirm_ = new QMessageBox(this);
    confirm_->setWindowTitle(QString::fromUtf8(kConfirmTitle));
    confirm_->setText(QString::fromUtf8(kConfirmTitle));
    confirm_->setInformativeText(QString::fromUtf8(kConfirmMessage));
    QPushButton* enable = confirm_->addButton(QStringLiteral("Enable and save"), QMessageBox::AcceptRole);
    QPushButton* cancel = confirm_->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    confirm_->setDefaultButton(enable);
    confirm_->setEscapeButton(cancel);
    connect(enable, &QPushButton::clicked, this, [this] { confirmAutomatic(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelAutomatic(); });

    watch_ = editor_.observe([this] { refresh(); });
    refresh();
}

LeadAssignmentSettings::~LeadAssignmentSettings() = default;

LeadAssignmentSettings::State LeadAssignmentSettings::state() const {
    if (editor_.snapshot()) return State::loaded;
    return editor_.error() ? State::failed : State::loading;
}

AssignmentButton* LeadAssignmentSettings::tab(const std::string& slot) const {
    return slot == "setter" ? setterTab_ : slot == "closer" ? closerTab_ : nullptr;
}

OSPillButton* LeadAssignmentSettings::saveButton() const { return saving_->isVisibleTo(this) ? saving_ : save_; }

void LeadAssignmentSettings::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The editor decides whether this load really goes out.
    editor_.load();
}

void LeadAssignmentSettings::chooseSlot(const std::string& slot) {
    commitFields();
    editor_.setSlot(slot);
    // The preview belongs to the slot it was asked for: a tab clears it, even
    // the selected one.
    editor_.clearPreview();
    refresh();
}

void LeadAssignmentSettings::commitFields() {
    // Keywords are read before the shares move: a share write redraws the
    // rows, and a typed share survives a redraw while it is pending.
    advanced_->commit();
    board_->commit();
}

bool LeadAssignmentSettings::needsConfirmation() const {
    const auto& snapshot = editor_.snapshot();
    const AssignmentPolicy& draft = editor_.draft();
    if (draft.setter.growth.mode == "automatic" && (!snapshot || snapshot->policy.setter.growth.mode != "automatic"))
        return true;
    return draft.closer.growth.mode == "automatic" && (!snapshot || snapshot->policy.closer.growth.mode != "automatic");
}

void LeadAssignmentSettings::pressSave() {
    // The reply replaces the draft: whatever is still being typed goes in first.
    commitFields();
    if (needsConfirmation()) {
        confirm_->open();
        return;
    }
    startSave();
}

void LeadAssignmentSettings::startSave() { editor_.save(); }

bool LeadAssignmentSettings::confirming() const { return confirm_->isVisible(); }

void LeadAssignmentSettings::confirmAutomatic() {
    confirm_->hide();
    startSave();
}

void LeadAssignmentSettings::cancelAutomatic() { confirm_->hide(); }

void LeadAssignmentSettings::discard() {
    if (const auto& snapshot = editor_.snapshot()) editor_.setDraft(snapshot->policy);
    editor_.clearNotice();
}

void LeadAssignmentSettings::tryAgain() { editor_.load(); }

void LeadAssignmentSettings::refresh() {
    const State s = state();
    loading_->setVisible(s == State::loading);
    failed_->setVisible(s == State::failed);
    loaded_->setVisible(s == State::loaded);
    if (s == State::failed) failureText_->setText(QString::fromStdString(*editor_.error()));

    const bool saving = editor_.busy() && !editor_.refreshing() && editor_.snapshot();
    // While a save or a preview runs the whole page is inert.
    loaded_->setEnabled(!saving);
    setterTab_->update();
    closerTab_->update();
    unsaved_->setVisible(editor_.dirty());
    error_->setVisible(bool(editor_.error()) && s == State::loaded);
    error_->setText(editor_.error() ? QString::fromStdString(*editor_.error()) : QString());
    notice_->setVisible(bool(editor_.notice()));
    noticeText_->setText(editor_.notice() ? QString::fromStdString(*editor_.notice()) : QString());
    discard_->setEnabled(editor_.dirty());
    save_->setVisible(!saving);
    saving_->setVisible(saving);
    const bool configured = editor_.snapshot() && editor_.snapshot()->configured;
    const bool savable = !editor_.busy() && (editor_.dirty() || !configured);
    save_->setEnabled(savable);
    saving_->setEnabled(false);
}

}  // namespace tavik
