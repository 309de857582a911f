#include "ui/leads/assignment_member_row.h"

#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "core/team/team_store.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/assignment_pieces.h"
#include "ui/messaging/avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

// The display label of a workspace role.
QString teamRoleLabel(const std::string& role) {
    if (role == "owner") return QStringLiteral("Owner");
    if (role == "setter") return QStringLiteral("Setter");
    if (role == "closer") return QStringLiteral("Closer");
    if (role == "both") return QStringLiteral("Setter & closer");
    if (role == "manager") return QStringLiteral("Manager");
    QString text = QString::fromStdString(role);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

QSpinBox* limitStepper(const QString& prefix, const QString& suffix, QWidget* parent) {
    auto* box = new QSpinBox(parent);
    box->setPrefix(prefix);
    box->setSuffix(suffix);
    box->setFont(assignmentFont(11.5));
    box->setSingleStep(1);
    box->setKeyboardTracking(false);
    box->setAccessibleName(prefix.trimmed());
    return box;
}

AssignmentButton::Face capsuleFace(const QString& glyph, const QString& text, AssignmentButton::Paint ink) {
    return {.glyph = glyph,
            .text = text,
            .font = assignmentFont(11, QFont::Medium),
            .ink = std::move(ink),
            .fill = [](const QWidget* w) { return assignmentToken(OS::floor(), w); },
            .pad = QMargins(10, 7, 10, 7)};
}

}  // namespace

AssignmentMemberRow::AssignmentMemberRow(AssignmentEditor& editor, std::string memberId, TeamStore* team,
                                         QWidget* parent)
    : RoundedSurface(
          19, [](const QWidget* w) { return assignmentToken(OS::paper(), w); }, parent),
      editor_(editor),
      memberId_(std::move(memberId)),
      team_(team) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    // 1. Header.
    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    std::string path;
    if (team_)
        for (const TeamMember& m : team_->members())
            if (m.id == memberId_) {
                path = m.avatarPath;
                break;
            }
    avatar_ = new Avatar(name(), std::nullopt, path, 46, this);
    header->addWidget(avatar_);
    auto* names = new QVBoxLayout();
    names->setSpacing(4);
    name_ = tintedLabel({}, assignmentFont(14, QFont::DemiBold), assignmentToken(OS::text(), this), this);
    count_ = tintedLabel({}, assignmentFont(11), assignmentToken(OS::dim(), this), this);
    names->addWidget(name_);
    names->addWidget(count_);
    header->addLayout(names, 1);
    participation_ = new AssignmentButton(capsuleFace({}, {}, {}), OSFeedbackShape::capsule(), this);
    connect(participation_, &QAbstractButton::clicked, this, [this] { togglePaused(); });
    header->addWidget(participation_);
    limits_ = new AssignmentButton({.glyph = QStringLiteral("slider.horizontal.3"),
                                    .text = {},
                                    .font = assignmentFont(13),
                                    .ink = [](const QWidget* w) { return assignmentToken(OS::dim(), w); },
                                    .fill = {},
                                    .pad = {},
                                    .glyphPoints = 14},
                                   OSFeedbackShape::capsule(), this);
    limits_->setFixedSize(32, 32);
    limits_->setToolTip(QStringLiteral("Workload and growth limits"));
    limits_->setAccessibleName(QStringLiteral("Workload and growth limits"));
    connect(limits_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
    header->addWidget(limits_);
    column->addLayout(header);

    // 2. The share editor, or the share line.
    shareEditor_ = new QWidget(this);
    auto* editorRow = new QHBoxLayout(shareEditor_);
    editorRow->setContentsMargins(0, 0, 0, 0);
    editorRow->setSpacing(16);
    slider_ = new QSlider(Qt::Horizontal, shareEditor_);
    slider_->setRange(0, 100);
    slider_->setSingleStep(1);
    slider_->setPageStep(5);
    {
        QPalette pal = slider_->palette();
        pal.setColor(QPalette::Highlight, QColor::fromRgbF(0.14f, 0.14f, 0.14f));
        slider_->setPalette(pal);
    }
    connect(slider_, &QSlider::valueChanged, this, [this](int v) { moveShare(v); });
    editorRow->addWidget(slider_, 1);
    field_ = new QLineEdit(shareEditor_);
    field_->setAccessibleName(QStringLiteral("Share"));
    field_->setFrame(false);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont number = OS::tavikNumber(22, QFont::DemiBold);
    field_->setFont(number);
    field_->setFixedSize(58, 36);
    connect(field_, &QLineEdit::editingFinished, this, [this] { commit(); });
    editorRow->addWidget(field_);
    editorRow->addWidget(
        tintedLabel(QStringLiteral("%"), assignmentFont(14), assignmentToken(OS::dim(), this), shareEditor_));
    lock_ = new AssignmentButton({.glyph = QStringLiteral("lock.open"),
                                  .text = {},
                                  .font = assignmentFont(13),
                                  .ink = [](const QWidget* w) { return assignmentToken(OS::dim(), w); },
                                  .fill = {},
                                  .pad = {},
                                  .glyphPoints = 13},
                                 OSFeedbackShape::capsule(), shareEditor_);
    lock_->setFixedSize(28, 28);
    connect(lock_, &QAbstractButton::clicked, this, [this] { toggleLocked(); });
    editorRow->addWidget(lock_);
    column->addWidget(shareEditor_);
    shareLine_ = tintedLabel({}, assignmentFont(12), assignmentToken(OS::dim(), this), this);
    shareLine_->setWordWrap(true);
    column->addWidget(shareLine_);

    // 3. The explanation.
    explanation_ = tintedLabel({}, assignmentFont(11), assignmentToken(OS::faint(), this), this);
    explanation_->setWordWrap(true);
    column->addWidget(explanation_);

    // 4. The limits.
    limitsSection_ = new QWidget(this);
    auto* limitsColumn = new QVBoxLayout(limitsSection_);
    limitsColumn->setContentsMargins(0, 0, 0, 0);
    limitsColumn->setSpacing(10);
    auto* rule = new QFrame(limitsSection_);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: rgba(0,0,0,20);"));
    limitsColumn->addWidget(rule);
    auto* steppers = new QHBoxLayout();
    steppers->setSpacing(20);
    capacity_ = limitStepper(QStringLiteral("Open lead limit: "), {}, limitsSection_);
    capacity_->setRange(1, 1000);
    min_ = limitStepper(QStringLiteral("Minimum: "), QStringLiteral("%"), limitsSection_);
    max_ = limitStepper(QStringLiteral("Maximum: "), QStringLiteral("%"), limitsSection_);
    for (QSpinBox* box : {capacity_, min_, max_}) steppers->addWidget(box);
    steppers->addStretch(1);
    connect(capacity_, &QSpinBox::valueChanged, this,
            [this](int v) { edit([v](AssignmentMember& m) { m.capacity = v; }); });
    connect(min_, &QSpinBox::valueChanged, this, [this](int v) { edit([v](AssignmentMember& m) { m.min = v; }); });
    connect(max_, &QSpinBox::valueChanged, this, [this](int v) { edit([v](AssignmentMember& m) { m.max = v; }); });
    limitsColumn->addLayout(steppers);
    auto* note = tintedLabel(
        QStringLiteral(
            "Weekly adjustments respect these bounds. Pausing blocks new assignments without revoking access."),
        assignmentFont(11), assignmentToken(OS::dim(), this), limitsSection_);
    note->setWordWrap(true);
    limitsColumn->addWidget(note);
    column->addWidget(limitsSection_);

    watch_ = editor_.observe([this] { refresh(); });
    refresh();
}

std::optional<AssignmentMember> AssignmentMemberRow::member() const {
    for (const AssignmentMember& m : editor_.plan().members)
        if (m.id == memberId_) return m;
    return std::nullopt;
}

std::optional<AssignmentPerson> AssignmentMemberRow::person() const { return editor_.person(memberId_); }

QString AssignmentMemberRow::name() const {
    const auto p = person();
    return p ? QString::fromStdString(p->name) : QStringLiteral("Teammate");
}

QString AssignmentMemberRow::roleLabel() const {
    const auto p = person();
    return teamRoleLabel(p ? p->role : "setter");
}

long long AssignmentMemberRow::openLeads() const {
    const auto& snapshot = editor_.snapshot();
    if (!snapshot) return 0;
    const auto slot = snapshot->loads.find(editor_.slot());
    if (slot == snapshot->loads.end()) return 0;
    const auto held = slot->second.find(memberId_);
    return held == slot->second.end() ? 0 : held->second;
}

QString AssignmentMemberRow::countLine() const {
    return QString::number(openLeads()) + QStringLiteral(" open leads \u00b7 ") + roleLabel();
}

QString AssignmentMemberRow::shareLine() const {
    const std::string& mode = editor_.plan().mode;
    const auto m = member();
    if (mode == "percent" || !m) return {};
    if (m->share < 1)
        return QStringLiteral("Excluded. Switch to percentages and give this teammate a share to include them.");
    QString phrase = QStringLiteral("workload-based selection");
    if (mode == "even") phrase = QStringLiteral("the equal split");
    if (mode == "random") phrase = QStringLiteral("random selection");
    return QStringLiteral("Included in ") + phrase + QStringLiteral(".");
}

QString AssignmentMemberRow::explanation() const {
    const auto m = member();
    if (!m) return {};
    if (m->paused) return QStringLiteral("Paused for new assignments. Their existing leads stay with them.");
    if (editor_.plan().mode == "percent")
        return QStringLiteral("About ") + QString::number(m->share) +
               QStringLiteral(" of every 100 new assignments when the full team is available.");
    return QStringLiteral("Pauses and workload limits still apply.");
}

QString AssignmentMemberRow::participation() const {
    const auto m = member();
    if (m && m->paused) return QStringLiteral("Paused");
    if (m && m->share != 0) return QStringLiteral("Receiving leads");
    return QStringLiteral("Not participating");
}

QString AssignmentMemberRow::participationGlyph() const {
    const auto m = member();
    return m && m->paused ? QStringLiteral("pause.circle") : QStringLiteral("checkmark.circle");
}

void AssignmentMemberRow::setExpanded(bool on) {
    expanded_ = on;
    refresh();
}

void AssignmentMemberRow::edit(const std::function<void(AssignmentMember&)>& change) {
    AssignmentPlan plan = editor_.plan();
    for (AssignmentMember& m : plan.members)
        if (m.id == memberId_) {
            change(m);
            editor_.setPlan(std::move(plan));
            return;
        }
}

void AssignmentMemberRow::togglePaused() {
    edit([](AssignmentMember& m) { m.paused = !m.paused; });
}
void AssignmentMemberRow::toggleLocked() {
    edit([](AssignmentMember& m) { m.locked = !m.locked; });
}

void AssignmentMemberRow::moveShare(int share) {
    const auto m = member();
    if (!m || m->share == share) {
        refresh();
        return;
    }
    AssignmentPlan plan = editor_.plan();
    plan.members = AssignmentShares::moving(plan.members, memberId_, share);
    editor_.setPlan(std::move(plan));
    // An impossible move leaves the list as it was: show the old share again.
    refresh();
}

void AssignmentMemberRow::commit() {
    const auto m = member();
    // Only a number typed since the field last showed the share is pending.
    if (!m || !field_->isModified()) return;
    field_->setModified(false);
    bool ok = false;
    const int typed = QLocale().toInt(field_->text().trimmed(), &ok);
    if (!ok || m->locked || editor_.plan().mode != "percent") {
        refresh();  // not a whole number: the field shows the share again
        return;
    }
    moveShare(typed);
}

void AssignmentMemberRow::refresh() {
    const auto m = member();
    if (!m) return;
    const bool percent = editor_.plan().mode == "percent";
    const QString shown = name();
    name_->setText(shown);
    if (avatar_->seed() != shown) avatar_->setSeed(shown);
    count_->setText(countLine());
    const bool paused = m->paused;
    const QString label = participation();
    const bool receiving = !paused && m->share != 0;
    participation_->setFace(capsuleFace(participationGlyph(), label, [receiving](const QWidget* w) {
        return receiving ? good(w) : assignmentToken(OS::dim(), w);
    }));

    limits_->setFace([&] {
        AssignmentButton::Face f = limits_->face();
        f.glyph = expanded_ ? QStringLiteral("chevron.up") : QStringLiteral("slider.horizontal.3");
        return f;
    }());

    // A share from the server outside 0–100 is shown at the nearer end.
    const int share = std::clamp(m->share, 0, 100);
    shareEditor_->setVisible(percent);
    {
        const QSignalBlocker quiet(slider_);
        slider_->setValue(share);
    }
    if (!field_->isModified()) field_->setText(QLocale().toString(m->share));
    slider_->setEnabled(!m->locked);
    field_->setEnabled(!m->locked);
    slider_->setAccessibleName(shown + QStringLiteral(" lead share"));
    field_->setAccessibleName(shown + QStringLiteral(" lead share percentage"));
    lock_->setFace([&] {
        AssignmentButton::Face f = lock_->face();
        f.glyph = m->locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open");
        return f;
    }());
    lock_->setToolTip(m->locked ? QStringLiteral("Unlock share") : QStringLiteral("Keep this share fixed"));
    lock_->setAccessibleName(lock_->toolTip());

    shareLine_->setText(shareLine());
    shareLine_->setVisible(!percent);
    explanation_->setText(explanation());

    limitsSection_->setVisible(expanded_);
    const QSignalBlocker quietCapacity(capacity_), quietMin(min_), quietMax(max_);
    capacity_->setValue(m->capacity);
    min_->setRange(0, share);
    min_->setValue(m->min);
    max_->setRange(share, 100);
    max_->setValue(m->max);
}

}  // namespace tavik
