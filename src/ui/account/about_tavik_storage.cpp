#include "ui/account/about_tavik_storage.h"

#include "core/platform/app_paths.h"
#include "core/platform/url_opener.h"
#include "ui/account/pill_button.h"
#include "ui/design/animated_value.h"
#include "ui/design/design_environment.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

#include <system_error>

namespace tavik {
namespace {

constexpr double kRadius = 21;
constexpr double kPad = 18;
constexpr double kTile = 42;

QLabel* text(const QString& s, const QFont& font, const QColor& color) {
    auto* label = new QLabel(s);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setWordWrap(true);
    return label;
}

}  // namespace

std::filesystem::path AboutTavikStorage::dataFolder() {
    // Only composed: the page shows and opens it, it never makes it.
    return AppPaths::dataRoot() / "legacy-web";
}

AboutTavikStorage::AboutTavikStorage(QWidget* parent) : AboutTavikStorage(dataFolder(), parent) {}

AboutTavikStorage::AboutTavikStorage(std::filesystem::path folder, QWidget* parent)
    : QWidget(parent), folder_(std::move(folder)), turn_(new AnimatedValue(0, this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header is one button: a drive tile, the two lines and a chevron
    // that turns over while the card is open.
    header_ = new OSButton;
    header_->useFeedback({OSFeedbackShape::rounded(kRadius), true, std::nullopt, true});
    header_->setHitShape(OSFeedbackShape::rounded(kRadius));
    header_->setCursor(Qt::PointingHandCursor);
    header_->setAccessibleName(QStringLiteral("Show local storage"));
    const QFont titleFont = OS::tavikText(13, QFont::DemiBold);
    const QFont lineFont = OS::tavikText(12);
    header_->setFixedHeight(int(kTile + 2 * kPad));
    header_->setLabelPainter([this, titleFont, lineFont](QPainter& p, const QRectF& r) {
        const QColor ink = DesignEnvironment::resolve(OS::text(), header_);
        const QColor dim = DesignEnvironment::resolve(OS::dim(), header_);
        const QRectF tile(r.left() + kPad, r.center().y() - kTile / 2, kTile, kTile);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 13, 13);
        p.fillPath(tilePath, DesignEnvironment::resolve(OS::paper(), header_));
        SymbolView::paint(p, QStringLiteral("internaldrive"), 19, ink, tile);
        const double x = tile.right() + 14;
        const double titleH = QFontMetricsF(titleFont).height();
        const double lineH = QFontMetricsF(lineFont).height();
        const double top = r.center().y() - (titleH + 5 + lineH) / 2;
        p.setFont(titleFont);
        p.setPen(ink);
        p.drawText(QRectF(x, top, r.width() - x, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("On this computer"));
        p.setFont(lineFont);
        p.setPen(dim);
        p.drawText(QRectF(x, top + titleH + 5, r.width() - x, lineH), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Local files and storage location."));
        const QRectF chevron(r.right() - kPad - 12, r.center().y() - 6, 12, 12);
        p.save();
        p.translate(chevron.center());
        p.rotate(180 * turn_->value());
        p.translate(-chevron.center());
        SymbolView::paint(p, QStringLiteral("chevron.down"), 11, dim, chevron);
        p.restore();
    });
    connect(turn_, &AnimatedValue::changed, header_, qOverload<>(&QWidget::update));
    connect(header_, &QAbstractButton::clicked, this, &AboutTavikStorage::toggle);
    column->addWidget(header_);

    details_ = new QWidget;
    auto* inner = new QVBoxLayout(details_);
    inner->setContentsMargins(int(kPad), 0, int(kPad), int(kPad));
    inner->setSpacing(15);
    auto* hairline = new QWidget;
    hairline->setFixedHeight(1);
    hairline->setAutoFillBackground(true);
    QPalette hp = hairline->palette();
    hp.setColor(QPalette::Window,
                OS::isLight() ? QColor::fromRgbF(0, 0, 0, 0.0341f) : QColor::fromRgbF(1, 1, 1, 0.055f));
    hairline->setPalette(hp);
    inner->addWidget(hairline);
    inner->addWidget(text(QStringLiteral("Tavik keeps workspace files, downloaded media and recordings on this "
                                         "computer. Open the folder when you need to locate a file or when support "
                                         "asks you to."),
                          lineFont, dim));
    auto* path = text(QString::fromStdString(folder_.string()), OS::tavikCode(11), dim);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    inner->addWidget(path);
    PillButton::Look look;
    look.filled = false;
    look.height = 34;
    look.fontSize = 12.5;
    open_ = new PillButton(QStringLiteral("Open folder"), QStringLiteral("folder"), look);
    connect(open_, &QAbstractButton::clicked, this, &AboutTavikStorage::showFolder);
    inner->addWidget(open_, 0, Qt::AlignLeft);
    error_ = text({}, OS::tavikText(12), dim);
    error_->hide();
    inner->addWidget(error_);
    details_->hide();
    column->addWidget(details_);
}

double AboutTavikStorage::chevronTurn() const { return turn_->target(); }

void AboutTavikStorage::toggle() {
    expanded_ = !expanded_;
    header_->setAccessibleName(expanded_ ? QStringLiteral("Hide local storage") : QStringLiteral("Show local storage"));
    // Turned in step with the click; nothing to animate while the card is not on screen.
    const bool animate = isVisible() && !OSMotion::reduce();
    turn_->set(expanded_ ? 1 : 0, animate ? MotionCurve::easeInOut(0.18) : MotionCurve::linear(0));
    details_->setVisible(expanded_);
    updateGeometry();
}

void AboutTavikStorage::showFolder() {
    std::error_code ec;
    if (!std::filesystem::exists(folder_, ec)) return setFolderError(QString::fromUtf8(kMissing));
    const QString url = QUrl::fromLocalFile(QString::fromStdString(folder_.string())).toString();
    const bool opened = UrlOpener::current().open(url.toStdString());
    setFolderError(opened ? std::nullopt : std::optional<QString>(QString::fromUtf8(kOpenFailed)));
}

void AboutTavikStorage::setFolderError(std::optional<QString> error) {
    folderError_ = std::move(error);
    error_->setText(folderError_.value_or(QString()));
    error_->setVisible(folderError_.has_value());
}

void AboutTavikStorage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(card, DesignEnvironment::resolve(OS::floor(), this));
}

}  // namespace tavik
