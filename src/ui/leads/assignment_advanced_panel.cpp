#include "ui/leads/assignment_advanced_panel.h"

#include "core/leads/assignment_editor.h"
#include "core/leads/assignment_policy.h"
#include "core/leads/assignment_shares.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/symbols.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/assignment_pieces.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavik {

namespace {

const std::vector<std::pair<const char*, const char*>> kSources = {
    {"Any source", "any"}, {"DM", "dm"}, {"Comment", "comment"}, {"Story reply", "story_reply"}};

QComboBox* rulePicker(const QString& name, int width, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setAccessibleName(name);
    box->setFixedWidth(width);
    box->setFont(assignmentFont(12));
    return box;
}

// Selects the entry holding `value`; none when no entry holds it.
void pickValue(QComboBox* box, const std::string& value) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(QString::fromStdString(value)));
}

}  // namespace

AssignmentAdvancedPanel::AssignmentAdvancedPanel(AssignmentEditor& editor, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* group = new AssignmentGroup(QStringLiteral("When the usual split doesn\u2019t fit"), {}, this);
    outer->addWidget(group);
    QVBoxLayout* content = group->content();

    auto* fallbackRow = new QHBoxLayout();
    fallbackRow->setSpacing(8);
    fallbackRow->addWidget(tintedLabel(QStringLiteral("If everyone is paused or at capacity"), assignmentFont(12),
                                       assignmentToken(OS::text(), this), this));
    fallback_ = new QComboBox(this);
    fallback_->setAccessibleName(QStringLiteral("If everyone is paused or at capacity"));
    fallback_->addItem(QStringLiteral("Send to the owner"), QStringLiteral("owner"));
    fallback_->addItem(QStringLiteral("Leave unassigned for review"), QStringLiteral("unassigned"));
    connect(fallback_, &QComboBox::activated, this,
            [this](int i) { setFallback(fallback_->itemData(i).toString().toStdString()); });
    fallbackRow->addWidget(fallback_);
    fallbackRow->addStretch(1);
    content->addLayout(fallbackRow);
    auto* explain = tintedLabel(QStringLiteral("The owner fallback is an explicit exception to shares and capacity. "
                                               "Choose unassigned if even the owner should receive no overflow."),
                                assignmentFont(11.5), assignmentToken(OS::dim(), this), this);
    explain->setWordWrap(true);
    content->addWidget(explain);

    exceptions_ = new AssignmentDisclosure(QStringLiteral("Source and keyword exceptions"), 14, this);
    auto* rulesExplain = tintedLabel(
        QStringLiteral("Checked from top to bottom before the general split. Pauses and capacity still apply."),
        assignmentFont(11.5), assignmentToken(OS::dim(), this), this);
    rulesExplain->setWordWrap(true);
    exceptions_->content()->addWidget(rulesExplain);
    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setSpacing(8);
    exceptions_->content()->addLayout(rowsLayout_);
    add_ = new QPushButton(QStringLiteral("Add exception"), this);
    add_->setIcon(
        QIcon(Symbols::pixmap(QStringLiteral("plus"), 12, assignmentToken(OS::text(), this), devicePixelRatioF())));
    connect(add_, &QPushButton::clicked, this, [this] { addException(); });
    exceptions_->content()->addWidget(add_, 0, Qt::AlignLeft);
    content->addWidget(exceptions_);

    previewGroup_ = new AssignmentDisclosure(QStringLiteral("Preview an assignment"), 12, this);
    previewExplain_ = tintedLabel({}, assignmentFont(12), assignmentToken(OS::dim(), this), this);
    previewExplain_->setWordWrap(true);
    previewGroup_->content()->addWidget(previewExplain_);
    auto* previewRow = new QHBoxLayout();
    previewRow->setSpacing(8);
    previewSource_ = rulePicker(QStringLiteral("Source"), 170, this);
    for (const auto& [label, value] : kSources)
        if (std::string_view(value) != "any")
            previewSource_->addItem(QString::fromUtf8(label), QString::fromUtf8(value));
    connect(previewSource_, &QComboBox::activated, this,
            [this](int i) { editor_.setSource(previewSource_->itemData(i).toString().toStdString()); });
    previewRow->addWidget(previewSource_);
    opening_ = new QLineEdit(this);
    opening_->setPlaceholderText(QStringLiteral("Example: I\u2019d like to book a call"));
    opening_->setAccessibleName(QStringLiteral("Sample opening message"));
    connect(opening_, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.setOpening(text.toStdString()); });
    previewRow->addWidget(opening_, 1);
    previewButton_ = new QPushButton(QStringLiteral("Preview"), this);
    connect(previewButton_, &QPushButton::clicked, this, [this] { runPreview(); });
    previewRow->addWidget(previewButton_);
    previewGroup_->content()->addLayout(previewRow);
    previewLine_ = tintedLabel({}, assignmentFont(12), assignmentToken(OS::text(), this), this);
    previewLine_->setTextFormat(Qt::PlainText);
    previewLine_->setWordWrap(true);
    previewGroup_->content()->addWidget(previewLine_);
    content->addWidget(previewGroup_);

    watch_ = editor_.observe([this] { refresh(); });
    refresh();
}

void AssignmentAdvancedPanel::setFallback(const std::string& fallback) {
    AssignmentPlan plan = editor_.plan();
    plan.fallback = fallback;
    editor_.setPlan(std::move(plan));
}

void AssignmentAdvancedPanel::addException() {
    AssignmentPlan plan = editor_.plan();
    if (plan.members.empty() || int(plan.rules.size()) >= kMostExceptions) return;
    AssignmentException rule = AssignmentException::make();
    rule.source = "any";
    rule.target = plan.members.front().id;
    plan.rules.push_back(std::move(rule));
    editor_.setPlan(std::move(plan));
}

void AssignmentAdvancedPanel::removeException(const std::string& id) {
    AssignmentPlan plan = editor_.plan();
    std::erase_if(plan.rules, [&](const AssignmentException& r) { return r.id == id; });
    editor_.setPlan(std::move(plan));
}

void AssignmentAdvancedPanel::editRule(const std::string& id, const std::function<void(AssignmentException&)>& change) {
    AssignmentPlan plan = editor_.plan();
    for (AssignmentException& r : plan.rules)
        if (r.id == id) change(r);
    editor_.setPlan(std::move(plan));
}

void AssignmentAdvancedPanel::runPreview() {
    commit();
    editor_.previewDraft();
}

void AssignmentAdvancedPanel::commit() {
    // Read every field before writing any: a write redraws the rows.
    const std::string opening = opening_->text().toStdString();
    std::vector<std::pair<std::string, std::string>> keywords;
    for (const Row& row : rows_) keywords.emplace_back(row.id, row.keyword->text().toStdString());
    if (opening != editor_.opening()) editor_.setOpening(opening);
    AssignmentPlan plan = editor_.plan();
    bool changed = false;
    for (const auto& [id, typed] : keywords)
        for (AssignmentException& r : plan.rules)
            if (r.id == id && r.keyword != typed) {
                r.keyword = typed;
                changed = true;
            }
    if (changed) editor_.setPlan(std::move(plan));
}

void AssignmentAdvancedPanel::fillTargets(Row& row) {
    const QSignalBlocker quiet(row.target);
    row.target->clear();
    for (const AssignmentMember& m : editor_.plan().members) {
        const auto person = editor_.person(m.id);
        row.target->addItem(person ? QString::fromStdString(person->name) : QStringLiteral("Teammate"),
                            QString::fromStdString(m.id));
    }
}

void AssignmentAdvancedPanel::rebuildRows() {
    for (Row& row : rows_) {
        row.widget->hide();
        rowsLayout_->removeWidget(row.widget);
        row.widget->deleteLater();
    }
    rows_.clear();
    for (const AssignmentException& rule : editor_.plan().rules) {
        Row row;
        row.id = rule.id;
        row.widget = new QWidget(this);
        auto* h = new QHBoxLayout(row.widget);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        row.source = rulePicker(QStringLiteral("Source"), 160, row.widget);
        for (const auto& [label, value] : kSources)
            row.source->addItem(QString::fromUtf8(label), QString::fromUtf8(value));
        row.keyword = new QLineEdit(row.widget);
        row.keyword->setFont(assignmentFont(12));
        row.keyword->setPlaceholderText(QStringLiteral("Opening keyword (optional)"));
        row.keyword->setAccessibleName(row.keyword->placeholderText());
        row.target = rulePicker(QStringLiteral("Assign to"), 190, row.widget);
        row.remove = new AssignmentButton({.glyph = QStringLiteral("minus.circle"),
                                           .text = {},
                                           .font = assignmentFont(12),
                                           .ink = [](const QWidget* w) { return assignmentToken(OS::dim(), w); },
                                           .fill = {},
                                           .pad = QMargins(6, 6, 6, 6),
                                           .glyphPoints = 14},
                                          OSFeedbackShape::rounded(8), row.widget);
        row.remove->setAccessibleName(QStringLiteral("Remove"));
        h->addWidget(row.source);
        h->addWidget(row.keyword, 1);
        h->addWidget(row.target);
        h->addWidget(row.remove);
        const std::string id = rule.id;
        connect(row.source, &QComboBox::activated, this, [this, id, box = row.source](int i) {
            const std::string v = box->itemData(i).toString().toStdString();
            editRule(id, [&](AssignmentException& e) { e.source = v; });
        });
        connect(row.keyword, &QLineEdit::textEdited, this, [this, id](const QString& text) {
            const std::string v = text.toStdString();
            editRule(id, [&](AssignmentException& e) { e.keyword = v; });
        });
        connect(row.target, &QComboBox::activated, this, [this, id, box = row.target](int i) {
            const std::string v = box->itemData(i).toString().toStdString();
            editRule(id, [&](AssignmentException& e) { e.target = v; });
        });
        connect(row.remove, &QAbstractButton::clicked, this, [this, id] { removeException(id); });
        rowsLayout_->addWidget(row.widget);
        rows_.push_back(row);
    }
}

void AssignmentAdvancedPanel::refresh() {
    const AssignmentPlan& plan = editor_.plan();
    pickValue(fallback_, plan.fallback);
    // Rows are made again only when the list of exceptions changed; a row
    // being typed in keeps its field.
    bool same = rows_.size() == plan.rules.size();
    for (std::size_t i = 0; same && i < rows_.size(); ++i) same = rows_[i].id == plan.rules[i].id;
    if (!same) rebuildRows();
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const AssignmentException& rule = plan.rules[i];
        pickValue(row.source, rule.source);
        if (row.keyword->text().toStdString() != rule.keyword)
            row.keyword->setText(QString::fromStdString(rule.keyword));
        fillTargets(row);
        pickValue(row.target, rule.target);
    }
    add_->setEnabled(!plan.members.empty() && int(plan.rules.size()) < kMostExceptions);

    previewExplain_->setText(editor_.slot() == "closer"
                                 ? QStringLiteral("This preview assumes a confirmed booking and no manual handoff.")
                                 : QStringLiteral("Try a sample opening message. No lead is created or changed."));
    pickValue(previewSource_, editor_.source());
    if (opening_->text().toStdString() != editor_.opening())
        opening_->setText(QString::fromStdString(editor_.opening()));
    const auto& preview = editor_.preview();
    previewLine_->setVisible(bool(preview));
    previewLine_->setText(preview ? QString::fromStdString(*preview) : QString());
}

}  // namespace tavik
