#include "ui/leads/tag_picker.h"

#include "core/leads/tag_picker_model.h"
#include "core/leads/tag_rules.h"
#include "core/util/utf8.h"
#include "ui/design/design_environment.h"
#include "ui/design/field_sheet.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/symbol_view.h"
#include "ui/leads/tag_row.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tavik {
namespace {

QString createRowText(const std::string& typed) {
    return QString::fromUtf8("Create \u201C") + QString::fromStdString(typed) + QString::fromUtf8("\u201D");
}

}  // namespace

TagPicker::TagPicker(std::string personId, std::vector<TagRecord> mine, std::function<void()> changed, TagViewEnv env,
                     QWidget* parent)
    : QWidget(parent), personId_(std::move(personId)), mine_(std::move(mine)), changed_(std::move(changed)), env_(env) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    query_ = new QLineEdit(this);
    query_->setPlaceholderText(QStringLiteral("Tag this person"));
    query_->setFont(OS::bodyFont());
    connect(query_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(query_, &QLineEdit::returnPressed, this, [this] { commit(); });
    column->addWidget(query_);

    separator_ = new QWidget(this);
    separator_->setFixedHeight(1);
    separator_->setAutoFillBackground(true);
    column->addWidget(separator_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    list_ = new QWidget;
    listColumn_ = new QVBoxLayout(list_);
    listColumn_->setContentsMargins(0, 0, 0, 0);
    listColumn_->setSpacing(0);
    scroll_->setWidget(list_);
    column->addWidget(scroll_);

    ruleBlock_ = new QWidget(this);
    auto* rule = new QVBoxLayout(ruleBlock_);
    rule->setContentsMargins(0, 4, 0, 0);
    rule->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    // The star burst the program marks the assistant's work with.
    header->addWidget(new SymbolView(QStringLiteral("sparkle"), 11, OS::violet(), ruleBlock_));
    auto* headerText = new QLabel(QStringLiteral("Let Tavik decide who gets it"), ruleBlock_);
    headerText->setObjectName("ruleHeader");
    headerText->setFont(OS::metaFont());
    header->addWidget(headerText, 1);
    rule->addLayout(header);
    rule_ = new QLineEdit(ruleBlock_);
    rule_->setPlaceholderText(QStringLiteral("e.g. they confirmed a budget over 5k"));
    rule_->setFont(OS::bodyFont());
    connect(rule_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(rule_, &QLineEdit::returnPressed, this, [this] {
        if (!rule_->text().isEmpty() && TagRules::available()) createRule();
    });
    rule->addWidget(rule_);
    ruleButton_ = new OSButton(ruleBlock_);
    ruleButton_->useFeedback({.shape = OSFeedbackShape::rounded(7), .hover = true});
    ruleButton_->setFixedHeight(26);
    ruleButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ruleButton_->setLabelPainter([this](QPainter& p, const QRectF& r) {
        p.setFont(OS::bodyFont());
        p.setPen(OS::blue());
        p.drawText(r.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(OS::bodyFont())
                       .elidedText(ruleButton_->accessibleName(), Qt::ElideMiddle, int(r.width()) - 16));
    });
    connect(ruleButton_, &QAbstractButton::clicked, this, [this] { createRule(); });
    rule->addWidget(ruleButton_);
    column->addWidget(ruleBlock_);

    hint_ = new QLabel(QStringLiteral("No tags yet. Type one and press Return."), this);
    hint_->setWordWrap(true);
    hint_->setFont(OS::metaFont());
    column->addWidget(hint_);

    catalogueChanged_ = env_.store.observe([this] {
        // Told on whichever thread loaded the catalogue.
        MainThread::post(guard_, [this] { refresh(); });
    });
    restyle();
    refresh();
}

void TagPicker::setMine(std::vector<TagRecord> mine) {
    if (mine == mine_) return;
    mine_ = std::move(mine);
    refresh();
}

std::vector<TagRecord> TagPicker::matches() const {
    return TagPickerModel::matches(env_.store.all(), mine_, query_->text().toStdString());
}

bool TagPicker::canCreate() const {
    return TagPickerModel::canCreate(env_.store.all(), mine_, query_->text().toStdString());
}

QString TagPicker::query() const { return query_->text(); }
void TagPicker::setQuery(const QString& query) { query_->setText(query); }

void TagPicker::apply(const std::string& label) {
    env_.store.add(label, personId_);  // a refusal shows as the tag not appearing
    if (env_.learn) env_.learn(label, personId_);
    query_->clear();
    if (changed_) changed_();
}

void TagPicker::commit() {
    const auto label = TagPickerModel::commitLabel(env_.store.all(), mine_, query_->text().toStdString());
    if (!label) return;
    apply(*label);
}

void TagPicker::createRule() {
    if (!TagRules::available()) return;
    const std::string typed = utf8::trimmed(query_->text().toStdString());
    // The strip's reload guards itself, so a sweep that ends after the
    // picker closed still refreshes a strip that is there.
    const auto created = TagRules::create(typed, rule_->text().toStdString(), changed_, env_.lead);
    if (!created) return;  // both texts stay for another try
    query_->clear();
    rule_->clear();
    if (changed_) changed_();
}

std::vector<TagRow*> TagPicker::rows() const {
    std::vector<TagRow*> out;
    for (int i = 0; i < listColumn_->count(); ++i)
        if (auto* row = qobject_cast<TagRow*>(listColumn_->itemAt(i)->widget())) out.push_back(row);
    return out;
}

QWidget* TagPicker::ruleBlock() const { return ruleBlock_->isHidden() ? nullptr : ruleBlock_; }

void TagPicker::refresh() {
    const std::vector<TagRecord> all = env_.store.all();
    const std::string typed = utf8::trimmed(query_->text().toStdString());
    const std::vector<TagRecord> found = TagPickerModel::matches(all, mine_, typed);
    const bool creates = TagPickerModel::canCreate(all, mine_, typed);
    const bool listing = creates || !found.empty();

    while (QLayoutItem* item = listColumn_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();  // a row may be running its own click
        }
        delete item;
    }
    if (creates)
        listColumn_->addWidget(new TagRow(
            QStringLiteral("plus.circle"), createRowText(typed), [this, typed] { apply(typed); }, list_));
    for (const TagRecord& tag : found)
        listColumn_->addWidget(new TagRow(
            QStringLiteral("tag"), QString::fromStdString(tag.label), [this, label = tag.label] { apply(label); },
            list_));
    // Rows added to a list already on screen show at once, not on the next turn of the loop.
    for (TagRow* row : rows()) row->show();
    const int rowsHeight = int(listColumn_->count() * TagRow::kHeight);
    scroll_->setFixedHeight(std::min(kListMaxHeight, rowsHeight));

    separator_->setVisible(listing);
    scroll_->setVisible(listing);
    ruleBlock_->setVisible(listing && !typed.empty());
    const bool ruleReady = TagPickerModel::ruleReady(rule_->text().toStdString());
    ruleButton_->setVisible(ruleReady);
    ruleButton_->setAccessibleName(createRowText(typed) + QStringLiteral(" as a rule"));
    ruleButton_->setEnabled(TagRules::available());
    ruleButton_->setToolTip(TagRules::available() ? QString() : QString::fromStdString(TagRules::unavailableReason()));
    hint_->setVisible(!listing && typed.empty() && all.empty());
    layout()->activate();
    adjustSize();
    if (QWidget* popup = window(); popup != this && popup->layout()) {
        popup->layout()->invalidate();
        popup->layout()->activate();
    }
}

void TagPicker::restyle() {
    const QString sheet = FieldSheet::of(this, 7, 5, 8);
    query_->setStyleSheet(sheet);
    rule_->setStyleSheet(sheet);
    QPalette sep = separator_->palette();
    sep.setColor(QPalette::Window, DesignEnvironment::resolve(OS::fieldRim(), this));
    separator_->setPalette(sep);
    for (QLabel* label : {hint_, ruleBlock_->findChild<QLabel*>("ruleHeader")}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, DesignEnvironment::resolve(label == hint_ ? OS::faint() : OS::dim(), this));
        label->setPalette(pal);
    }
    QPalette paper = palette();
    paper.setColor(QPalette::Window, DesignEnvironment::resolve(OS::paper(), this));
    setPalette(paper);
    setAutoFillBackground(true);
    scroll_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
}

void TagPicker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    restyle();
    if (opened_) return;
    opened_ = true;
    // Each opening starts from the catalogue as stored, then the query has the keys.
    env_.store.loadAll();
    refresh();
    query_->setFocus(Qt::PopupFocusReason);
}

bool TagPicker::event(QEvent* e) {
    if (e->type() == DesignEnvironment::changedEvent()) restyle();
    return QWidget::event(e);
}

}  // namespace tavik
