#include "ui/messaging/inbox_filter_panel.h"

#include "core/messaging/inbox_alerts.h"
#include "core/messaging/inbox_presets.h"
#include "core/messaging/lead_services.h"
#include "core/team/team_store.h"
#include "core/util/notification_center.h"
#include "ui/account/toggle_switch.h"
#include "ui/design/design_environment.h"
#include "ui/design/field_sheet.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_hairline.h"
#include "ui/design/os_pill_button.h"
#include "ui/design/os_popover.h"
#include "ui/design/os_text_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"
#include "ui/messaging/flow_chips.h"
#include "ui/messaging/group_chip.h"
#include "ui/messaging/hidden_threads.h"
#include "ui/messaging/inbox_model_signal.h"
#include "ui/messaging/preset_chip.h"
#include "ui/messaging/stage_color.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace tavik {
namespace {

// A text button of the panel, in the booked stage's colour.
OSButton* panelTextButton(const QString& glyph, const QString& text, double size, QWidget* parent) {
    return OSTextButton::make(
        glyph, text, OS::tavikText(size), [](const QWidget* w) { return StageColor::of(StageTone::booked, w); },
        parent);
}

}  // namespace

InboxFilterPanel::Env InboxFilterPanel::Env::standard() {
    static InboxPresets presets;
    return {TeamStore::shared(), presets, {}};
}

InboxFilterPanel::InboxFilterPanel(InboxModel& model, QWidget* parent)
    : InboxFilterPanel(model, Env::standard(), parent) {}

InboxFilterPanel::InboxFilterPanel(InboxModel& model, Env env, QWidget* parent)
    : QWidget(parent),
      model_(model),
      env_(env),
      alertsOn_(InboxAlerts::enabled()),
      modelSignal_(new InboxModelSignal(model, this)) {
    setFixedWidth(kWidth);
    // The panel takes the focus it opens with, so no view's remove button
    // shows itself just because it came first.
    setFocusPolicy(Qt::ClickFocus);
    presets_ = env_.presets.all();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Head: the title, how many rows the list shows of the segment's, Clear.
    auto* head = new QHBoxLayout;
    head->setContentsMargins(12, 10, 12, 10);
    head->setSpacing(8);
    head->addWidget(tintedLabel(QStringLiteral("Filter"), OS::tavikText(13, QFont::Medium),
                                DesignEnvironment::resolve(OS::text(), this), this));
    head->addStretch(1);
    countLine_ = tintedLabel(QString(), OS::tavikNumber(11), DesignEnvironment::resolve(OS::faint(), this), this);
    head->addWidget(countLine_);
    clear_ = panelTextButton(QString(), QStringLiteral("Clear"), 11.5, this);
    connect(clear_, &QAbstractButton::clicked, this, [this] { writeFilter(InboxFilter{}); });
    head->addWidget(clear_);
    column->addLayout(head);
    column->addWidget(new OSHairline(this));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* sections = new QWidget;
    sections->setAutoFillBackground(false);
    auto* body = new QVBoxLayout(sections);
    body->setContentsMargins(0, 0, 0, 8);
    body->setSpacing(0);
    section(QStringLiteral("Views"), body);
    buildViews(body);
    section(QStringLiteral("Arrange"), body);
    buildArrange(body);
    section(QStringLiteral("Show"), body);
    quickColumn_ = new QVBoxLayout;
    quickColumn_->setContentsMargins(0, 4, 0, 0);
    quickColumn_->setSpacing(0);
    body->addLayout(quickColumn_);
    section(QStringLiteral("Stage"), body);
    stageColumn_ = new QVBoxLayout;
    stageColumn_->setSpacing(0);
    body->addLayout(stageColumn_);

    assigneeSection_ = new QWidget(sections);
    assigneeColumn_ = new QVBoxLayout(assigneeSection_);
    assigneeColumn_->setContentsMargins(0, 0, 0, 0);
    assigneeColumn_->setSpacing(0);
    section(QStringLiteral("Assigned to"), assigneeColumn_);
    body->addWidget(assigneeSection_);
    tagSection_ = new QWidget(sections);
    tagColumn_ = new QVBoxLayout(tagSection_);
    tagColumn_->setContentsMargins(0, 0, 0, 0);
    tagColumn_->setSpacing(0);
    section(QStringLiteral("Tags"), tagColumn_);
    body->addWidget(tagSection_);
    body->addStretch(1);
    scroll->setWidget(sections);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(scroll);
    scroll_ = scroll;
    sections_ = sections;

    column->addWidget(new OSHairline(this));
    column->addWidget(buildAlerts());
    column->addWidget(new OSHairline(this));
    hiddenDoor_ = buildHiddenDoor();
    column->addWidget(hiddenDoor_);

    connect(modelSignal_, &InboxModelSignal::changed, this, [this] { refresh(); });
    tagsWatch_ = LeadServices::onTagsChanged([this] { MainThread::post(guard_, [this] { refresh(); }); });
    teamWatch_ = env_.team.observe([this] { MainThread::post(guard_, [this] { refresh(); }); });
    presetsWatch_ = NotificationCenter::defaultCenter().addObserver(
        InboxPresets::kChanged, [this](const auto&) { MainThread::post(guard_, [this] { reloadPresets(); }); });
    rosterNotice_ = NotificationCenter::defaultCenter().addObserver(
        TeamStore::kChanged, [this](const auto&) { MainThread::post(guard_, [this] { reloadPresets(); }); });
    refresh();
}

void InboxFilterPanel::section(const QString& title, QVBoxLayout* into) {
    QFont font = OS::tavikText(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    QLabel* label = tintedLabel(title.toUpper(), font, DesignEnvironment::resolve(OS::faint(), this), this);
    label->setContentsMargins(12, 12, 12, 5);
    into->addWidget(label);
}

void InboxFilterPanel::buildViews(QVBoxLayout* column) {
    viewsColumn_ = new QWidget(this);
    auto* views = new QVBoxLayout(viewsColumn_);
    views->setContentsMargins(0, 0, 0, 4);
    views->setSpacing(6);
    presetFlow_ = new FlowChips(viewsColumn_);
    presetFlow_->setContentsMargins(12, 0, 12, 0);
    views->addWidget(presetFlow_);
    saveView_ = panelTextButton(QStringLiteral("plus"), QStringLiteral("Save this view"), 11, viewsColumn_);
    connect(saveView_, &QAbstractButton::clicked, this, [this] { openNaming(); });
    auto* saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(12, 0, 12, 0);
    saveRow->addWidget(saveView_);
    saveRow->addStretch(1);
    views->addLayout(saveRow);
    column->addWidget(viewsColumn_);
}

void InboxFilterPanel::buildArrange(QVBoxLayout* column) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 0, 12, 4);
    row->setSpacing(6);
    for (InboxGrouping g : InboxFilterPanelModel::kArrange) {
        auto* chip = new GroupChip(
            g, model_.grouping() == g, [this, g] { model_.setGrouping(g); }, this);
        groupChips_.push_back(chip);
        row->addWidget(chip);
    }
    row->addStretch(1);
    column->addLayout(row);
}

QWidget* InboxFilterPanel::buildAlerts() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 9, 12, 9);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    alertsSwitch_ = new ToggleSwitch(StageColor::of(StageTone::booked, this), box);
    alertsSwitch_->setFixedSize(30, 17);  // the small switch
    alertsSwitch_->setCheckable(true);
    alertsSwitch_->setChecked(alertsOn_);
    alertsSwitch_->setAccessibleName(QStringLiteral("Alert me"));
    connect(alertsSwitch_, &QAbstractButton::clicked, this, [this](bool on) { switchAlerts(on); });
    row->addWidget(alertsSwitch_, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(1);
    words->addWidget(
        tintedLabel(QStringLiteral("Alert me"), OS::tavikText(11.5), DesignEnvironment::resolve(OS::dim(), this), box));
    QLabel* about = tintedLabel(QStringLiteral("Windows closing, leads going cold, and questions Tavik hands back."),
                                OS::tavikText(10), DesignEnvironment::resolve(OS::faint(), this), box);
    about->setWordWrap(true);
    words->addWidget(about);
    row->addLayout(words, 1);
    column->addLayout(row);
    alertNote_ = tintedLabel(QString(), OS::tavikText(10), StageColor::of(StageTone::warn, this), box);
    alertNote_->setWordWrap(true);
    column->addWidget(alertNote_);
    showAlertNote();
    return box;
}

OSButton* InboxFilterPanel::buildHiddenDoor() {
    auto* door = new OSButton(this);
    door->useFeedback({.shape = OSFeedbackShape::rounded(8), .hover = true});
    door->setAccessibleName(QStringLiteral("Hidden from the inbox"));
    const QFont font = OS::tavikText(11);
    door->setFixedHeight(int(std::ceil(QFontMetricsF(font).height() + 18)));
    door->setLabelPainter([door, font](QPainter& p, const QRectF& r) {
        const QColor ink = DesignEnvironment::resolve(OS::faint(), door);
        const QRectF line = r.adjusted(12, 9, -12, -9);
        SymbolView::paint(p, QStringLiteral("eye.slash"), 10, ink, QRectF(line.left(), line.center().y() - 5, 10, 10));
        p.setFont(font);
        p.setPen(ink);
        p.drawText(line.adjusted(16, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Hidden from the inbox"));
        SymbolView::paint(p, QStringLiteral("chevron.right"), 8, ink,
                          QRectF(line.right() - 8, line.center().y() - 4, 8, 8));
    });
    connect(door, &QAbstractButton::clicked, this, [this] { openHidden(); });
    return door;
}

std::vector<PresetChip*> InboxFilterPanel::presetChips() const {
    std::vector<PresetChip*> chips;
    for (QWidget* w : presetFlow_->chips())
        if (auto* chip = qobject_cast<PresetChip*>(w)) chips.push_back(chip);
    return chips;
}

void InboxFilterPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    setFocus();
    // Each opening reads the catalogue, the roster and the views afresh, in
    // that order.
    LeadServices::reloadTags();
    env_.team.load();
    reloadPresets();
}

void InboxFilterPanel::reloadPresets() {
    presets_ = env_.presets.all();
    shownViews_.clear();  // the chips are built again
    refresh();
}

void InboxFilterPanel::writeFilter(InboxFilter filter) { model_.setFilter(std::move(filter)); }

void InboxFilterPanel::syncRows(std::vector<FilterRow*>& rows, QVBoxLayout* into,
                                const std::vector<FilterRowSpec>& specs, FilterRow::Shape shape,
                                const std::function<void(const std::string&)>& tap) {
    bool same = rows.size() == specs.size();
    for (std::size_t i = 0; same && i < specs.size(); ++i) same = rows[i]->spec().key == specs[i].key;
    if (same) {
        // Counts and marks change in place; only a new set of rows is built again.
        for (std::size_t i = 0; i < specs.size(); ++i) rows[i]->setSpec(specs[i]);
        return;
    }
    for (FilterRow* row : rows) {
        row->hide();
        row->deleteLater();
    }
    rows.clear();
    for (const FilterRowSpec& spec : specs) {
        auto* row = new FilterRow(
            spec, shape, [tap, key = spec.key] { tap(key); }, into->parentWidget());
        rows.push_back(row);
        into->addWidget(row);
    }
}

void InboxFilterPanel::refresh() {
    const InboxFilter& filter = model_.filter();
    const InboxFacets& facets = model_.facets();
    countLine_->setText(QString::fromStdString(InboxFilterPanelModel::countLine(model_.rows().size(), facets.total)));
    clear_->setVisible(filter.isOn());
    refreshViews();
    for (GroupChip* chip : groupChips_) chip->setOn(chip->grouping() == model_.grouping());

    std::vector<FilterRowSpec> quick;
    for (auto which : InboxFilterPanelModel::kQuick)
        quick.push_back(InboxFilterPanelModel::quick(which, filter, facets));
    // The quick rows are keyed by their place, so the tap flips that condition.
    for (std::size_t i = 0; i < quick.size(); ++i) quick[i].key = std::to_string(i);
    syncRows(quickRows_, quickColumn_, quick, FilterRow::Shape::check, [this](const std::string& key) {
        writeFilter(InboxFilterPanelModel::flip(model_.filter(), InboxFilterPanelModel::kQuick[std::stoul(key)]));
    });
    syncRows(stageRows_, stageColumn_, InboxFilterPanelModel::stages(filter, facets), FilterRow::Shape::check,
             [this](const std::string& key) { writeFilter(InboxFilterPanelModel::toggleStage(model_.filter(), key)); });

    const auto assignees = InboxFilterPanelModel::assignees(env_.team.members(), filter, facets);
    assigneeSection_->setVisible(!assignees.empty());
    syncRows(assigneeRows_, assigneeColumn_, assignees, FilterRow::Shape::radio, [this](const std::string& key) {
        writeFilter(InboxFilterPanelModel::chooseAssignee(model_.filter(), key));
    });
    const auto tags = InboxFilterPanelModel::tags(LeadServices::allTags(), filter, facets);
    tagSection_->setVisible(!tags.empty());
    syncRows(tagRows_, tagColumn_, tags, FilterRow::Shape::check,
             [this](const std::string& key) { writeFilter(InboxFilterPanelModel::toggleTag(model_.filter(), key)); });
    // The sections scroll once they pass the panel's height.
    scroll_->setFixedHeight(std::min(kScrollMax, sections_->sizeHint().height()));
}

void InboxFilterPanel::refreshViews() {
    const auto chosen =
        InboxFilterPanelModel::chosenView(presets_, [this](const InboxPreset& view) { return model_.matches(view); });
    saveView_->setVisible(InboxFilterPanelModel::offersSave(model_.filter(), chosen.has_value()));
    std::vector<std::string> shown;
    for (const InboxPreset& view : presets_) shown.push_back(view.id);
    shown.push_back(chosen.value_or(std::string()));
    if (shown == shownViews_) return;
    shownViews_ = std::move(shown);
    QList<QWidget*> chips;
    for (const InboxPreset& view : presets_) {
        std::function<void()> remove;
        if (!view.builtIn)
            remove = [this, id = view.id] {
                env_.presets.remove(id);
                reloadPresets();
            };
        chips.append(new PresetChip(
            view, chosen == view.id, [this, view] { model_.apply(view); }, std::move(remove), presetFlow_));
    }
    presetFlow_->setChips(chips);
}

void InboxFilterPanel::openNaming() {
    if (naming_) naming_->close();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(13, 13, 13, 13);
    column->setSpacing(9);
    column->addWidget(tintedLabel(QStringLiteral("Name this view"), OS::tavikText(12, QFont::Medium),
                                  DesignEnvironment::resolve(OS::text(), this), content));
    nameField_ = new QLineEdit(content);
    nameField_->setPlaceholderText(QStringLiteral("Qualified, no reply"));
    nameField_->setFont(OS::tavikText(12.5));
    nameField_->setFixedSize(200, 30);
    nameField_->setStyleSheet(FieldSheet::of(this, 7, 0, 9));
    connect(nameField_, &QLineEdit::returnPressed, this, [this] { commitName(); });
    column->addWidget(nameField_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* save = new OSPillButton(
        {.glyph = QStringLiteral("checkmark"),
         .label = QStringLiteral("Save"),
         .filled = true,
         .height = 26,
         .fontSize = 12.5},
        [this](OSPillButton::Done done) {
            done();
            commitName();
        },
        content);
    row->addWidget(save);
    column->addLayout(row);
    naming_ = OSPopover::open(viewsColumn_, content, OSPopover::Edge::trailing);
    nameField_->setFocus();
}

void InboxFilterPanel::commitName() {
    if (!naming_ || !nameField_) return;
    // The views store trims the name and refuses an empty or overlong one;
    // the popover closes either way.
    env_.presets.save(nameField_->text().toStdString(), model_.filter(), model_.grouping(), model_.segment(),
                      model_.priorityQueue(), model_.query());
    naming_->close();
    reloadPresets();
}

void InboxFilterPanel::openHidden() {
    if (hidden_) hidden_->close();
    // Every restore or exclusion there rebuilds the inbox from the store.
    std::function<void()> reload = [model = &model_] { model->reload(false); };
    QWidget* list = env_.hiddenList ? env_.hiddenList(std::move(reload)) : new HiddenThreads(std::move(reload));
    list->setFixedWidth(kHiddenWidth);
    hidden_ = OSPopover::open(hiddenDoor_, list, OSPopover::Edge::trailing);
}

void InboxFilterPanel::switchAlerts(bool on) {
    if (!on) {
        InboxAlerts::disable();
        alertsOn_ = false;
        alertNoteText_.reset();
        alertsSwitch_->setChecked(false);
        showAlertNote();
        return;
    }
    // The switch stays as it was until the answer comes; each answer is
    // shown as it arrives, so the last one wins.
    alertsSwitch_->setChecked(alertsOn_);
    InboxAlerts::enable([this, alive = std::weak_ptr<char>(alive_)](bool granted) {
        if (alive.expired()) return;
        alertsOn_ = granted;
        alertNoteText_ = InboxAlerts::note();
        alertsSwitch_->setChecked(alertsOn_);
        showAlertNote();
    });
}

void InboxFilterPanel::showAlertNote() {
    alertNote_->setText(alertNoteText_ ? QString::fromStdString(*alertNoteText_) : QString());
    alertNote_->setVisible(alertNoteText_.has_value());
}

OSPopover* InboxFilterPanel::popUp(InboxModel& model, QWidget* anchor) {
    auto* panel = new InboxFilterPanel(model);
    OSPopover* popover = OSPopover::open(anchor, panel, OSPopover::Edge::bottom);
    model.filterPanelOpen.set(true);
    QObject::connect(popover, &QObject::destroyed, [model = &model] {
        if (InboxModel::live() == model) model->filterPanelOpen.set(false);
    });
    return popover;
}

}  // namespace tavik
