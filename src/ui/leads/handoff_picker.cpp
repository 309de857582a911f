#include "ui/leads/handoff_picker.h"

#include "core/team/team_store.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_popover.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"
#include "ui/leads/assignment_pieces.h"
#include "ui/leads/lead_help_panel.h"
#include "ui/team/team_slot_menu.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

// Fixed colours of the header: the same in the light and the dark look.
const QColor kPickerCharcoal(24, 24, 28);
QColor pickerWhite(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

}  // namespace

LeadHandoffPicker::LeadHandoffPicker(TavikDB& db, TeamStore& team, std::string personId, std::string name,
                                     std::function<void()> changed, QWidget* parent)
    : QWidget(parent),
      db_(db),
      team_(team),
      personId_(std::move(personId)),
      name_(std::move(name)),
      changed_(std::move(changed)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, assignmentToken(OS::paper(), this));
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(16);

    // 1. The header card.
    auto* header = new RoundedSurface(
        18, [](const QWidget*) { return kPickerCharcoal; }, this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    headerRow->setSpacing(12);
    auto* titles = new QVBoxLayout();
    titles->setSpacing(5);
    titles->addWidget(
        tintedLabel(QString::fromUtf8(kTitle), OS::tavikDisplay(19, QFont::DemiBold), pickerWhite(0.92), header));
    nameLine_ = tintedLabel(QString::fromStdString(name_), assignmentFont(12), pickerWhite(0.62), header);
    nameLine_->setWordWrap(true);
    nameLine_->setMaximumHeight(int(std::ceil(QFontMetricsF(nameLine_->font()).lineSpacing() * 2)) + 1);
    titles->addWidget(nameLine_);
    headerRow->addLayout(titles, 1);
    close_ = new AssignmentButton({.glyph = QStringLiteral("xmark"),
                                   .text = {},
                                   .font = assignmentFont(11, QFont::DemiBold),
                                   .ink = [](const QWidget*) { return pickerWhite(0.92); },
                                   .fill = [](const QWidget*) { return pickerWhite(0.07); },
                                   .pad = {},
                                   .glyphPoints = 11},
                                  OSFeedbackShape::rounded(14), header);
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setFixedSize(28, 28);
    DesignEnvironment::setOnCharcoal(close_, true);
    connect(close_, &QAbstractButton::clicked, this, [this] { dismiss(); });
    headerRow->addWidget(close_, 0, Qt::AlignTop);
    column->addWidget(header);

    // 2. The slots, or the failure to read the lead.
    failure_ = new QWidget(this);
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(8);
    failureColumn->addWidget(
        tintedLabel(QString::fromUtf8(kNotLoaded), assignmentFont(12), assignmentToken(OS::dim(), this)));
    tryAgain_ = new AssignmentButton({.glyph = {},
                                      .text = QStringLiteral("Try again"),
                                      .font = assignmentFont(12, QFont::Medium),
                                      .ink = [](const QWidget* w) { return assignmentToken(OS::text(), w); },
                                      .fill = [](const QWidget* w) { return assignmentToken(OS::field(), w); },
                                      .pad = QMargins(14, 7, 14, 7)},
                                     OSFeedbackShape::rounded(18), failure_);
    connect(tryAgain_, &QAbstractButton::clicked, this, [this] { reload(); });
    failureColumn->addWidget(tryAgain_, 0, Qt::AlignLeft);
    column->addWidget(failure_);
    slots_ = new QWidget(this);
    slotsLayout_ = new QVBoxLayout(slots_);
    slotsLayout_->setContentsMargins(0, 0, 0, 0);
    slotsLayout_->setSpacing(10);
    column->addWidget(slots_);

    // 3. The note.
    auto* noteColumn = new QVBoxLayout();
    noteColumn->setSpacing(7);
    noteColumn->addWidget(tintedLabel(QStringLiteral("Handoff note \u00b7 optional"), assignmentFont(11, QFont::Medium),
                                      assignmentToken(OS::dim(), this)));
    auto* frame = new RoundedSurface(
        14, [](const QWidget* w) { return assignmentToken(OS::field(), w); }, this);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(12, 12, 12, 12);
    note_ = new QPlainTextEdit(frame);
    note_->setFrameShape(QFrame::NoFrame);
    note_->setFont(assignmentFont(12));
    note_->setTabChangesFocus(true);
    note_->setPlaceholderText(QStringLiteral("What should they know?"));
    note_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    note_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    note_->viewport()->setAutoFillBackground(false);
    note_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    note_->document()->setDocumentMargin(0);
    frameLayout->addWidget(note_);
    noteColumn->addWidget(frame);
    noteColumn->addWidget(tintedLabel(QStringLiteral("Add a note before choosing a teammate."), assignmentFont(10.5),
                                      assignmentToken(OS::faint(), this)));
    column->addLayout(noteColumn);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        fitNote();
        // The menus carry the note they save with: a new note makes new menus.
        if (!clearing_) rebuildSlots();
    });
    fitNote();

    // 4. "Assignment saved".
    savedRow_ = symbolLine(QStringLiteral("checkmark.circle.fill"), QString::fromUtf8(kSaved),
                           assignmentFont(12, QFont::Medium), assignmentToken(OS::text(), this), this);
    savedLine_ = savedRow_->findChild<QLabel*>();
    column->addWidget(savedRow_);

    // 5. "Invite to help".
    invite_ = new AssignmentButton({.glyph = QStringLiteral("person.badge.plus"),
                                    .text = QStringLiteral("Invite to help"),
                                    .font = assignmentFont(12, QFont::DemiBold),
                                    .ink = [](const QWidget* w) { return assignmentToken(OS::text(), w); },
                                    .fill = [](const QWidget* w) { return assignmentToken(OS::field(), w); },
                                    .pad = QMargins(12, 10, 12, 10)},
                                   OSFeedbackShape::rounded(22), this);
    invite_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(invite_, &QAbstractButton::clicked, this, [this] { inviteToHelp(); });
    column->addWidget(invite_);
    column->addStretch(1);

    load();
}

LeadHandoffPicker::~LeadHandoffPicker() { delete help_.data(); }

void LeadHandoffPicker::setLead(std::string personId, std::string name) {
    personId_ = std::move(personId);
    name_ = std::move(name);
    nameLine_->setText(QString::fromStdString(name_));
    load();
}

void LeadHandoffPicker::load() { read(false, true); }

void LeadHandoffPicker::reload() { read(saved_, false); }

void LeadHandoffPicker::assigned() {
    read(true, true);
    if (changed_) changed_();
}

void LeadHandoffPicker::read(bool saved, bool clearNote) {
    profile_ = ProfileQuery::load(db_, personId_);
    saved_ = saved;
    if (clearNote) {
        clearing_ = true;
        note_->clear();
        clearing_ = false;
    }
    rebuildSlots();
    refresh();
}

void LeadHandoffPicker::rebuildSlots() {
    // A menu may be running the step that rebuilds it: the old ones go later.
    for (TeamSlotMenu* old : {setter_, closer_}) {
        if (!old) continue;
        old->hide();
        slotsLayout_->removeWidget(old);
        old->deleteLater();
    }
    setter_ = closer_ = nullptr;
    if (!profile_) return;
    const std::string why = note_->toPlainText().toStdString();
    auto after = [this] { assigned(); };
    setter_ = new TeamSlotMenu(team_, why, TeamSlot::setter, personId_, profile_->setterId, false, after, slots_);
    closer_ = new TeamSlotMenu(team_, why, TeamSlot::closer, personId_, profile_->closerId, false, after, slots_);
    slotsLayout_->addWidget(setter_);
    slotsLayout_->addWidget(closer_);
}

void LeadHandoffPicker::refresh() {
    failure_->setVisible(!profile_);
    slots_->setVisible(bool(profile_));
    savedRow_->setVisible(saved_);
}

void LeadHandoffPicker::fitNote() {
    // Two lines to start, up to three as the note grows; then it scrolls.
    const QFontMetricsF m(note_->font());
    const int lines = std::clamp(int(std::ceil(note_->document()->size().height())), 2, 3);
    note_->setFixedHeight(int(std::ceil(m.lineSpacing() * lines)) + 2);
}

QString LeadHandoffPicker::note() const { return note_->toPlainText(); }

bool LeadHandoffPicker::helping() const { return help_ && help_->isVisible(); }

void LeadHandoffPicker::dismiss() {
    QWidget* host = window();
    if (host) host->close();
}

void LeadHandoffPicker::inviteToHelp() {
    if (helping()) return;
    LeadHelpPanel::Env env;
    env.team = &team_;
    env.model.runTask = [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
    auto* panel = new LeadHelpPanel(personId_, env);
    panel->setFixedWidth(kHelpWidth);
    // Above the button, its arrow on the popover's bottom edge.
    help_ = OSPopover::open(invite_, panel, OSPopover::Edge::top);
}

}  // namespace tavik
