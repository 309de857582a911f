#include "ui/leads/assignment_growth_panel.h"

#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/assignment_pieces.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavik {

namespace {

const std::vector<std::pair<const char*, const char*>> kReviews = {
    {"Off", "off"}, {"Suggest changes", "recommend"}, {"Adjust within my limits", "automatic"}};

}  // namespace

AssignmentGrowthPanel::AssignmentGrowthPanel(AssignmentEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    group_ = new AssignmentGroup(QStringLiteral("Grow with performance"),
                                 QStringLiteral("Small changes, backed by enough real outcomes."), this);
    outer->addWidget(group_);
    QVBoxLayout* content = group_->content();

    auto* pickerRow = new QHBoxLayout();
    pickerRow->setSpacing(8);
    pickerRow->addWidget(
        tintedLabel(QStringLiteral("Weekly review"), assignmentFont(12), assignmentToken(OS::text(), this), this));
    review_ = new QComboBox(this);
    review_->setAccessibleName(QStringLiteral("Weekly review"));
    review_->setMaximumWidth(380);
    for (const auto& [label, value] : kReviews) review_->addItem(QString::fromUtf8(label), QString::fromUtf8(value));
    connect(review_, &QComboBox::activated, this,
            [this](int index) { setGrowthMode(review_->itemData(index).toString().toStdString()); });
    pickerRow->addWidget(review_, 1);
    pickerRow->addStretch(0);
    content->addLayout(pickerRow);

    percentNote_ = tintedLabel(QStringLiteral("Weekly share adjustments apply only to percentage distribution."),
                               assignmentFont(12), assignmentToken(OS::dim(), this), this);
    percentNote_->setWordWrap(true);
    content->addWidget(percentNote_);

    block_ = new QWidget(this);
    auto* column = new QVBoxLayout(block_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* steppers = new QHBoxLayout();
    steppers->setSpacing(24);
    sample_ = new QSpinBox(block_);
    sample_->setPrefix(QStringLiteral("At least "));
    sample_->setSuffix(QStringLiteral(" opportunities per person"));
    sample_->setRange(20, 200);
    sample_->setSingleStep(5);
    step_ = new QSpinBox(block_);
    step_->setPrefix(QStringLiteral("Up to "));
    step_->setSuffix(QStringLiteral(" percentage points per week"));
    step_->setRange(1, 10);
    for (QSpinBox* box : {sample_, step_}) {
        box->setFont(assignmentFont(12));
        box->setKeyboardTracking(false);
        steppers->addWidget(box);
    }
    steppers->addStretch(1);
    connect(sample_, &QSpinBox::valueChanged, this, [this](int v) {
        AssignmentPlan plan = editor_.plan();
        plan.growth.minSample = v;
        editor_.setPlan(std::move(plan));
    });
    connect(step_, &QSpinBox::valueChanged, this, [this](int v) {
        AssignmentPlan plan = editor_.plan();
        plan.growth.maxStep = v;
        editor_.setPlan(std::move(plan));
    });
    column->addLayout(steppers);
    explain_ = tintedLabel({}, assignmentFont(12), assignmentToken(OS::dim(), this), block_);
    explain_->setWordWrap(true);
    column->addWidget(explain_);
    evidenceRows_ = new QVBoxLayout();
    evidenceRows_->setSpacing(6);
    column->addLayout(evidenceRows_);
    suggestion_ = tintedLabel({}, assignmentFont(12), assignmentToken(OS::text(), this), block_);
    suggestion_->setWordWrap(true);
    column->addWidget(suggestion_);
    use_ = new AssignmentButton({.glyph = {},
                                 .text = QStringLiteral("Use this suggestion"),
                                 .font = assignmentFont(12, QFont::Medium),
                                 .ink = [](const QWidget* w) { return assignmentToken(OS::text(), w); },
                                 .fill = [](const QWidget* w) { return assignmentToken(OS::field(), w); }},
                                OSFeedbackShape::rounded(8), block_);
    connect(use_, &QAbstractButton::clicked, this, [this] { useSuggestion(); });
    column->addWidget(use_, 0, Qt::AlignLeft);
    auto* foot = tintedLabel(
        QStringLiteral("Automatic reviews run before the next assignment when a week is due. Results describe "
                       "observed outcomes; lead quality can differ. Locked shares and minimums protect your newer "
                       "teammates."),
        assignmentFont(11), assignmentToken(OS::faint(), this), block_);
    foot->setWordWrap(true);
    column->addWidget(foot);
    content->addWidget(block_);

    watch_ = editor_.observe([this] { refresh(); });
    refresh();
}

void AssignmentGrowthPanel::setGrowthMode(const std::string& mode) {
    AssignmentPlan plan = editor_.plan();
    plan.growth.mode = mode;
    editor_.setPlan(std::move(plan));
}

std::vector<AssignmentGrowthPanel::EvidenceLine> AssignmentGrowthPanel::evidence() const {
    std::vector<EvidenceLine> out;
    const auto& snapshot = editor_.snapshot();
    if (!snapshot) return out;
    const auto found = snapshot->evidence.find(editor_.slot());
    if (found == snapshot->evidence.end()) return out;
    const QString outcome = editor_.slot() == "setter" ? QStringLiteral("booked") : QStringLiteral("paid");
    for (const AssignmentEvidence& e : found->second) {
        const auto person = editor_.person(e.id);
        out.push_back({person ? QString::fromStdString(person->name) : QStringLiteral("Teammate"),
                       QString::number(e.wins) + QStringLiteral(" / ") + QString::number(e.sample) + ' ' + outcome,
                       e.sample < editor_.plan().growth.minSample ? QStringLiteral("Still gathering evidence")
                                                                  : QStringLiteral("Ready for review")});
    }
    return out;
}

QString AssignmentGrowthPanel::suggestionText() const {
    const auto& snapshot = editor_.snapshot();
    const auto s = snapshot ? snapshot->recommendation(editor_.slot()) : std::nullopt;
    if (!s) return QString::fromUtf8(kNoSuggestion);
    const auto from = editor_.person(s->from);
    const auto to = editor_.person(s->to);
    return QStringLiteral("Suggested: move ") + QString::number(s->points) + QStringLiteral(" points from ") +
           (from ? QString::fromStdString(from->name) : QStringLiteral("one teammate")) + QStringLiteral(" to ") +
           (to ? QString::fromStdString(to->name) : QStringLiteral("another teammate")) + QStringLiteral(". ") +
           QString::fromStdString(s->reason);
}

void AssignmentGrowthPanel::useSuggestion() {
    const auto& snapshot = editor_.snapshot();
    const auto s = snapshot ? snapshot->recommendation(editor_.slot()) : std::nullopt;
    if (!s || editor_.dirty()) return;
    AssignmentPlan plan = editor_.plan();
    for (AssignmentMember& m : plan.members) {
        const auto share = s->shares.find(m.id);
        if (share != s->shares.end()) m.share = int(share->second);
    }
    editor_.setPlan(std::move(plan));
}

void AssignmentGrowthPanel::refresh() {
    const AssignmentPlan& plan = editor_.plan();
    {
        const QSignalBlocker quiet(review_);
        const int at = review_->findData(QString::fromStdString(plan.growth.mode));
        review_->setCurrentIndex(at);
    }
    percentNote_->setVisible(plan.mode != "percent");
    block_->setVisible(plan.growth.mode != "off");
    {
        const QSignalBlocker quietSample(sample_), quietStep(step_);
        sample_->setValue(plan.growth.minSample);
        step_->setValue(plan.growth.maxStep);
    }
    explain_->setText(editor_.slot() == "setter"
                          ? QStringLiteral("Reviews automatically assigned leads from a four-week cohort ending seven "
                                           "days ago, and whether they booked. New leads get time to convert before "
                                           "they count.")
                          : QStringLiteral("Reviews mature bookings with recorded lead attendance and verified, "
                                           "attributed payments. Unknown attendance and unverified sales are "
                                           "excluded."));
    while (QLayoutItem* item = evidenceRows_->takeAt(0)) {
        // A row waiting for deletion is still drawn: hide it now.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const EvidenceLine& line : evidence()) {
        auto* row = new QWidget(block_);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(10);
        h->addWidget(tintedLabel(line.name, assignmentFont(11.5), assignmentToken(OS::text(), this), row));
        h->addStretch(1);
        h->addWidget(tintedLabel(line.counts, OS::tavikNumber(11.5), assignmentToken(OS::text(), this), row));
        h->addWidget(tintedLabel(line.status, assignmentFont(11.5), assignmentToken(OS::faint(), this), row));
        row->setAccessibleName(line.name + ' ' + line.counts + ' ' + line.status);
        evidenceRows_->addWidget(row);
    }
    const auto& snapshot = editor_.snapshot();
    const bool suggested = snapshot && snapshot->recommendation(editor_.slot());
    suggestion_->setText(suggestionText());
    QPalette pal = suggestion_->palette();
    pal.setColor(QPalette::WindowText, assignmentToken(suggested ? OS::text() : OS::dim(), this));
    suggestion_->setPalette(pal);
    use_->setVisible(suggested);
    use_->setEnabled(!editor_.dirty());
}

}  // namespace tavik
