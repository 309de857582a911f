#include "ui/messaging/inbox_bulk_bar.h"

#include "core/messaging/inbox_filter_panel_model.h"
#include "core/messaging/inbox_icon_catalog.h"
#include "core/messaging/lead_services.h"
#include "core/team/team_store.h"
#include "ui/design/design_environment.h"
#include "ui/design/field_sheet.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_hairline.h"
#include "ui/design/os_popover.h"
#include "ui/design/row_menu.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/inbox_model_signal.h"
#include "ui/messaging/tag_glyph.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace tavik {
namespace {

const QFont& bulkRowFont() {
    static const QFont font = OS::tavikText(12.5);
    return font;
}

// One tag of the picker: its glyph and label; the whole row takes the click.
class BulkTagRow : public OSButton {
public:
    BulkTagRow(const TagRecord& tag, std::function<void()> tap, QWidget* parent)
        : OSButton(parent),
          label_(QString::fromStdString(tag.label)),
          glyph_(QString::fromStdString(InboxIconCatalog::tagAsset(tag.label).value_or("tag"))) {
        useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = true});
        setAccessibleName(label_);
        setFixedHeight(int(std::ceil(std::max(16.0, QFontMetricsF(bulkRowFont()).height()) + 14)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] { tap(); });
    }
    const QString& label() const { return label_; }

protected:
    void paintLabel(QPainter& p, const QRectF& r) override {
        const QRectF line = r.adjusted(12, 7, -12, -7);
        const QColor ink = DesignEnvironment::resolve(OS::text(), this);
        TagGlyph::paint(p, QRectF(line.left(), line.center().y() - 8, 16, 16), glyph_, 16, QStringLiteral("tag"), ink);
        p.setFont(bulkRowFont());
        p.setPen(ink);
        const QRectF text = line.adjusted(24, 0, 0, 0);
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(bulkRowFont()).elidedText(label_, Qt::ElideRight, text.width()));
    }

private:
    QString label_;
    QString glyph_;
};

}  // namespace

BulkTagPicker::BulkTagPicker(std::function<void(const std::string&)> apply, QWidget* parent)
    : QWidget(parent), apply_(std::move(apply)) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QStringLiteral("Tag every selected thread"));
    field_->setFont(OS::tavikText(13));
    field_->setStyleSheet(FieldSheet::of(this, 8, 8, 10));
    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
    auto* fieldBox = new QVBoxLayout;
    fieldBox->setContentsMargins(12, 12, 12, 12);
    fieldBox->addWidget(field_);
    column->addLayout(fieldBox);

    rule_ = new OSHairline(this);
    column->addWidget(rule_);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    list_ = new QWidget;
    rows_ = new QVBoxLayout(list_);
    rows_->setContentsMargins(0, 4, 0, 4);
    rows_->setSpacing(0);
    scroll_->setWidget(list_);
    // The popover's paper shows through the list.
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll_);
    tagsWatch_ = LeadServices::onTagsChanged([this] { MainThread::post(guard_, [this] { refresh(); }); });
    refresh();
}

void BulkTagPicker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Each opening reads the catalogue, then puts the caret in the field.
    LeadServices::reloadTags();
    refresh();
    field_->setFocus();
}

QStringList BulkTagPicker::listed() const {
    QStringList labels;
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* row = dynamic_cast<BulkTagRow*>(rows_->itemAt(i)->widget())) labels.append(row->label());
    return labels;
}

bool BulkTagPicker::pick(const QString& label) {
    for (int i = 0; i < rows_->count(); ++i)
        if (auto* row = dynamic_cast<BulkTagRow*>(rows_->itemAt(i)->widget()); row && row->label() == label) {
            row->click();
            return true;
        }
    return false;
}

void BulkTagPicker::refresh() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();  // a row may be running its own click
        }
        delete item;
    }
    const auto found = InboxBulkBarModel::pickerMatches(LeadServices::allTags(), field_->text().toStdString());
    int height = 8;
    for (const TagRecord& tag : found) {
        auto* row = new BulkTagRow(
            tag, [this, label = tag.label] { apply_(label); }, list_);
        rows_->addWidget(row);
        row->show();
        height += row->height();
    }
    // Nothing found: the picker shrinks to its field.
    rule_->setVisible(!found.empty());
    scroll_->setVisible(!found.empty());
    scroll_->setFixedHeight(std::min(kListMax, height));
    adjustSize();
}

void BulkTagPicker::submit() {
    if (const auto text = InboxBulkBarModel::submitted(field_->text().toStdString())) apply_(*text);
}

InboxBulkBar::InboxBulkBar(InboxModel& model, QWidget* parent) : InboxBulkBar(model, TeamStore::shared(), parent) {}

InboxBulkBar::InboxBulkBar(InboxModel& model, TeamStore& team, QWidget* parent)
    : QWidget(parent), model_(model), team_(team), modelSignal_(new InboxModelSignal(model, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(8);
    count_ = new QLabel(this);
    count_->setFont(OS::tavikText(12, QFont::Medium));
    QPalette palette = count_->palette();
    palette.setColor(QPalette::WindowText, DesignEnvironment::resolve(OS::text(), this));
    count_->setPalette(palette);
    row->addWidget(count_);
    row->addStretch(1);
    stage_ = barButton(QStringLiteral("Stage"), QStringLiteral("arrow.right.circle"));
    connect(stage_, &QAbstractButton::clicked, this, [this] { popMenu(buildStageMenu(), stage_); });
    tag_ = barButton(QStringLiteral("Tag"), QStringLiteral("tag"));
    connect(tag_, &QAbstractButton::clicked, this, [this] { openTagPicker(); });
    setter_ = barButton(QStringLiteral("Setter"), QStringLiteral("person"));
    connect(setter_, &QAbstractButton::clicked, this, [this] { popMenu(buildSetterMenu(), setter_); });
    done_ = barButton(QStringLiteral("Done"), QStringLiteral("xmark"));
    connect(done_, &QAbstractButton::clicked, this, [this] { model_.clearMarks(); });
    for (OSButton* button : {stage_, tag_, setter_, done_}) row->addWidget(button);
    connect(modelSignal_, &InboxModelSignal::changed, this, [this] { refresh(); });
    refresh();
}

OSButton* InboxBulkBar::barButton(const QString& title, const QString& symbol) {
    auto* button = new OSButton(this);
    button->useFeedback({.shape = OSFeedbackShape::capsule(), .hover = true});
    button->setHitShape(OSFeedbackShape::capsule());
    button->setAccessibleName(title);
    const QFont font = OS::tavikText(11.5, QFont::DemiBold);
    const QFontMetricsF m(font);
    button->setFixedSize(int(std::ceil(10 + 4 + m.horizontalAdvance(title) + 18)), int(std::ceil(m.height() + 10)));
    button->setLabelPainter([button, title, symbol, font](QPainter& p, const QRectF& r) {
        const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), button), 1));
        p.setBrush(DesignEnvironment::resolve(OS::field(), button));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const QColor ink = DesignEnvironment::resolve(OS::dim(), button);
        const QRectF line = r.adjusted(9, 5, -9, -5);
        SymbolView::paint(p, symbol, 10, ink, QRectF(line.left(), line.center().y() - 5, 10, 10));
        p.setFont(font);
        p.setPen(ink);
        p.drawText(line.adjusted(14, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    });
    return button;
}

void InboxBulkBar::refresh() {
    count_->setText(QString::fromStdString(InboxBulkBarModel::countText(model_.marked().size())));
}

void InboxBulkBar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The setter menu lists the members active now.
    team_.load();
}

void InboxBulkBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DesignEnvironment::resolve(OS::paper(), this));
    p.fillRect(QRectF(0, 0, width(), 0.5), OS::hairline());
}

QMenu* InboxBulkBar::buildStageMenu() {
    const auto stages = InboxBulkBarModel::stageItems();
    std::vector<RowMenu::Item> items;
    for (const auto& [key, label] : stages) items.push_back({QString::fromStdString(label), QString(), false});
    return RowMenu::build(items, [this, stages](int index) { model_.bulkStage(stages[std::size_t(index)].first); });
}

QMenu* InboxBulkBar::buildSetterMenu() {
    const auto setters = InboxBulkBarModel::setterItems(team_.members());
    std::vector<RowMenu::Item> items;
    for (const auto& item : setters) items.push_back({QString::fromStdString(item.title), QString(), false});
    return RowMenu::build(items, [this, setters](int index) {
        model_.bulkAssign(setters[std::size_t(index)].memberId, TeamSlot::setter);
    });
}

void InboxBulkBar::popMenu(QMenu* menu, QWidget* under) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(under->mapToGlobal(QPoint(0, under->height() + 4)));
}

void InboxBulkBar::openTagPicker() {
    if (tagging_) tagging_->close();
    auto* picker = new BulkTagPicker([this](const std::string& tag) {
        model_.bulkTag(tag);
        if (tagging_) tagging_->close();
    });
    tagging_ = OSPopover::open(tag_, picker, OSPopover::Edge::top);
}

BulkTagPicker* InboxBulkBar::tagPicker() const {
    return tagging_ ? qobject_cast<BulkTagPicker*>(tagging_->content()) : nullptr;
}

}  // namespace tavik
