#include "ui/messaging/message_web_preview.h"

#include "core/gateway/account_credential.h"
#include "core/messaging/message_web_preview_store.h"
#include "core/messaging/message_web_url.h"
#include "core/platform/url_opener.h"
#include "core/util/delay_scheduler.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbols.h"
#include "ui/messaging/message_web_thumbnails.h"

#include <QApplication>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

constexpr double kWebCardRadius = 14;
constexpr int kWebCardLineSpacing = 5;
constexpr int kWebCardFooterSpacing = 5;
constexpr double kWebCardSecondWait = 2;
constexpr double kWebCardThirdWait = 6;

MessageWebPreview::Env& webCardEnv() {
    static MessageWebPreview::Env e;
    return e;
}

MessageWebPreviewStore& webCardStore() {
    return webCardEnv().store ? *webCardEnv().store : MessageWebPreviewStore::shared();
}

DelayScheduler& webCardDelays() {
    if (webCardEnv().delays) return *webCardEnv().delays;
    static auto* timers = new QtDelayScheduler();
    return *timers;
}

std::string webCardScope() {
    auto account = AccountCredential::current();
    return account ? account->email : std::string();
}

QFont webCardTitleFont() {
    QFont f = QApplication::font();
    f.setPointSizeF(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont webCardDetailFont() {
    QFont f = QApplication::font();
    f.setPointSizeF(11.5);
    return f;
}

QFont webCardFooterFont() {
    QFont f = QApplication::font();
    f.setPointSizeF(10.5);
    return f;
}

// At most `maxLines` lines of `text` in `width`, the last one elided when more follows.
QStringList webCardLines(const QString& text, const QFont& font, double width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        const bool last = lines.size() == maxLines - 1;
        const QString piece = text.mid(line.textStart(), last ? -1 : line.textLength());
        lines << (last ? QFontMetricsF(font).elidedText(piece.simplified(), Qt::ElideRight, width) : piece.trimmed());
    }
    layout.endLayout();
    return lines;
}

}  // namespace

void MessageWebPreview::setEnv(Env e) { webCardEnv() = e; }

MessageWebPreview::MessageWebPreview(std::string url, QWidget* parent) : QWidget(parent), url_(std::move(url)) {
    if (auto parsed = MessageWebUrl::parse(url_)) host_ = QString::fromStdString(parsed->host);
    setToolTip(QString::fromStdString(url_));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fade_.setDuration(180);
    fade_.setEasingCurve(QEasingCurve::InOutQuad);
    fade_.setStartValue(0.0);
    fade_.setEndValue(1.0);
    connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    refreshAccessibility();
}

MessageWebPreview::~MessageWebPreview() = default;

QString MessageWebPreview::titleLine() const {
    if (!metadata_.title.empty()) return QString::fromStdString(metadata_.title);
    if (!host_.isEmpty()) return host_;
    return tr("Open link");
}

QString MessageWebPreview::footerLine() const { return host_.isEmpty() ? QString::fromStdString(url_) : host_; }

void MessageWebPreview::refreshAccessibility() {
    const QString subject =
        metadata_.title.empty() ? QString::fromStdString(url_) : QString::fromStdString(metadata_.title);
    setAccessibleName(tr("Open link: ") + subject);
}

void MessageWebPreview::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (started_) return;
    started_ = true;
    scope_ = webCardScope();
    ask();
}

void MessageWebPreview::ask() {
    ++attempts_;
    std::weak_ptr<const void> alive = guard_.watch();
    const std::string scope = scope_;
    webCardStore().metadata(url_, scope, [this, alive, scope](const MessageWebPreviewStore::Preview& value) {
        MainThread::post([this, alive, scope, value] {
            if (alive.expired()) return;  // the card went away: the value is dropped
            land(value, scope);
        });
    });
}

void MessageWebPreview::land(std::shared_ptr<const MessageWebMetadata> value, const std::string& scope) {
    if (!value || webCardScope() != scope) return;  // another account now: never show its preview
    metadata_ = *value;
    picture_ = MessageWebThumbnails::view(metadata_.image);
    refreshAccessibility();
    updateGeometry();
    if (OSMotion::reduce()) {
        fade_.stop();
    } else {
        fade_.stop();
        fade_.start();
    }
    update();
    if (!metadata_.shouldRetry || attempts_ >= kAttempts) return;
    std::weak_ptr<const void> alive = guard_.watch();
    webCardDelays().after(attempts_ == 1 ? kWebCardSecondWait : kWebCardThirdWait, [this, alive] {
        if (!alive.expired()) ask();
    });
}

int MessageWebPreview::textHeight(int width) const {
    const double inner = std::max(1, width - 2 * kPadding);
    const QFontMetricsF title(webCardTitleFont()), detail(webCardDetailFont()), footer(webCardFooterFont());
    double h = kPadding + webCardLines(titleLine(), webCardTitleFont(), inner, 2).size() * title.lineSpacing();
    if (!metadata_.detail.empty())
        h += kWebCardLineSpacing +
             webCardLines(QString::fromStdString(metadata_.detail), webCardDetailFont(), inner, 2).size() *
                 detail.lineSpacing();
    h += kWebCardLineSpacing + footer.height() + kPadding;
    return int(std::ceil(h));
}

QSize MessageWebPreview::sizeHint() const { return QSize(kWidth, heightForWidth(kWidth)); }

int MessageWebPreview::heightForWidth(int width) const {
    return (picture_.isNull() ? 0 : kPictureHeight) + textHeight(width);
}

void MessageWebPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    const StartupPiece::Spec piece{true, DesignEnvironment::resolve(OS::text(), this), 0.0};
    if (StartupPiece::paintCover(p, this, frame, piece)) return;

    QPainterPath shape;
    shape.addRoundedRect(frame, kWebCardRadius, kWebCardRadius);
    p.fillPath(shape, DesignEnvironment::resolve(OS::paper(), this));
    p.save();
    p.setClipPath(shape);
    if (fade_.state() == QAbstractAnimation::Running) p.setOpacity(fade_.currentValue().toDouble());

    double y = 0;
    if (!picture_.isNull()) {
        // Scaled to fill, keeping its proportions; the overflow is clipped.
        const QRectF box(0, 0, width(), kPictureHeight);
        const double scale = std::max(box.width() / picture_.width(), box.height() / picture_.height());
        const QSizeF drawn(picture_.width() * scale, picture_.height() * scale);
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
        p.drawImage(QRectF(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(),
                           drawn.height()),
                    picture_);
        p.restore();
        y = kPictureHeight;
    }

    const double inner = std::max(1, width() - 2 * kPadding);
    y += kPadding;
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    auto drawLines = [&](const QStringList& lines, const QFont& font, const QColor& colour) {
        p.setFont(font);
        p.setPen(colour);
        const QFontMetricsF fm(font);
        for (const QString& line : lines) {
            p.drawText(QRectF(kPadding, y, inner, fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fm.lineSpacing();
        }
    };
    drawLines(webCardLines(titleLine(), webCardTitleFont(), inner, 2), webCardTitleFont(), text);
    if (!metadata_.detail.empty()) {
        y += kWebCardLineSpacing;
        drawLines(webCardLines(QString::fromStdString(metadata_.detail), webCardDetailFont(), inner, 2),
                  webCardDetailFont(), dim);
    }
    y += kWebCardLineSpacing;

    const QFontMetricsF fm(webCardFooterFont());
    const double glyph = 10.5;
    const double rowH = std::max(fm.height(), glyph);
    const double dpr = devicePixelRatioF();
    const QImage link = Symbols::image(QStringLiteral("link"), glyph, dim, dpr);
    const QImage arrow = Symbols::image(QStringLiteral("arrow.up.right"), glyph, dim, dpr);
    double x = kPadding;
    p.drawImage(QRectF(x, y + (rowH - glyph) / 2, glyph, glyph), link);
    x += glyph + kWebCardFooterSpacing;
    const double textRoom = std::max(0.0, kPadding + inner - x - kWebCardFooterSpacing - glyph);
    const QString footer = fm.elidedText(footerLine(), Qt::ElideRight, textRoom);
    p.setFont(webCardFooterFont());
    p.setPen(dim);
    p.drawText(QRectF(x, y, textRoom, rowH), Qt::AlignLeft | Qt::AlignVCenter, footer);
    x += fm.horizontalAdvance(footer) + kWebCardFooterSpacing;
    p.drawImage(QRectF(x, y + (rowH - glyph) / 2, glyph, glyph), arrow);
    p.restore();

    QPainterPath rim;
    rim.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kWebCardRadius - 0.5, kWebCardRadius - 0.5);
    p.setPen(QPen(DesignEnvironment::resolve(OS::rule(), this), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rim);
}

void MessageWebPreview::open() const {
    auto parsed = MessageWebUrl::parse(url_);
    if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) return;
    UrlOpener::current().open(url_);
}

void MessageWebPreview::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
        open();
        e->accept();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void MessageWebPreview::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace tavik
