#include "ui/account/about_tavik_version_card.h"

#include "core/platform/app_info.h"
#include "ui/account/pill_button.h"
#include "ui/design/design_environment.h"
#include "ui/design/mark_art.h"
#include "ui/design/os.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>
#include <QVBoxLayout>

namespace tavik {
namespace {

constexpr double kCardRadius = 25;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

QLabel* text(const QString& s, double size, QFont::Weight weight, const QColor& color, double spacing = 0) {
    auto* label = new QLabel(s);
    QFont font = OS::tavikText(size, weight);
    if (spacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// A small dot between the version and the build.
class Dot : public QWidget {
public:
    Dot() { setFixedSize(3, 3); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.35));
        p.drawEllipse(QRectF(rect()));
    }
};

PillButton* textButton(const QString& label, const QString& symbol) {
    PillButton::Look look;
    look.height = 28;
    look.padX = 8;
    look.fontSize = 11.5;
    look.weight = QFont::Medium;
    look.fill = Qt::transparent;
    look.ink = white(0.7);
    auto* button = new PillButton(label, symbol, look);
    button->useFeedback({OSFeedbackShape::rounded(8), true, std::nullopt, true});
    return button;
}

}  // namespace

AboutTavikVersionCard::Details AboutTavikVersionCard::Details::current() {
    // The system's own one-line name for itself (PRETTY_NAME of os-release on
    // Linux), passed on unchanged.
    return {AppInfo::version(), AppInfo::build(), QSysInfo::prettyProductName()};
}

AboutTavikVersionCard::AboutTavikVersionCard(std::function<void()> releaseNotes, QWidget* parent)
    : AboutTavikVersionCard(std::move(releaseNotes), Details::current(), parent) {}

AboutTavikVersionCard::AboutTavikVersionCard(std::function<void()> releaseNotes, Details details, QWidget* parent)
    : QWidget(parent), releaseNotes_(std::move(releaseNotes)) {
    auto given = [](const std::optional<std::string>& v) {
        return v ? QString::fromStdString(*v) : QString::fromUtf8(kUnavailable);
    };
    version_ = given(details.version);
    build_ = given(details.build);
    system_ = details.system;

    DesignEnvironment::setOnCharcoal(this, true);
    DesignEnvironment::setAppearance(this, Appearance::darkAqua);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(26);

    // Hero: the mark when it loads, then the name and the version line.
    auto* hero = new QHBoxLayout;
    hero->setSpacing(24);
    if (auto mark = tavikMarkAt(false, 100)) {
        auto* markLabel = new QLabel;
        markLabel->setPixmap(*mark);
        markLabel->setFixedSize(100, 100);
        markLabel->setAccessibleName({});
        hero->addWidget(markLabel, 0, Qt::AlignVCenter);
        showsMark_ = true;
    }
    auto* names = new QVBoxLayout;
    names->setSpacing(10);
    names->addWidget(text(QStringLiteral("MADE FOR YOUR DESKTOP"), 10, QFont::DemiBold, white(0.55), 2));
    names->addWidget(text(QStringLiteral("Tavik"), 34, QFont::DemiBold, Qt::white, -1));
    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(8);
    versionLabel_ = text(QStringLiteral("Version ") + version_, 12, QFont::Normal, white(0.7));
    versionLabel_->setObjectName(QStringLiteral("tavik.native.settings.about.version"));
    versionRow->addWidget(versionLabel_);
    versionRow->addWidget(new Dot, 0, Qt::AlignVCenter);
    auto* buildLabel = text(QStringLiteral("Build ") + build_, 12, QFont::Normal, white(0.7));
    versionRow->addWidget(buildLabel);
    versionRow->addStretch(1);
    names->addLayout(versionRow);
    hero->addLayout(names, 1);
    column->addLayout(hero);

    auto* hairline = new QWidget;
    hairline->setFixedHeight(1);
    hairline->setAutoFillBackground(true);
    QPalette hp = hairline->palette();
    hp.setColor(QPalette::Window, white(0.12));
    hairline->setPalette(hp);
    column->addWidget(hairline);

    // The update row. There is no updater in this program yet, so the check
    // stays disabled: the can-check flag it would follow never arrives.
    auto* updateRow = new QHBoxLayout;
    updateRow->setSpacing(16);
    auto* pitch = new QVBoxLayout;
    pitch->setSpacing(5);
    pitch->addWidget(text(QStringLiteral("Keep a good thing getting better."), 15, QFont::DemiBold, Qt::white));
    pitch->addWidget(
        text(QStringLiteral("Check for the latest improvements and fixes."), 12, QFont::Normal, white(0.65)));
    updateRow->addLayout(pitch, 1);
    PillButton::Look pill;
    pill.height = 36;
    pill.fontSize = 12.5;
    update_ = new PillButton(QStringLiteral("Check for updates"), QStringLiteral("arrow.triangle.2.circlepath"), pill);
    update_->setObjectName(QStringLiteral("tavik.native.settings.about.updates"));
    update_->setEnabled(false);
    updateRow->addWidget(update_, 0, Qt::AlignVCenter);
    column->addLayout(updateRow);

    // Details: "What’s new" and the copy of the app details.
    auto* detailsRow = new QHBoxLayout;
    detailsRow->setSpacing(20);
    whatsNew_ = textButton(QStringLiteral("What\u2019s new"), QStringLiteral("arrow.up.right"));
    whatsNew_->setSymbol(QStringLiteral("arrow.up.right"), true);
    connect(whatsNew_, &QAbstractButton::clicked, this, [this] {
        if (releaseNotes_) releaseNotes_();
    });
    detailsRow->addWidget(whatsNew_);
    detailsRow->addStretch(1);
    copy_ = textButton(QString::fromUtf8(kCopy), QStringLiteral("doc.on.doc"));
    copy_->setToolTip(QString::fromUtf8(kCopyTip));
    connect(copy_, &QAbstractButton::clicked, this, &AboutTavikVersionCard::copyDetails);
    detailsRow->addWidget(copy_);
    column->addLayout(detailsRow);
}

QString AboutTavikVersionCard::detailsText() const {
    return QString::fromUtf8(kProduct) + "\n" + "Version " + version_ + " (" + build_ + ")\n" + system_;
}

void AboutTavikVersionCard::copyDetails() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString copy = detailsText();
    clipboard->clear();
    clipboard->setText(copy);
    copied_ = clipboard->text() == copy;
    copy_->setLabel(QString::fromUtf8(copied_ ? kCopied : kCopy));
    copy_->setSymbol(copied_ ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"));
}

void AboutTavikVersionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient fall(r.topLeft(), r.bottomRight());
    fall.setColorAt(0, QColor::fromRgbF(0.21f, 0.21f, 0.21f));
    fall.setColorAt(1, QColor::fromRgbF(0.055f, 0.055f, 0.055f));
    QPainterPath card;
    card.addRoundedRect(r, kCardRadius, kCardRadius);
    p.fillPath(card, fall);
}

}  // namespace tavik
