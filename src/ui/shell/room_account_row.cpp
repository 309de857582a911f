#include "ui/shell/room_account_row.h"

#include "ui/design/charcoal_palette.h"
#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/initials.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/row_hover.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavik {

std::function<QWidget*()>& accountPanelProvider() {
    static std::function<QWidget*()> hook;
    return hook;
}

std::function<void()>& openSettingsAction() {
    static std::function<void()> hook;
    return hook;
}

QColor RailColors::ink() { return CharcoalPalette::ink(); }
QColor RailColors::inkSoft() {
    QColor c = ink();
    c.setAlphaF(0.74f);
    return c;
}
QColor RailColors::muted() { return CharcoalPalette::silver(); }
QColor RailColors::hoverFill() { return QColor::fromRgbF(1, 1, 1, 0.055f); }
QColor RailColors::fieldFill() { return QColor::fromRgbF(1, 1, 1, 0.08f); }

namespace {

std::optional<QImage> loadAccountPicture(const std::string& path) {
    if (path.empty()) return std::nullopt;
    QImage image(QString::fromStdString(path));
    if (image.isNull()) return std::nullopt;
    return image;
}

// One line that first shrinks to `minScale` of its size, then truncates.
QFont fittedAccountFont(QFont font, double size, double minScale, const QString& text, double width) {
    for (double s = size; s >= size * minScale - 1e-6; s -= 0.25) {
        font.setPointSizeF(DisplayFont::qtPointSize(s));
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) return font;
    }
    font.setPointSizeF(DisplayFont::qtPointSize(size * minScale));
    return font;
}

}  // namespace

RoomAccountRow::RoomAccountRow(RoomAccount account, bool compact, bool settingsSelected, QWidget* parent)
    : QWidget(parent),
      account_(std::move(account)),
      picture_(loadAccountPicture(account_.avatarPath)),
      compact_(compact),
      settingsSelected_(settingsSelected),
      profile_(new OSButton(this)),
      gear_(new OSButton(this)) {
    setAttribute(Qt::WA_Hover);
    profile_->useFeedback({OSFeedbackShape::rounded(8), true, std::nullopt, true});
    profile_->setLabelPainter([this](QPainter& p, const QRectF& r) { paintProfile(p, r); });
    profile_->setToolTip(QStringLiteral("Your organization and team"));
    profile_->setAccessibleName(QStringLiteral("Your organization and team"));
    profile_->setEnabled(bool(accountPanelProvider()));
    QObject::connect(profile_, &OSButton::clicked, this, [this] { togglePanel(); });

    gear_->useFeedback({OSFeedbackShape::rounded(7), false, std::nullopt, true});
    gear_->setLabelPainter([this](QPainter& p, const QRectF& r) { paintGear(p, r); });
    gear_->setToolTip(QStringLiteral("Settings"));
    gear_->setAccessibleName(QStringLiteral("Settings"));
    QObject::connect(gear_, &OSButton::clicked, this, [] {
        if (auto& open = openSettingsAction()) open();
    });

    RowHover::attach(this, [this](bool on) {
        hovered_ = on;
        update();
    });
    RowHover::attach(gear_, [this](bool on) {
        gearHovered_ = on;
        gear_->update();
    });
    place();
}

void RoomAccountRow::setAccount(RoomAccount account) {
    if (account == account_) return;
    account_ = std::move(account);
    picture_ = loadAccountPicture(account_.avatarPath);
    profile_->update();
}

void RoomAccountRow::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    updateGeometry();
    place();
}

void RoomAccountRow::setSettingsSelected(bool selected) {
    if (selected == settingsSelected_) return;
    settingsSelected_ = selected;
    gear_->update();
}

QSize RoomAccountRow::sizeHint() const { return QSize(int(kCompactWidth), int(kHeight)); }

void RoomAccountRow::resizeEvent(QResizeEvent*) { place(); }

void RoomAccountRow::place() {
    // Padding 4 at the sides and 6 above and below; the profile button takes
    // what the gear leaves (only the avatar when compact).
    const double inner = height() - 12;
    const double gearX = width() - 4 - kGearSize;
    const double profileWidth = compact_ ? kAvatarSize : std::max(kAvatarSize, gearX - 8 - 4);
    profile_->setGeometry(QRectF(4, 6, profileWidth, inner).toRect());
    gear_->setGeometry(
        QRectF(compact_ ? 4 + kAvatarSize + 8 : gearX, 6 + (inner - kGearSize) / 2, kGearSize, kGearSize).toRect());
}

void RoomAccountRow::paintEvent(QPaintEvent*) {
    // The panel hook is read on every render: the button follows it.
    const bool canOpen = bool(accountPanelProvider());
    if (profile_->isEnabled() != canOpen) profile_->setEnabled(canOpen);
    if (!hovered_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(RailColors::hoverFill());
    p.drawRoundedRect(QRectF(rect()), 10, 10);
}

void RoomAccountRow::paintAvatar(QPainter& p, const QRectF& box) {
    QPainterPath circle;
    circle.addEllipse(box);
    p.save();
    p.setClipPath(circle);
    if (picture_) {
        const QImage scaled = picture_->scaled(box.size().toSize() * p.device()->devicePixelRatioF(),
                                               Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage(box, scaled,
                    QRectF(QPointF((scaled.width() - box.width() * p.device()->devicePixelRatioF()) / 2,
                                   (scaled.height() - box.height() * p.device()->devicePixelRatioF()) / 2),
                           box.size() * p.device()->devicePixelRatioF()));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(RailColors::fieldFill());
        p.drawEllipse(box);
        const QString initials = Initials::two(QString::fromStdString(account_.name), QString());
        if (!initials.isEmpty()) {
            p.setFont(DisplayFont::systemFont(11, QFont::DemiBold));
            p.setPen(RailColors::inkSoft());
            p.drawText(box, Qt::AlignCenter, initials);
        }
    }
    p.restore();
    // A thin rim inside the edge, light above and fading below.
    QLinearGradient rim(box.topLeft(), box.bottomLeft());
    rim.setColorAt(0, CharcoalPalette::white14());
    rim.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.04f));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(rim), 1));
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    p.restore();
}

void RoomAccountRow::paintProfile(QPainter& p, const QRectF& rect) {
    const QRectF avatar(rect.left(), rect.center().y() - kAvatarSize / 2, kAvatarSize, kAvatarSize);
    paintAvatar(p, avatar);
    if (compact_) return;
    const double textX = avatar.right() + 8;
    // The flexible spacer after the texts keeps at least 2 points.
    const double textWidth = std::max(0.0, rect.right() - textX - 2);
    const QString name = QString::fromStdString(account_.name);
    const QString subtitle = QString::fromStdString(account_.subtitle);
    const QFont nameFont = DisplayFont::systemFont(14, QFont::Medium);
    const QFontMetricsF nameMetrics(nameFont);
    const QString nameLine = nameMetrics.elidedText(name, Qt::ElideRight, textWidth);
    QFont subFont = DisplayFont::systemFont(11.5, QFont::Normal);
    double total = nameMetrics.height();
    std::optional<QString> subLine;
    if (!subtitle.isEmpty()) {
        subFont = fittedAccountFont(subFont, 11.5, 0.7, subtitle, textWidth);
        subLine = QFontMetricsF(subFont).elidedText(subtitle, Qt::ElideRight, textWidth);
        total += QFontMetricsF(subFont).height();
    }
    double y = rect.center().y() - total / 2;
    const QRectF nameRect(textX, y, std::min(textWidth, nameMetrics.horizontalAdvance(nameLine)), nameMetrics.height());
    if (!StartupPiece::paintCover(p, this, nameRect, {false, RailColors::ink(), std::nullopt})) {
        p.setFont(nameFont);
        p.setPen(RailColors::ink());
        p.drawText(QRectF(textX, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, nameLine);
    }
    y += nameMetrics.height();
    if (subLine) {
        const QFontMetricsF subMetrics(subFont);
        const QRectF subRect(textX, y, std::min(textWidth, subMetrics.horizontalAdvance(*subLine)),
                             subMetrics.height());
        if (!StartupPiece::paintCover(p, this, subRect, {false, RailColors::muted(), std::nullopt})) {
            p.setFont(subFont);
            p.setPen(RailColors::muted());
            p.drawText(QRectF(textX, y, textWidth, subMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, *subLine);
        }
    }
}

void RoomAccountRow::paintGear(QPainter& p, const QRectF& rect) {
    const bool lit = gearHovered_ || settingsSelected_;
    if (lit) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(RailColors::hoverFill());
        p.drawRoundedRect(rect, 7, 7);
        p.restore();
    }
    SymbolView::paint(p, QStringLiteral("gearshape"), 13.5, lit ? RailColors::ink() : RailColors::muted(), rect);
}

bool RoomAccountRow::eventFilter(QObject* watched, QEvent* event) {
    // However the popover goes away (outside click, Escape, the button), the
    // row learns it is closed.
    if (watched == panel_ && event->type() == QEvent::Hide) panelOpen_ = false;
    return QWidget::eventFilter(watched, event);
}

void RoomAccountRow::togglePanel() {
    if (panelOpen_ && panel_) {
        panel_->hide();
        return;
    }
    auto& provider = accountPanelProvider();
    if (!provider) return;
    delete panel_.data();
    panel_ = new QFrame(this, Qt::Popup);
    panel_->setObjectName(QStringLiteral("tavik.account.panel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    QPalette pal = panel_->palette();
    pal.setColor(QPalette::Window, OS::paper().light);
    panel_->setPalette(pal);
    panel_->setAutoFillBackground(true);
    DesignEnvironment::setOnCharcoal(panel_, false);
    DesignEnvironment::setAppearance(panel_, Appearance::aqua);
    panel_->setFixedWidth(int(kPanelWidth));
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* padded = new QWidget;
    auto* inner = new QVBoxLayout(padded);
    inner->setContentsMargins(18, 18, 18, 18);
    if (QWidget* content = provider()) inner->addWidget(content);
    scroll->setWidget(padded);
    layout->addWidget(scroll);
    const int wanted = padded->sizeHint().height();
    panel_->setFixedHeight(std::min(int(kPanelMaxHeight), std::max(1, wanted)));
    panel_->installEventFilter(this);
    // Below the row, as a popover with its arrow on the top edge would sit.
    panel_->move(mapToGlobal(QPoint(0, height())));
    panelOpen_ = true;
    panel_->show();
}

}  // namespace tavik
