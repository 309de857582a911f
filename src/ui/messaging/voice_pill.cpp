#include "ui/messaging/voice_pill.h"

#include "core/messaging/audio_play.h"
#include "core/messaging/ig_share.h"
#include "core/messaging/picture_arrivals.h"
#include "core/messaging/picture_sync.h"
#include "core/messaging/voice_pill_rules.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/voice_player.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

constexpr double kVpLeading = 8;
constexpr double kVpTrailing = 14;
constexpr double kVpRowPadV = 8;
constexpr double kVpSpacing = 12;
constexpr double kVpWaveHeight = 28;
constexpr double kVpBarWidth = 3;
constexpr double kVpBarGap = 2.5;
constexpr double kVpBarTallest = 26;
constexpr double kVpLengthMin = 34;
constexpr double kVpSectionPadH = 14;
constexpr double kVpTogglePadV = 10;
constexpr int kVpSpinMs = 850;

const QColor kVpOutboundInk(250, 250, 252);

QFont vpLengthFont() { return OS::tavikNumber(10); }
QFont vpToggleFont() { return OS::tavikText(10, QFont::Medium); }
QFont vpTranscriptFont() { return OS::tavikText(12); }

VoicePill::Services& vpServices() {
    static VoicePill::Services services;
    return services;
}

VoicePillRules::Playback vpPlayback(const AudioPlay& player) {
    return {player.playing().get(), player.loaded().get(), player.duration().get(), player.progress().get()};
}

QString vpText(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// The whole first row: disc with its glyph, the waveform and the length.
class VoicePill::PlayButton : public QAbstractButton {
public:
    explicit PlayButton(VoicePill* pill) : QAbstractButton(pill), pill_(pill) {
        setContextMenuPolicy(Qt::DefaultContextMenu);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        auto menu = pill_->contextMenu();
        menu->exec(e->globalPos());
    }

    void paintEvent(QPaintEvent*) override {
        if (StartupPiece::covered(pill_)) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled() && !pill_->fetching_) p.setOpacity(0.45);
        const QColor ink = pill_->ink();
        const double mid = height() / 2.0;

        QColor disc = ink;
        disc.setAlphaF(pill_->f_.outbound ? 0.14 : 0.07);
        const QRectF discRect(kVpLeading, mid - kDisc / 2.0, kDisc, kDisc);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(discRect);
        if (pill_->fetching_) {
            const double turn = pill_->spin_ ? pill_->spin_->currentValue().toDouble() : 0;
            QPen arc(ink, 1.8);
            arc.setCapStyle(Qt::RoundCap);
            p.setPen(arc);
            p.setBrush(Qt::NoBrush);
            const QRectF ring(discRect.center() - QPointF(6.5, 6.5), QSizeF(13, 13));
            p.drawArc(ring, static_cast<int>(-turn * 16), static_cast<int>(-0.7 * 360 * 16));
        } else {
            const QString glyph = pill_->glyph();
            const QRectF box = discRect.translated(glyph == QLatin1String("play.fill") ? 1 : 0, 0);
            SymbolView::paint(p, glyph, 14, ink, box);
        }

        const auto& heights = pill_->heights_;
        const auto playback = vpPlayback(pill_->player_);
        double x = discRect.right() + kVpSpacing;
        p.setPen(Qt::NoPen);
        for (std::size_t i = 0; i < heights.size(); ++i) {
            const double h = std::max(heights[i], 0.18) * kVpBarTallest;
            QColor bar = ink;
            if (!VoicePillRules::lit(i, heights.size(), pill_->local_, playback)) bar.setAlphaF(0.38);
            p.setBrush(bar);
            p.drawRoundedRect(QRectF(x, mid - h / 2, kVpBarWidth, h), kVpBarWidth / 2, kVpBarWidth / 2);
            x += kVpBarWidth + (i + 1 < heights.size() ? kVpBarGap : 0);
        }
        if (!heights.empty()) x += kVpSpacing;

        const QString length = pill_->shownDuration();
        const QFont font = vpLengthFont();
        const double w = std::max(kVpLengthMin, std::ceil(QFontMetricsF(font).horizontalAdvance(length)));
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRectF(x, 0, w, height()), Qt::AlignRight | Qt::AlignVCenter, length);
    }

private:
    VoicePill* pill_;
};

// "Transcript" with its glyph and a chevron that turns while open.
class VoicePill::TranscriptToggle : public QAbstractButton {
public:
    explicit TranscriptToggle(VoicePill* pill) : QAbstractButton(pill), pill_(pill) {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }
    static int rowHeight() {
        return static_cast<int>(std::ceil(QFontMetricsF(vpToggleFont()).height() + 2 * kVpTogglePadV));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (StartupPiece::covered(pill_)) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ink = pill_->ink();
        ink.setAlphaF(0.7);
        const QFont font = vpToggleFont();
        const QFontMetricsF fm(font);
        const double mid = height() / 2.0;
        const double glyph = fm.height() * 0.9;
        SymbolView::paint(p, QStringLiteral("text.alignleft"), glyph, ink,
                          QRectF(kVpSectionPadH, mid - glyph / 2, glyph, glyph));
        p.setFont(font);
        p.setPen(ink);
        const QString title = tr("Transcript");
        p.drawText(QRectF(kVpSectionPadH + glyph + 6, 0, fm.horizontalAdvance(title) + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, title);
        const double chevron = 9;
        p.save();
        p.translate(width() - kVpSectionPadH - chevron / 2, mid);
        if (pill_->expanded_) p.rotate(180);
        SymbolView::paint(p, QStringLiteral("chevron.down"), chevron, ink,
                          QRectF(-chevron / 2, -chevron / 2, chevron, chevron));
        p.restore();
    }

private:
    VoicePill* pill_;
};

void VoicePill::installServices(Services services) { vpServices() = std::move(services); }

int VoicePill::widthFor(int maxBars) { return static_cast<int>(std::ceil(VoicePillRules::width(maxBars))); }

VoicePill::VoicePill(Fields fields, QWidget* parent)
    : QWidget(parent),
      f_(std::move(fields)),
      player_(VoicePlayer::shared()),
      heights_(VoicePillRules::heights(f_.shape, f_.seed, f_.maxBars)),
      transcript_(vpText(VoicePillRules::shownTranscript(f_.transcript))),
      resolved_(VoicePillRules::resolvedPath(f_.path, f_.messageId)) {
    play_ = new PlayButton(this);
    connect(play_, &QAbstractButton::clicked, this, [this] { press(); });
    if (!transcript_.isEmpty()) {
        toggle_ = new TranscriptToggle(this);
        connect(toggle_, &QAbstractButton::clicked, this, [this] { toggleTranscript(); });
        text_ = new QLabel(transcript_, this);
        text_->setWordWrap(true);
        text_->setFont(vpTranscriptFont());
        text_->setTextFormat(Qt::PlainText);
        text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text_->hide();
    }
    // Every pill redraws from the shared player: starting another note
    // clears this one's button and bars.
    auto redraw = [this](const auto&) { refresh(); };
    watching_.push_back(player_.playing().observe(redraw));
    watching_.push_back(player_.loaded().observe(redraw));
    watching_.push_back(player_.duration().observe(redraw));
    watching_.push_back(player_.progress().observe(redraw));
    watching_.push_back(PictureArrivals::shared().tick().observe([this](const std::int64_t&) { lookForFile(); }));
    local_ = VoicePillRules::localFile(resolved_);
    setFixedWidth(widthFor(f_.maxBars));
    relayout();
    refresh();
}

VoicePill::~VoicePill() = default;

QAbstractButton* VoicePill::playButton() const { return play_; }
QAbstractButton* VoicePill::transcriptToggle() const { return toggle_; }

QColor VoicePill::ink() const { return f_.outbound ? kVpOutboundInk : DesignEnvironment::resolve(OS::text(), this); }

int VoicePill::playRowHeight() const {
    const double text = QFontMetricsF(vpLengthFont()).height();
    return static_cast<int>(std::ceil(std::max({double(kDisc), kVpWaveHeight, text}) + 2 * kVpRowPadV));
}

int VoicePill::litBars() const {
    const auto playback = vpPlayback(player_);
    int lit = 0;
    for (std::size_t i = 0; i < heights_.size(); ++i) lit += VoicePillRules::lit(i, heights_.size(), local_, playback);
    return lit;
}

QString VoicePill::glyph() const {
    if (fetching_) return {};
    return VoicePillRules::sounding(local_, vpPlayback(player_)) ? QStringLiteral("pause.fill")
                                                                 : QStringLiteral("play.fill");
}

QString VoicePill::shownDuration() const {
    return vpText(VoicePillRules::shownDuration(f_.duration, local_, vpPlayback(player_)));
}

std::unique_ptr<QMenu> VoicePill::contextMenu() {
    auto menu = std::make_unique<QMenu>();
    QAction* speed = menu->addAction(tr("Playback speed: %1").arg(vpText(player_.rateLabel())));
    connect(speed, &QAction::triggered, this, [this] { player_.cycleRate(); });
    if (!transcript_.isEmpty()) {
        QAction* copy = menu->addAction(tr("Copy transcript"));
        connect(copy, &QAction::triggered, this, [this] {
            QClipboard* board = QGuiApplication::clipboard();
            board->clear();
            board->setText(transcript_);
        });
    }
    return menu;
}

void VoicePill::press() {
    if (!local_.empty()) {
        player_.toggle(local_);
    } else {
        pull();
    }
}

void VoicePill::pull() {
    if (fetching_ || f_.link.empty() || f_.messageId.empty()) return;
    fetching_ = true;
    if (!spin_) {
        spin_ = new QVariantAnimation(this);
        spin_->setStartValue(0.0);
        spin_->setEndValue(360.0);
        spin_->setDuration(kVpSpinMs);
        spin_->setLoopCount(-1);
        connect(spin_, &QVariantAnimation::valueChanged, play_, [this] { play_->update(); });
    }
    spin_->start();
    refresh();

    auto fetch = vpServices().fetch;
    if (!fetch) {
        fetch = [](const std::string& link, const std::string& id) { return IGShare::shared().fetchAudio(link, id); };
    }
    std::weak_ptr<const void> alive = alive_.watch();
    QThreadPool::globalInstance()->start([this, alive, fetch = std::move(fetch), link = f_.link, id = f_.messageId] {
        std::optional<std::filesystem::path> file = fetch(link, id);
        MainThread::post([this, alive, file = std::move(file)] {
            if (alive.expired()) return;
            fetching_ = false;
            if (spin_) spin_->stop();
            lookForFile();
            refresh();
            // The note plays as soon as it has arrived.
            if (file) player_.toggle(file->string());
        });
    });
}

void VoicePill::lookForFile() {
    const std::string found = VoicePillRules::localFile(resolved_);
    if (found == local_) return;
    local_ = found;
    refresh();
}

void VoicePill::refresh() {
    if (!play_) return;
    const auto playback = vpPlayback(player_);
    play_->setEnabled(VoicePillRules::canPress(fetching_, local_, f_.link));
    play_->setAccessibleName(
        vpText(VoicePillRules::playLabel(VoicePillRules::sounding(local_, playback), f_.duration)));
    if (text_) {
        QPalette palette = text_->palette();
        palette.setColor(QPalette::WindowText, ink());
        text_->setPalette(palette);
    }
    if (toggle_) {
        toggle_->setAccessibleName(expanded_ ? tr("Hide transcript") : tr("Show transcript"));
        toggle_->setAccessibleDescription(expanded_ ? tr("Expanded") : tr("Collapsed"));
    }
    play_->update();
    update();
}

void VoicePill::toggleTranscript() {
    expanded_ = !expanded_;
    relayout();
    refresh();
}

void VoicePill::relayout() {
    const int w = width() > 0 ? std::max(width(), widthFor(f_.maxBars)) : widthFor(f_.maxBars);
    const int row = playRowHeight();
    play_->setGeometry(0, 0, w, row);
    int h = row;
    if (toggle_) {
        h += 1;  // the line above the toggle
        toggle_->setGeometry(0, h, w, TranscriptToggle::rowHeight());
        h += TranscriptToggle::rowHeight();
        text_->setVisible(expanded_);
        if (expanded_) {
            const int textW = w - static_cast<int>(2 * kVpSectionPadH);
            const int textH = text_->heightForWidth(textW);
            text_->setGeometry(static_cast<int>(kVpSectionPadH), h, textW, textH);
            h += textH + static_cast<int>(kVpSectionPadH);
        }
    }
    if (height() != h) {
        setFixedHeight(h);
        updateGeometry();
    }
}

QSize VoicePill::sizeHint() const { return QSize(widthFor(f_.maxBars), height()); }

void VoicePill::resizeEvent(QResizeEvent*) { relayout(); }

void VoicePill::showEvent(QShowEvent*) {
    // Audio that is not here yet is asked of the picture store; its arrival
    // ticks the arrivals and the pill finds the file.
    if (!local_.empty() || resolved_.empty()) return;
    if (const auto& want = vpServices().want)
        want(resolved_);
    else
        PictureSync::want(resolved_);
}

bool VoicePill::event(QEvent* e) {
    // The inbound ink follows the look of the place the pill sits in.
    const auto type = e->type();
    if (type == DesignEnvironment::changedEvent() || type == QEvent::ParentChange) refresh();
    return QWidget::event(e);
}

void VoicePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = this->ink();
    if (StartupPiece::paintCover(p, this, QRectF(rect()), {true, ink, double(kCorner)})) return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCorner, kCorner);
    if (f_.outbound) {
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(48, 50, 54));
        g.setColorAt(1, QColor(20, 21, 22));
        p.fillPath(shape, g);
    } else {
        const bool light = DesignEnvironment::appearance(this) == Appearance::aqua;
        p.fillPath(shape, light ? QColor(242, 242, 247) : DesignEnvironment::resolve(OS::card(), this));
    }
    if (toggle_) {
        QColor line = ink;
        line.setAlphaF(0.1);
        p.fillRect(QRectF(kVpSectionPadH, playRowHeight(), width() - 2 * kVpSectionPadH, 1), line);
    }
}

}  // namespace tavik
