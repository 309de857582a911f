#include "ui/team/team_slot_menu.h"

#include "core/team/actor.h"
#include "core/team/team_store.h"
#include "ui/design/display_font.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/placeholder.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/symbol_view.h"
#include "ui/team/team_avatar.h"
#include "ui/team/team_pick_row.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavik {
namespace {

constexpr double kChipHeight = 7 + 22 + 7;
constexpr double kInspectorHeight = 56;
const QColor kLightGrey(242, 242, 247);

QColor hoverWash() { return OS::isLight() ? QColor::fromRgbF(0, 0, 0, 0.0248) : QColor::fromRgbF(1, 1, 1, 0.04); }

QString css(const QColor& c) { return c.name(QColor::HexArgb); }

// Case- and diacritic-insensitive form for the search.
QString folded(const QString& text) {
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    }
    return out.toCaseFolded();
}

// A footer button: symbol and text on a capsule of the field colour.
OSButton* capsuleButton(const QString& text, const QString& symbol, const QColor& ink, QWidget* parent) {
    auto* b = new OSButton(parent);
    b->useFeedback({OSFeedbackShape::rounded(18), true, std::nullopt, true});
    b->setAccessibleName(text);
    const QFont font = OS::tavikText(11.5, QFont::Medium);
    const QFontMetricsF metrics(font);
    const double symbolWidth = symbol.isEmpty() ? 0 : 16;
    b->setFixedSize(static_cast<int>(std::ceil(12 + symbolWidth + metrics.horizontalAdvance(text) + 12)),
                    static_cast<int>(std::ceil(9 + metrics.height() + 9)));
    b->setLabelPainter([text, symbol, ink, font, symbolWidth](QPainter& p, const QRectF& r) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, OS::field().light);
        double x = r.left() + 12;
        if (!symbol.isEmpty()) {
            SymbolView::paint(p, symbol, 12, ink, QRectF(x, r.top(), 12, r.height()));
            x += symbolWidth;
        }
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    });
    return b;
}

}  // namespace

TeamSlotMenu::TeamSlotMenu(TeamStore& team, std::string why, TeamSlot slot, std::string personId,
                           std::string assignedId, bool inspectorStyle, std::function<void()> changed, QWidget* parent)
    : QWidget(parent),
      team_(team),
      why_(std::move(why)),
      slot_(slot),
      personId_(std::move(personId)),
      assignedId_(std::move(assignedId)),
      inspectorStyle_(inspectorStyle),
      changed_(std::move(changed)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    control_ = new OSButton(this);
    control_->useFeedback({OSFeedbackShape::rounded(inspectorStyle_ ? 14 : 8), false, std::nullopt, true});
    control_->setLabelPainter([this](QPainter& p, const QRectF& r) { paintControl(p, r); });
    control_->setMinimumHeight(static_cast<int>(inspectorStyle_ ? kInspectorHeight : kChipHeight));
    control_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    control_->setAccessibleDescription("Choose a teammate");
    connect(control_, &QAbstractButton::clicked, this, [this] { toggle(); });
    connect(control_, &OSButton::hoverChanged, control_, [this](bool) { control_->update(); });
    layout->addWidget(control_);
    control_->setEnabled(TeamStore::mayReply(personId_));
    control_->setAccessibleName(accessibleLabel());
    buildPanel();
    rosterChanged_ = team_.observe([this] {
        control_->setAccessibleName(accessibleLabel());
        control_->update();
        if (picking_) refreshPanel();
    });
}

TeamSlotMenu::~TeamSlotMenu() { delete panel_; }

QSize TeamSlotMenu::sizeHint() const {
    return QSize(inspectorStyle_ ? 320 : 220, static_cast<int>(inspectorStyle_ ? kInspectorHeight : kChipHeight));
}

void TeamSlotMenu::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The roster is shared: reloading it here refreshes every screen that reads it.
    team_.load();
    control_->setEnabled(TeamStore::mayReply(personId_));
    control_->setAccessibleName(accessibleLabel());
}

bool TeamSlotMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Hide && !alerting_) picking_ = false;
    return QWidget::eventFilter(watched, event);
}

std::optional<TeamMember> TeamSlotMenu::assigned() const {
    for (const auto& m : team_.members()) {
        if (m.id == assignedId_) return m;
    }
    return std::nullopt;
}

std::vector<TeamMember> TeamSlotMenu::candidates() const {
    std::vector<TeamMember> out;
    for (const auto& m : team_.members()) {
        if (m.canHold(slot_)) out.push_back(m);
    }
    return out;
}

QString TeamSlotMenu::accessibleLabel() const {
    auto who = assigned();
    return QString::fromStdString(slotLabel(slot_)) + ": " +
           (who ? QString::fromStdString(who->name) : QStringLiteral("Unassigned"));
}

std::string TeamSlotMenu::meId() const { return team_.meId(); }

void TeamSlotMenu::paintControl(QPainter& p, const QRectF& r) {
    p.setRenderHint(QPainter::Antialiasing);
    const auto who = assigned();
    const bool hovered = control_->hovering();
    const QString label = QString::fromStdString(slotLabel(slot_));
    QPainterPath shape;
    if (inspectorStyle_) {
        shape.addRoundedRect(r, 14, 14);
        p.fillPath(shape, hovered ? hoverWash() : QColor(Qt::white));
        const auto inner = r.adjusted(10, 10, -10, -10);
        const QRectF avatar(inner.left(), inner.center().y() - 16, 32, 32);
        if (who) {
            TeamAvatar::paint(p, avatar);
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(kLightGrey);
            p.drawEllipse(avatar);
            SymbolView::paint(p, "person", 14, OS::dim().light, avatar);
        }
        const QRectF chevron(inner.right() - 24, inner.center().y() - 12, 24, 24);
        p.setPen(Qt::NoPen);
        p.setBrush(kLightGrey);
        p.drawEllipse(chevron);
        SymbolView::paint(p, "chevron.down", 9, OS::dim().light, chevron);
        const double left = avatar.right() + 10, width = std::max(0.0, chevron.left() - 10 - left);
        const QFont small = OS::tavikText(10.5, QFont::Medium), big = OS::tavikText(12.5, QFont::Medium);
        const QFontMetricsF sm(small), bm(big);
        double y = inner.center().y() - (sm.height() + 3 + bm.height()) / 2;
        p.setFont(small);
        p.setPen(OS::dim().light);
        p.drawText(QRectF(left, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        y += sm.height() + 3;
        p.setFont(big);
        p.setPen(OS::text().light);
        const QString name = who ? QString::fromStdString(who->name) : QStringLiteral("Choose a teammate");
        p.drawText(QRectF(left, y, width, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   bm.elidedText(name, Qt::ElideRight, width));
        return;
    }
    shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    p.fillPath(shape, hovered ? hoverWash() : OS::field().light);
    p.setPen(QPen(OS::fieldRim().light, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    const auto inner = r.adjusted(9, 7, -9, -7);
    const QRectF avatar(inner.left(), inner.center().y() - 11, 22, 22);
    if (who) {
        TeamAvatar::paint(p, avatar);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(OS::isLight() ? QColor::fromRgbF(0, 0, 0, 0.031) : QColor::fromRgbF(1, 1, 1, 0.05));
        p.drawEllipse(avatar);
        SymbolView::paint(p, "person", 11, OS::faint().light, avatar);
    }
    const QRectF chevron(inner.right() - 10, inner.center().y() - 5, 10, 10);
    SymbolView::paint(p, "chevron.down", 8, OS::faint().light, chevron);
    const double left = avatar.right() + 8, width = std::max(0.0, chevron.left() - 8 - left);
    const QFont small = OS::tavikText(10.5), big = OS::tavikText(12.5);
    const QFontMetricsF sm(small), bm(big);
    double y = inner.center().y() - (sm.height() + bm.height()) / 2;
    p.setFont(small);
    p.setPen(OS::faint().light);
    p.drawText(QRectF(left, y, width, sm.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
    y += sm.height();
    p.setFont(big);
    p.setPen(who ? OS::text().light : OS::dim().light);
    const QString name = who ? QString::fromStdString(who->name) : QStringLiteral("Unassigned");
    p.drawText(QRectF(left, y, width, bm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               bm.elidedText(name, Qt::ElideRight, width));
}

void TeamSlotMenu::buildPanel() {
    panel_ = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    panel_->setObjectName("teamSlotPanel");
    panel_->setFixedWidth(kPanelWidth);
    panel_->setAutoFillBackground(true);
    QPalette pal = panel_->palette();
    pal.setColor(QPalette::Window, OS::paper().light);
    panel_->setPalette(pal);
    panel_->installEventFilter(this);
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* header = new QWidget(panel_);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(6, 4, 6, 0);
    headerColumn->setSpacing(4);
    auto* title = new QLabel(QString::fromStdString("Assign " + slotText(slot_)), header);
    title->setFont(DisplayFont::font(DisplayFont::name(QFont::DemiBold), 17));
    title->setStyleSheet("color: " + css(OS::text().light));
    auto* question =
        new QLabel(slot_ == TeamSlot::setter ? "Who owns the conversation?" : "Who takes the call?", header);
    question->setFont(OS::tavikText(12));
    question->setStyleSheet("color: " + css(OS::dim().light));
    headerColumn->addWidget(title);
    headerColumn->addWidget(question);
    column->addWidget(header);

    search_ = new QLineEdit(panel_);
    search_->setPlaceholderText("Find a teammate");
    search_->setFont(OS::tavikText(12));
    search_->setFrame(false);
    search_->setStyleSheet("QLineEdit { background: " + css(OS::field().light) +
                           "; border: none; border-radius: 15px; padding: 7px 10px; color: " + css(OS::text().light) +
                           "; }");
    connect(search_, &QLineEdit::textChanged, this, [this] { refreshRows(); });
    column->addWidget(search_);

    list_ = new QScrollArea(panel_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(list_);
    content->setAutoFillBackground(false);
    rowsLayout_ = new QVBoxLayout(content);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(3);
    rowsLayout_->addStretch(1);
    list_->setWidget(content);
    list_->viewport()->setAutoFillBackground(false);
    column->addWidget(list_);

    message_ = new QLabel(panel_);
    message_->setFont(OS::tavikText(12));
    message_->setStyleSheet("color: " + css(OS::dim().light) + "; padding: 6px;");
    message_->setWordWrap(true);
    column->addWidget(message_);

    footer_ = new QWidget(panel_);
    auto* footerColumn = new QVBoxLayout(footer_);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(10);
    auto* hairline = new QWidget(footer_);
    hairline->setFixedHeight(1);
    hairline->setStyleSheet("background: " +
                            css(OS::isLight() ? QColor::fromRgbF(0, 0, 0, 0.0341) : QColor::fromRgbF(1, 1, 1, 0.055)));
    footerColumn->addWidget(hairline);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    invite_ = capsuleButton("Invite teammate", "person.badge.plus", OS::text().light, footer_);
    unassign_ = capsuleButton("Unassign", "", OS::dim().light, footer_);
    connect(invite_, &QAbstractButton::clicked, this, [this] { inviteTeammate(); });
    connect(unassign_, &QAbstractButton::clicked, this, [this] { save(std::nullopt); });
    buttons->addWidget(invite_);
    buttons->addStretch(1);
    buttons->addWidget(unassign_);
    footerColumn->addLayout(buttons);
    column->addWidget(footer_);
}

void TeamSlotMenu::refreshPanel() {
    const auto all = candidates();
    search_->setVisible(all.size() >= static_cast<std::size_t>(kSearchFrom));
    list_->setFixedHeight(std::min(62 * static_cast<int>(all.size()), 240));
    list_->setVisible(!all.empty());
    const bool seesAll = Actor::seesEverything();
    footer_->setVisible(seesAll || !assignedId_.empty());
    invite_->setVisible(seesAll);
    unassign_->setVisible(!assignedId_.empty());
    refreshRows();
}

void TeamSlotMenu::refreshRows() {
    for (auto* row : rows_) row->deleteLater();
    rows_.clear();
    const auto all = candidates();
    const QString query = search_->text();
    const auto me = meId();
    for (const auto& m : all) {
        if (!query.isEmpty() && !folded(QString::fromStdString(m.name)).contains(folded(query))) continue;
        auto* row = new TeamPickRow(
            m, slot_, m.id == assignedId_, m.id == me, [this, m] { save(m); }, list_->widget());
        rowsLayout_->insertWidget(static_cast<int>(rows_.size()), row);
        rows_.push_back(row);
    }
    QString text;
    if (all.empty()) {
        text = QString::fromStdString("No active " + slotText(slot_) + "s available.");
    } else if (!query.isEmpty() && rows_.empty()) {
        text = "No teammates match your search.";
    }
    message_->setText(text);
    message_->setVisible(!text.isEmpty());
    panel_->adjustSize();
}

void TeamSlotMenu::setPicking(bool on) {
    if (picking_ == on) return;
    picking_ = on;
    if (on) {
        refreshPanel();
        panel_->adjustSize();
        // Above the control, its arrow pointing down at it.
        const QPoint origin = control_->mapToGlobal(QPoint(0, 0));
        panel_->move(origin.x() + (control_->width() - panel_->width()) / 2, origin.y() - panel_->height());
        panel_->show();
    } else {
        panel_->hide();
    }
}

void TeamSlotMenu::toggle() {
    if (!control_->isEnabled()) return;
    search_->clear();
    setPicking(!picking_);
}

void TeamSlotMenu::save(const std::optional<TeamMember>& member) {
    if (team_.assign(member, slot_, personId_, LeadActor::human, why_)) {
        if (changed_) changed_();
        setPicking(false);
        return;
    }
    assignmentError_ = kSaveError;
    if (!alert_) {
        alert_ = new QMessageBox(QMessageBox::Warning, "Assignment not saved", kSaveError, QMessageBox::Ok, this);
        connect(alert_, &QMessageBox::finished, this, [this] {
            assignmentError_.reset();
            alerting_ = false;
            // A window over a popup closes it; the panel was open behind the alert.
            if (picking_ && !panel_->isVisible()) panel_->show();
        });
    }
    alerting_ = true;
    alert_->setText(assignmentError_->isEmpty() ? QStringLiteral("Please try again.") : *assignmentError_);
    alert_->open();
}

void TeamSlotMenu::dismissAlert() {
    if (alert_ && alert_->isVisible()) alert_->done(QMessageBox::Ok);
    assignmentError_.reset();
    alerting_ = false;
}

void TeamSlotMenu::inviteTeammate() {
    setPicking(false);
    if (!delays_) {
        ownDelays_ = std::make_unique<QtDelayScheduler>();
        delays_ = ownDelays_.get();
    }
    delays_->after(0.15, [this] { openSheet(); });
}

void TeamSlotMenu::openSheet() {
    adding_ = true;
    if (!sheet_) {
        sheet_ = new QDialog(this);
        sheet_->setWindowTitle("Invite teammate");
        sheet_->setFixedWidth(540);
        auto* column = new QVBoxLayout(sheet_);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(new Placeholder("person.badge.plus", "Invite teammate",
                                          "Inviting a teammate from here is not available yet. Nothing was sent.",
                                          sheet_));
        auto* close = new QPushButton("Close", sheet_);
        connect(close, &QPushButton::clicked, sheet_, &QDialog::reject);
        column->addWidget(close, 0, Qt::AlignRight);
        connect(sheet_, &QDialog::finished, this, [this] { adding_ = false; });
    }
    sheet_->open();
}

}  // namespace tavik
