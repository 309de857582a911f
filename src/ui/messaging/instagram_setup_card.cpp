#include "ui/messaging/instagram_setup_card.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>
#include <QVBoxLayout>

namespace tavik {
namespace {

const QColor kSetupInk(20, 21, 24);
const QColor kSetupMuted(20, 21, 24, 150);
const QColor kSetupCheckGreen(52, 199, 89);
const QColor kSetupErrorTint(214, 64, 58);

// The illustration is looked up once per process; a missing resource stays
// missing for the life of the process.
const QImage* setupIllustrationImage() {
    static const std::optional<QImage> image = []() -> std::optional<QImage> {
        for (const char* suffix : {".png", ".jpg"}) {
            const QString path = QStringLiteral(":/") + InstagramSetupCard::kIllustration + suffix;
            if (QFileInfo::exists(path)) {
                QImage img(path);
                if (!img.isNull()) return img;
            }
        }
        return std::nullopt;
    }();
    return image ? &*image : nullptr;
}

// The white card with rounded corners and a hairline border.
class SetupCardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
        p.fillPath(path, Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, 22), 1));
        p.drawPath(path);
    }
};

// The illustration, scaled about its centre and never wider than allowed.
class SetupIllustration : public QWidget {
public:
    SetupIllustration(const QImage& image, double scale, QWidget* parent)
        : QWidget(parent), image_(image), scale_(scale) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const double w = std::min<double>(InstagramSetupCard::kIllustrationMaxWidth, image_.width());
        return QSize(int(w), int(w * image_.height() / std::max(1, image_.width())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize s = sizeHint();
        QRectF box(0, 0, s.width() * scale_, s.height() * scale_);
        box.moveCenter(QRectF(rect()).center());
        p.drawImage(box, image_);
    }

private:
    QImage image_;
    double scale_;
};

// The 36-point avatar: the picture when one loads from a local address,
// else a person symbol on a light grey disc.
class SetupIdentityAvatar : public QWidget {
public:
    SetupIdentityAvatar(const QString& url, QWidget* parent) : QWidget(parent) {
        setFixedSize(36, 36);
        if (InstagramSetupCard::usableAvatarURL(url)) {
            const QUrl u(url);
            if (u.isLocalFile()) picture_ = QImage(u.toLocalFile());
        }
    }
    bool showsPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(QRectF(rect()));
        if (!picture_.isNull()) {
            p.setClipPath(circle);
            p.drawImage(QRectF(rect()), picture_);
            return;
        }
        p.fillPath(circle, QColor(229, 229, 234));
        SymbolView::paint(p, QStringLiteral("person.fill"), 16, QColor(142, 142, 147), QRectF(rect()));
    }

private:
    QImage picture_;
};

class SetupIdentityRow : public QWidget {
public:
    SetupIdentityRow(const QString& handle, const QString& avatarURL, QWidget* parent) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 6, 14, 6);
        row->setSpacing(10);
        row->addWidget(new SetupIdentityAvatar(avatarURL, this));
        auto* name = new QLabel(handle, this);
        name->setFont(OS::tavikText(14, QFont::DemiBold));
        QPalette pal = name->palette();
        pal.setColor(QPalette::WindowText, kSetupInk);
        name->setPalette(pal);
        name->setObjectName(QStringLiteral("handle"));
        row->addWidget(name);
        row->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), 16, kSetupCheckGreen, this));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        path.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(path, QColor(246, 246, 248));
        p.setPen(QPen(QColor(0, 0, 0, 18), 1));
        p.drawPath(path);
    }
};

// The error note: the text verbatim beside a warning symbol, in a lightly
// tinted box, wrapping onto as many lines as it needs.
class SetupErrorNote : public QWidget {
public:
    SetupErrorNote(const QString& text, QWidget* parent) : QWidget(parent) {
        setObjectName(QString::fromLatin1(InstagramSetupCard::kErrorId));
        setAccessibleName(QString::fromLatin1(InstagramSetupCard::kErrorId));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        auto* mark = new SymbolView(QStringLiteral("exclamationmark.circle"), 14, kSetupErrorTint, this);
        row->addWidget(mark, 0, Qt::AlignTop);
        text_ = new TextBlock(text, OS::tavikText(13), kSetupInk, this);
        text_->setAlignment(Qt::AlignLeft);
        row->addWidget(text_, 1);
    }
    TextBlock* text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        QColor fill = kSetupErrorTint;
        fill.setAlphaF(0.08f);
        p.fillPath(path, fill);
    }

private:
    TextBlock* text_;
};

OSButton::FeedbackStyle setupActionFeedback() {
    OSButton::FeedbackStyle style;
    style.shape = OSFeedbackShape::capsule();
    style.hover = true;
    style.tint = std::nullopt;
    style.dimsDisabled = true;
    return style;
}

// Draws the dark capsule of the main action with its icon (or a small white
// spinner arc) and its white title.
void paintSetupMainAction(QPainter& p, const QRectF& rect, const QString& title, const QString& glyph) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p.fillPath(capsule, kSetupInk);
    const QFont font = OS::tavikText(14, QFont::DemiBold);
    const QFontMetricsF fm(font);
    const double icon = 14, gap = 8;
    const double textW = fm.horizontalAdvance(title);
    double x = rect.center().x() - (icon + gap + textW) / 2;
    const QRectF iconBox(x, rect.center().y() - icon / 2, icon, icon);
    if (glyph.isEmpty()) {
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(iconBox.adjusted(1, 1, -1, -1), 90 * 16, int(-0.68 * 360 * 16));
    } else {
        SymbolView::paint(p, glyph, icon, Qt::white, iconBox);
    }
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(x + icon + gap, rect.top(), textW + 2, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.restore();
}

QString setupHeading(ConnectState s) {
    return s == ConnectState::connected ? QStringLiteral("You're connected.")
                                        : QStringLiteral("Your conversations.\nNow with Tavik.");
}

QString setupSubtitle(ConnectState s) {
    switch (s) {
        case ConnectState::ready:
            return QStringLiteral("Connect Instagram to bring your leads,\nconversations, and team into one place.");
        case ConnectState::connecting:
            return QStringLiteral("Finish connecting in your browser.\nWe'll check when Instagram is ready.");
        case ConnectState::connected:
            return QStringLiteral("Your Instagram account is ready.\nLet's bring your conversations together.");
    }
    return {};
}

}  // namespace

InstagramSetupCard::InstagramSetupCard(Fields fields, QWidget* parent) : QWidget(parent), fields_(std::move(fields)) {
    // The card keeps the light look whatever the system's look.
    DesignEnvironment::setAppearance(this, Appearance::aqua);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void InstagramSetupCard::setFields(Fields fields) {
    fields_ = std::move(fields);
    rebuild();
}

QString InstagramSetupCard::handle(const QString& username) {
    int from = 0, to = int(username.size());
    while (from < to && username[from] == u'@') ++from;
    while (to > from && username[to - 1] == u'@') --to;
    return QStringLiteral("@") + username.mid(from, to - from);
}

bool InstagramSetupCard::usableAvatarURL(const QString& url) {
    if (url.trimmed().isEmpty()) return false;
    const QUrl u(url, QUrl::StrictMode);
    return u.isValid() && !u.scheme().isEmpty() && (u.isLocalFile() || !u.host().isEmpty());
}

QString InstagramSetupCard::heading() const { return setupHeading(fields_.state); }
QString InstagramSetupCard::subtitle() const { return setupSubtitle(fields_.state); }

QString InstagramSetupCard::mainActionTitle() const {
    switch (fields_.state) {
        case ConnectState::ready:
            return fields_.error ? QStringLiteral("Try again") : QStringLiteral("Connect Instagram");
        case ConnectState::connecting:
            return QStringLiteral("Connecting Instagram…");
        case ConnectState::connected:
            return fields_.connectedActionTitle;
    }
    return {};
}

QString InstagramSetupCard::mainActionGlyph() const {
    switch (fields_.state) {
        case ConnectState::ready:
            return QStringLiteral("link");
        case ConnectState::connecting:
            return {};
        case ConnectState::connected:
            return QStringLiteral("arrow.right");
    }
    return {};
}

bool InstagramSetupCard::mainActionEnabled() const { return main_ && main_->isEnabled(); }

std::optional<QString> InstagramSetupCard::secondaryActionTitle() const {
    switch (fields_.state) {
        case ConnectState::ready:
            return QStringLiteral("Set up later");
        case ConnectState::connecting:
            return QStringLiteral("Finish later");
        case ConnectState::connected:
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> InstagramSetupCard::shownHandle() const {
    if (!identity_) return std::nullopt;
    return handle(fields_.username);
}

std::optional<QString> InstagramSetupCard::shownError() const {
    if (!errorText_) return std::nullopt;
    return errorText_->text();
}

QString InstagramSetupCard::footer() const {
    return fields_.state == ConnectState::connected ? QStringLiteral("Connected securely through Instagram")
                                                    : QStringLiteral("You'll securely connect through Instagram.");
}

bool InstagramSetupCard::showsIllustration() const { return illustration_ != nullptr; }

double InstagramSetupCard::illustrationScale() const {
    return fields_.state == ConnectState::connected ? kConnectedIllustrationScale : 1.0;
}

void InstagramSetupCard::rebuild() {
    // Everything is made anew inside one body; the previous body goes.
    if (body_) {
        layout()->removeWidget(body_);
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto* outer = new QVBoxLayout(body_);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(14);
    illustration_ = identity_ = errorNote_ = nullptr;
    errorText_ = nullptr;
    main_ = secondary_ = nullptr;

    auto* card = new SetupCardFrame(body_);
    card_ = card;
    card->setMaximumWidth(int(kMaxWidth));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, 28));
    card->setGraphicsEffect(shadow);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(32, 32, 32, 28);
    col->setSpacing(14);

    if (const QImage* art = setupIllustrationImage()) {
        illustration_ = new SetupIllustration(*art, illustrationScale(), card);
        col->addWidget(illustration_, 0, Qt::AlignHCenter);
    }
    heading_ = new TextBlock(heading(), OS::tavikDisplay(26, QFont::DemiBold), kSetupInk, card);
    heading_->setAlignment(Qt::AlignHCenter);
    col->addWidget(heading_);
    subtitle_ = new TextBlock(subtitle(), OS::tavikText(14), kSetupMuted, card);
    subtitle_->setAlignment(Qt::AlignHCenter);
    col->addWidget(subtitle_);

    if (fields_.state == ConnectState::connected && !fields_.username.isEmpty()) {
        identity_ = new SetupIdentityRow(handle(fields_.username), fields_.avatarURL, card);
        col->addWidget(identity_, 0, Qt::AlignHCenter);
    }
    if (fields_.error) {
        auto* note = new SetupErrorNote(*fields_.error, card);
        errorNote_ = note;
        errorText_ = note->text();
        col->addWidget(note);
    }
    col->addSpacing(6);

    main_ = new OSButton(card);
    main_->useFeedback(setupActionFeedback());
    main_->setHitShape(OSFeedbackShape::capsule());
    main_->setCursor(Qt::PointingHandCursor);
    main_->setFixedHeight(48);
    main_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString title = mainActionTitle();
    const QString glyph = mainActionGlyph();
    main_->setAccessibleName(title);
    main_->setLabelPainter([title, glyph](QPainter& p, const QRectF& r) { paintSetupMainAction(p, r, title, glyph); });
    main_->setEnabled(fields_.state != ConnectState::connecting);
    connect(main_, &QAbstractButton::clicked, this, [this] {
        const auto& action = fields_.state == ConnectState::connected ? fields_.dismiss : fields_.connect;
        if (action) action();
    });
    col->addWidget(main_);

    if (const auto second = secondaryActionTitle()) {
        secondary_ = new OSButton(card);
        secondary_->useFeedback(setupActionFeedback());
        secondary_->setCursor(Qt::PointingHandCursor);
        secondary_->setFixedHeight(34);
        secondary_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        secondary_->setAccessibleName(*second);
        const QString text = *second;
        secondary_->setLabelPainter([text](QPainter& p, const QRectF& r) {
            p.setFont(OS::tavikText(13, QFont::Medium));
            p.setPen(QColor(142, 142, 147));
            p.drawText(r, Qt::AlignCenter, text);
        });
        connect(secondary_, &QAbstractButton::clicked, this, [this] {
            if (fields_.dismiss) fields_.dismiss();
        });
        col->addWidget(secondary_);
    }
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(card, 100);
    centre->addStretch();
    outer->addLayout(centre);

    // The reassurance line below the card, with a lock.
    auto* line = new QWidget(body_);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch();
    row->addWidget(new SymbolView(QStringLiteral("lock.fill"), 11, QColor(142, 142, 147), line));
    footer_ = new QLabel(footer(), line);
    footer_->setFont(OS::tavikText(12));
    QPalette pal = footer_->palette();
    pal.setColor(QPalette::WindowText, QColor(142, 142, 147));
    footer_->setPalette(pal);
    row->addWidget(footer_);
    row->addStretch();
    outer->addWidget(line);
}

}  // namespace tavik
