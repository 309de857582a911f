#include "ui/messaging/message_row.h"

#include "core/messaging/media_link.h"
#include "core/messaging/picture_arrivals.h"
#include "ui/design/art_cache.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/picture_slot.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/avatar.h"
#include "ui/messaging/media_paint.h"
#include "ui/messaging/message_web_text.h"
#include "ui/messaging/photo_bubble.h"
#include "ui/messaging/shared_post_card.h"
#include "ui/messaging/tag_art.h"
#include "ui/messaging/tag_glyph.h"
#include "ui/messaging/tapped_message.h"
#include "ui/messaging/transcript_placeholders.h"
#include "ui/messaging/voice_pill.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

constexpr int kMrRowPad = 3;
constexpr int kMrRowSpacing = 9;
constexpr int kMrColumnSpacing = 3;
constexpr int kMrBubblePadH = 13;
constexpr int kMrBubblePadV = 9;
constexpr double kMrBubbleRadius = 14;
constexpr int kMrStoryWidth = 155;
constexpr int kMrStoryHeight = 240;
constexpr double kMrStoryRadius = 9;
constexpr int kMrMediaWidth = 244;
constexpr int kMrCardWidth = 260;
constexpr int kMrCardHeight = 195;
constexpr int kMrTimeSpacing = 5;
constexpr int kMrTimePadH = 4;
constexpr int kMrBadgeDrop = 13;
constexpr int kMrBadgeInward = 10;

// While the workspace's start-up reveal holds a piece covered, its placeholder
// stands in for it; answers whether the content must be left out.
bool mrCovered(QPainter& p, const QWidget* w, bool media) {
    return StartupPiece::paintCover(p, w, QRectF(w->rect()),
                                    {media, DesignEnvironment::resolve(OS::text(), w), std::nullopt});
}

bool mrLight(const QWidget* w) { return DesignEnvironment::appearance(w) == Appearance::aqua; }
QString mrText(const std::string& s) { return QString::fromStdString(s); }

const QColor kMrOutboundInk(250, 250, 252);

// One short text in a kit font and colour token, drawn at its ideal size.
class RowLineText : public QWidget {
public:
    RowLineText(QString text, QFont font, DynamicColor colour, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font)), colour_(colour) {
        setAccessibleName(text_);
    }
    QSize sizeHint() const override {
        const QFontMetricsF fm(font_);
        return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(text_))) + 1,
                     static_cast<int>(std::ceil(fm.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (mrCovered(p, this, false)) return;
        p.setFont(font_);
        p.setPen(DesignEnvironment::resolve(colour_, this));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text_);
    }

private:
    QString text_;
    QFont font_;
    DynamicColor colour_;
};

// A tracked link's card: the rendered card image once loaded, else a plate
// with its title and destination. A click opens the short link (web only).
class RowLinkCard : public QWidget {
public:
    RowLinkCard(const TranscriptMessage& m, QWidget* parent) : QWidget(parent), m_(m) {
        setFixedSize(kMrCardWidth, kMrCardHeight);
        setToolTip(mrText(m_.linkURL));
        setCursor(Qt::PointingHandCursor);
        slot_ = new PictureSlot(
            m_.linkCardPath, QSizeF(kMrCardWidth, kMrCardHeight),
            [this](QPainter& p, const QRectF& frame, const ArtPicture* picture) { paintCard(p, frame, picture); },
            this);
        slot_->setGeometry(rect());
        slot_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) MediaLink::openWeb(m_.linkURL);
    }

private:
    void paintCard(QPainter& p, const QRectF& frame, const ArtPicture* picture) {
        QPainterPath shape;
        shape.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kMrBubbleRadius, kMrBubbleRadius);
        p.save();
        p.setClipPath(shape);
        if (picture) {
            MediaPaint::fill(p, picture->bitmap, frame);
        } else {
            p.fillRect(frame, DesignEnvironment::resolve(OS::card(), this));
            const bool pending = ArtCache::pixelSize(m_.linkCardPath).has_value();
            if (!pending && m_.linkCard) {
                p.setPen(DesignEnvironment::resolve(OS::text(), this));
                p.setFont(OS::tavikText(14, QFont::DemiBold));
                const QRectF text = frame.adjusted(16, 16, -16, -16);
                p.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap, mrText(m_.linkCard->title));
                p.setFont(OS::tavikText(11));
                p.setPen(DesignEnvironment::resolve(OS::faint(), this));
                p.drawText(text, Qt::AlignLeft | Qt::AlignTop, mrText(m_.linkCard->destination));
            }
        }
        p.setClipping(false);
        p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
        p.drawPath(shape);
        p.restore();
    }

    TranscriptMessage m_;
    PictureSlot* slot_;
};

// The reaction hanging over the bubble's lower edge.
class RowReactionBadge : public QWidget {
public:
    RowReactionBadge(const QString& reaction, QWidget* parent) : QWidget(parent), reaction_(reaction) {
        setToolTip(tr("They reacted with %1").arg(reaction_));
        setAccessibleName(toolTip());
        const QFontMetricsF fm(font());
        const double side = std::ceil(std::max(fm.horizontalAdvance(reaction_), fm.height()) + 8);
        setFixedSize(static_cast<int>(side), static_cast<int>(side));
    }
    static QFont font() { return OS::tavikText(12); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (mrCovered(p, this, true)) return;
        p.setPen(Qt::NoPen);
        p.setBrush(DesignEnvironment::resolve(OS::floor(), this));
        p.drawEllipse(QRectF(rect()));
        p.setFont(font());
        p.setPen(DesignEnvironment::resolve(OS::text(), this));
        p.drawText(rect(), Qt::AlignCenter, reaction_);
    }

private:
    QString reaction_;
};

// A bubble shows at most this much of a body: laying out megabytes on every
// pass would stall the conversation. The stored message stays whole.
constexpr qsizetype kMrShownChars = 10'000;

QString shownText(const QString& text) {
    if (text.size() <= kMrShownChars) return text;
    qsizetype cut = kMrShownChars;
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QStringLiteral("…");
}

// Bubble content's size at most `maxWidth` wide.
QSize mrContentSize(QWidget* content, int maxWidth) {
    if (!content) return {};
    QSize hint = content->sizeHint();
    const int w = std::clamp(hint.width(), 0, std::max(0, maxWidth));
    const int h = content->hasHeightForWidth() ? content->heightForWidth(w) : hint.height();
    return QSize(w, std::max(0, h));
}

}  // namespace

// --- MacReplyQuote ----------------------------------------------------------

namespace {
constexpr int kQuoteTop = 6;
constexpr int kQuoteBottom = 4;
constexpr int kQuoteSpacing = 6;
constexpr int kQuoteLabelPad = 12;
constexpr int kQuoteWordsPadH = 13;
constexpr int kQuoteWordsPadV = 9;
constexpr int kQuoteBar = 3;
constexpr int kQuoteBarGap = 8;
constexpr int kQuoteLines = 3;

QFont quoteLabelFont() { return OS::tavikText(11.5); }
QFont quoteWordsFont() { return OS::tavikText(13); }

// At most `maxLines` lines of `text` in `width`, the last one elided when more follows.
QStringList quoteLines(const QString& text, const QFont& font, double width) {
    QStringList lines;
    const QString flat = text.simplified();
    if (flat.isEmpty() || width <= 0) return lines;
    QTextLayout layout(flat, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() == kQuoteLines - 1) {
            lines << QFontMetricsF(font).elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << flat.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
}  // namespace

MacReplyQuote::MacReplyQuote(TranscriptMessage message, QWidget* parent)
    : QWidget(parent), m_(std::move(message)), label_(mrText(m_.replyLabel())), words_(mrText(m_.replyWords())) {
    showsWords_ = m_.replyContext.value_or("") != "your story" && !words_.trimmed().isEmpty();
    if (showsWords_) setToolTip(words_);
    setAccessibleName(label_ + QStringLiteral(": ") + words_);
}

QSize MacReplyQuote::sizeHint() const {
    const QFontMetricsF label(quoteLabelFont()), words(quoteWordsFont());
    double w = label.horizontalAdvance(label_) + 2 * kQuoteLabelPad;
    if (showsWords_)
        w = std::max(w, words.horizontalAdvance(words_.simplified()) + 2 * kQuoteWordsPadH + kQuoteBar + kQuoteBarGap);
    const int width = std::min(kMaxWidth, static_cast<int>(std::ceil(w)) + 1);
    return QSize(width, heightForWidth(width));
}

int MacReplyQuote::heightForWidth(int width) const {
    double h = kQuoteTop + QFontMetricsF(quoteLabelFont()).height() + kQuoteBottom;
    if (showsWords_) {
        const double textWidth = width - kQuoteBar - kQuoteBarGap - 2 * kQuoteWordsPadH;
        const auto lines = quoteLines(words_, quoteWordsFont(), textWidth);
        h += kQuoteSpacing + QFontMetricsF(quoteWordsFont()).lineSpacing() * lines.size() + 2 * kQuoteWordsPadV;
    }
    return static_cast<int>(std::ceil(h));
}

void MacReplyQuote::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool outbound = m_.outbound;
    const Qt::Alignment side = outbound ? Qt::AlignRight : Qt::AlignLeft;
    const QFontMetricsF labelFm(quoteLabelFont());
    double y = kQuoteTop;
    p.setFont(quoteLabelFont());
    p.setPen(DesignEnvironment::resolve(OS::dim(), this));
    p.drawText(QRectF(kQuoteLabelPad, y, width() - 2 * kQuoteLabelPad, labelFm.height()), side | Qt::AlignVCenter,
               labelFm.elidedText(label_, Qt::ElideRight, width() - 2 * kQuoteLabelPad));
    if (!showsWords_) return;
    y += labelFm.height() + kQuoteSpacing;
    const QFontMetricsF wordsFm(quoteWordsFont());
    const double textMax = width() - kQuoteBar - kQuoteBarGap - 2 * kQuoteWordsPadH;
    const auto lines = quoteLines(words_, quoteWordsFont(), textMax);
    double widest = 0;
    for (const auto& line : lines) widest = std::max(widest, wordsFm.horizontalAdvance(line));
    const double plateW = std::min(textMax, std::ceil(widest) + 1) + 2 * kQuoteWordsPadH;
    const double plateH = wordsFm.lineSpacing() * lines.size() + 2 * kQuoteWordsPadV;
    const double stackW = plateW + kQuoteBar + kQuoteBarGap;
    const double left = outbound ? width() - stackW : 0;
    const QRectF bar(outbound ? left + plateW + kQuoteBarGap : left, y, kQuoteBar, plateH);
    const QRectF plate(outbound ? left : left + kQuoteBar + kQuoteBarGap, y, plateW, plateH);
    QColor barColour = DesignEnvironment::resolve(OS::faint(), this);
    barColour.setAlphaF(barColour.alphaF() * 0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(barColour);
    p.drawRoundedRect(bar, kQuoteBar / 2.0, kQuoteBar / 2.0);
    p.setBrush(DesignEnvironment::resolve(OS::field(), this));
    p.drawRoundedRect(plate, 16, 16);
    p.setFont(quoteWordsFont());
    p.setPen(DesignEnvironment::resolve(OS::dim(), this));
    double ly = plate.top() + kQuoteWordsPadV;
    for (const auto& line : lines) {
        p.drawText(QRectF(plate.left() + kQuoteWordsPadH, ly, textMax, wordsFm.lineSpacing()),
                   Qt::AlignLeft | Qt::AlignVCenter, line);
        ly += wordsFm.lineSpacing();
    }
}

// --- MessageRow -------------------------------------------------------------

struct MessageRow::Layout {
    QRect avatar, quote, story, bubble, content, time, badge;
    int height = 0;
};

MessageRow::MessageRow(TranscriptMessage message, QString avatarSeed, std::string avatarPath, bool showReceipt,
                       QWidget* parent)
    : QWidget(parent),
      m_(std::move(message)),
      avatarSeed_(std::move(avatarSeed)),
      avatarPath_(std::move(avatarPath)),
      showReceipt_(showReceipt) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    build();
    // Media landing here can turn a padded bubble bare or bring the story picture.
    arrivals_ = PictureArrivals::shared().tick().observe([this](const std::int64_t&) {
        const bool story = m_.kind == TranscriptMessage::Kind::storyReply && ArtCache::pixelSize(m_.mediaPath);
        if (bare(m_) == bare_ && story == storyShown_) return;
        clear();
        build();
        apply();
        update();
    });
}

MessageRow::~MessageRow() = default;

bool MessageRow::bare(const TranscriptMessage& m) {
    using K = TranscriptMessage::Kind;
    if (m.kind == K::voice || m.kind == K::share || m.linkCard) return true;
    return m.kind == K::media && ArtCache::pixelSize(m.mediaPath).has_value();
}

void MessageRow::clear() {
    for (QWidget* w : {static_cast<QWidget*>(avatar_), static_cast<QWidget*>(quote_), static_cast<QWidget*>(story_),
                       content_, stamp_, edited_, static_cast<QWidget*>(receipt_), reaction_})
        delete w;
    reaction_ = nullptr;
    avatar_ = nullptr;
    quote_ = nullptr;
    story_ = nullptr;
    content_ = stamp_ = edited_ = nullptr;
    receipt_ = nullptr;
}

void MessageRow::build() {
    using K = TranscriptMessage::Kind;
    bare_ = bare(m_);
    if (!m_.outbound && m_.endsRun) avatar_ = new Avatar(avatarSeed_, std::nullopt, avatarPath_, kAvatarSize, this);
    if (m_.replyContext && !m_.replyContext->empty()) quote_ = new MacReplyQuote(m_, this);
    storyShown_ = m_.kind == K::storyReply && ArtCache::pixelSize(m_.mediaPath);
    if (storyShown_) {
        story_ = new PictureSlot(
            m_.mediaPath, QSizeF(kMrStoryWidth, kMrStoryHeight),
            [this](QPainter& p, const QRectF& frame, const ArtPicture* picture) {
                QPainterPath shape;
                shape.addRoundedRect(frame, kMrStoryRadius, kMrStoryRadius);
                p.save();
                p.setClipPath(shape);
                if (picture)
                    MediaPaint::fill(p, picture->bitmap, frame);
                else
                    p.fillRect(frame, DesignEnvironment::resolve(OS::field(), this));
                p.setClipping(false);
                QPainterPath rim;
                rim.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kMrStoryRadius - 0.5, kMrStoryRadius - 0.5);
                p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
                p.drawPath(rim);
                p.restore();
            },
            this);
    }

    const QString text = mrText(m_.text);
    switch (m_.kind) {
        case K::voice:
            content_ = new VoicePill({.seed = m_.id,
                                      .duration = m_.duration.value_or("0:00"),
                                      .outbound = m_.outbound,
                                      .path = m_.mediaPath,
                                      .shape = m_.shape,
                                      .maxBars = kVoiceBars,
                                      .link = m_.mediaLink,
                                      .messageId = m_.id,
                                      .transcript = m_.text},
                                     this);
            break;
        case K::button:
            content_ = new TappedMessage(TappedMessage::Message{text, m_.outbound}, this);
            break;
        case K::share:
            content_ = new SharedPostCard(m_, kMrMediaWidth, this);
            break;
        case K::media:
            content_ = new PhotoBubble(m_, kMrMediaWidth, this);
            break;
        case K::text:
        case K::storyReply:
            if (m_.linkCard) {
                content_ = MediaLink::isWebAddress(m_.linkURL) ? new RowLinkCard(m_, this) : new QWidget(this);
                if (!MediaLink::isWebAddress(m_.linkURL)) content_->setFixedSize(0, 0);
            } else if (TappedMessage::carriesTaps(text)) {
                content_ = new TappedMessage(TappedMessage::Message{text, m_.outbound}, this);
            } else {
                content_ = new MessageWebText(shownText(text), m_.outbound, this);
            }
            break;
    }

    if (!m_.reaction.empty()) reaction_ = new RowReactionBadge(mrText(m_.reaction), this);

    stamp_ = new RowLineText(mrText(m_.stamp), OS::tavikText(12), OS::faint(), this);
    if (m_.edited) {
        edited_ = new RowLineText(tr("edited"), OS::tavikText(10), OS::faint(), this);
        edited_->setToolTip(
            tr("They changed this message after sending it. Instagram does not send the new wording, so these are "
               "the words that arrived."));
    }
    if (showReceipt_) receipt_ = new DMReceipt(m_, this);
    if (reaction_) reaction_->raise();
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->show();
}

MessageRow::Layout MessageRow::place(int width) const {
    Layout l;
    const bool out = m_.outbound;
    const int lead = out ? 0 : kAvatarSize + kMrRowSpacing;
    const int columnMax = std::max(0, width - lead - kMrRowSpacing - kSideRoom);
    const int columnRight = out ? width : lead + columnMax;
    const int maxBubble = std::min(kMaxBubbleWidth, columnMax);
    auto sideX = [&](int w) { return out ? columnRight - w : lead; };

    int y = 0;
    auto stack = [&](int h) {
        if (y > 0) y += kMrColumnSpacing;
        const int top = y;
        y += h;
        return top;
    };
    if (quote_) {
        const int w = std::min(maxBubble, quote_->sizeHint().width());
        const int h = quote_->heightForWidth(w);
        l.quote = QRect(sideX(w), stack(h), w, h);
    }
    if (story_) l.story = QRect(sideX(kMrStoryWidth), stack(kMrStoryHeight), kMrStoryWidth, kMrStoryHeight);

    const int padH = bare_ ? 0 : kMrBubblePadH, padV = bare_ ? 0 : kMrBubblePadV;
    const QSize inner = mrContentSize(content_, std::max(0, maxBubble - 2 * padH));
    const int bw = inner.width() + 2 * padH, bh = inner.height() + 2 * padV;
    l.bubble = QRect(sideX(bw), stack(bh), bw, bh);
    l.content = QRect(l.bubble.left() + padH, l.bubble.top() + padV, inner.width(), inner.height());

    int timeW = kMrTimePadH * 2, timeH = 0;
    for (QWidget* piece : {stamp_, edited_, static_cast<QWidget*>(receipt_)}) {
        if (!piece) continue;
        const QSize s = piece->sizeHint();
        timeW += s.width() + (piece == stamp_ ? 0 : kMrTimeSpacing);
        timeH = std::max(timeH, s.height());
    }
    l.time = QRect(sideX(timeW), stack(timeH), timeW, timeH);

    // The avatar's bottom sits level with the bubble's: push the column down
    // when the avatar stands taller than everything down to the bubble's bottom.
    const int shift = (avatar_ && l.bubble.bottom() + 1 < kAvatarSize) ? kAvatarSize - (l.bubble.bottom() + 1) : 0;
    for (QRect* r : {&l.quote, &l.story, &l.bubble, &l.content, &l.time})
        if (!r->isNull()) r->translate(0, kMrRowPad + shift);
    y += kMrRowPad + shift;
    if (avatar_) l.avatar = QRect(0, l.bubble.bottom() + 1 - kAvatarSize, kAvatarSize, kAvatarSize);
    l.height = y + kMrRowPad;
    return l;
}

void MessageRow::apply() {
    const Layout l = place(width());
    bubble_ = l.bubble;
    avatarBox_ = l.avatar;
    if (avatar_) avatar_->setGeometry(l.avatar);
    if (quote_) quote_->setGeometry(l.quote);
    if (story_) story_->setGeometry(l.story);
    if (content_) content_->setGeometry(l.content);
    int x = l.time.left() + kMrTimePadH;
    for (QWidget* piece : {stamp_, edited_, static_cast<QWidget*>(receipt_)}) {
        if (!piece) continue;
        if (piece != stamp_) x += kMrTimeSpacing;
        const QSize s = piece->sizeHint();
        piece->setGeometry(x, l.time.top() + (l.time.height() - s.height()) / 2, s.width(), s.height());
        x += s.width();
    }
    badge_ = {};
    if (QWidget* badge = reaction_) {
        const QSize s = badge->size();
        const int left =
            m_.outbound ? bubble_.left() + kMrBadgeInward : bubble_.right() + 1 - kMrBadgeInward - s.width();
        badge_ = QRect(left, bubble_.bottom() + 1 + kMrBadgeDrop - s.height(), s.width(), s.height());
        badge->setGeometry(badge_);
    }
}

QSize MessageRow::sizeHint() const {
    const int w = std::max(width(), kMaxBubbleWidth + kAvatarSize + 2 * kMrRowSpacing + kSideRoom);
    return QSize(w, heightForWidth(w));
}

QSize MessageRow::minimumSizeHint() const { return QSize(kAvatarSize + 2 * kMrRowSpacing + kSideRoom, 0); }

int MessageRow::heightForWidth(int width) const { return place(width).height; }

void MessageRow::resizeEvent(QResizeEvent*) { apply(); }

bool MessageRow::event(QEvent* e) {
    // Plain words take their ink from the look of the place the row sits in.
    const auto type = e->type();
    // A voice pill that opened or closed its transcript changed its height.
    if (type == QEvent::LayoutRequest) {
        apply();
        updateGeometry();
        update();
    }
    if (type == DesignEnvironment::changedEvent() || type == QEvent::ParentChange || type == QEvent::Polish) {
        if (auto* words = dynamic_cast<MessageWebText*>(content_))
            words->setInk(m_.outbound ? kMrOutboundInk : DesignEnvironment::resolve(OS::text(), this));
        update();
    }
    return QWidget::event(e);
}

void MessageRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBubble(p);
}

void MessageRow::paintBubble(QPainter& p) const {
    if (bare_ || bubble_.isEmpty()) return;
    const QRectF frame(bubble_);
    QPainterPath shape;
    shape.addRoundedRect(frame, kMrBubbleRadius, kMrBubbleRadius);
    const bool light = mrLight(this);
    if (m_.outbound) {
        QLinearGradient g(frame.topLeft(), frame.bottomLeft());
        g.setColorAt(0, QColor(48, 50, 54));
        g.setColorAt(1, QColor(20, 21, 22));
        p.fillPath(shape, g);
        return;
    }
    p.fillPath(shape, light ? QColor(242, 242, 247) : DesignEnvironment::resolve(OS::card(), this));
    if (light) {
        QPainterPath rim;
        rim.addRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), kMrBubbleRadius - 0.5, kMrBubbleRadius - 0.5);
        p.setPen(QPen(QColor(0, 0, 0, static_cast<int>(std::round(255 * 0.08))), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(rim);
    }
}

// --- DaySeparator -----------------------------------------------------------

namespace {
constexpr int kRowDayPad = 16;
QFont rowDayFont() { return OS::tavikText(12); }
}  // namespace

DaySeparator::DaySeparator(QString label, QWidget* parent) : QWidget(parent), label_(std::move(label)) {
    setAccessibleName(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DaySeparator::sizeHint() const {
    const QFontMetricsF fm(rowDayFont());
    return QSize(static_cast<int>(std::ceil(fm.horizontalAdvance(label_))) + 1,
                 static_cast<int>(std::ceil(fm.height())) + 2 * kRowDayPad);
}

void DaySeparator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (mrCovered(p, this, false)) return;
    p.setFont(rowDayFont());
    p.setPen(DesignEnvironment::resolve(OS::faint(), this));
    p.drawText(rect().adjusted(0, kRowDayPad, 0, -kRowDayPad), Qt::AlignCenter, label_);
}

// --- SystemEventLine --------------------------------------------------------

namespace {
constexpr double kSysGlyph = 19;
constexpr double kSysSpacing = 8;
constexpr double kSysPadH = 12;
constexpr double kSysPadV = 8;
constexpr double kSysOuter = 10;

QFont sysTextFont() { return OS::tavikText(12, QFont::Medium); }
QFont sysStampFont() {
    QFont f = OS::tavikNumber(10.5);
    return f;
}

struct SysMetrics {
    double textWidth, textHeight, stampWidth, height, capsuleWidth;
};

SysMetrics sysMetrics(const QString& text, const QString& stamp, double available) {
    const QFontMetricsF tf(sysTextFont()), sf(sysStampFont());
    const double stampW = std::ceil(sf.horizontalAdvance(stamp)) + 1;
    const double fixed = 2 * kSysPadH + kSysGlyph + kSysSpacing + kSysSpacing + stampW;
    const double room = std::max(20.0, available - fixed);
    const double natural = std::ceil(tf.horizontalAdvance(text)) + 1;
    const double textW = std::min(natural, room);
    const int lines = natural > room ? 2 : 1;
    const double textH = tf.lineSpacing() * lines;
    const double inner = std::max({kSysGlyph, textH, sf.height()});
    return {textW, textH, stampW, inner + 2 * kSysPadV + 2 * kSysOuter, fixed + textW};
}
}  // namespace

SystemEventLine::SystemEventLine(QString text, QString stamp, QString glyph, QColor tint, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), stamp_(std::move(stamp)), glyph_(std::move(glyph)), tint_(tint) {
    setAccessibleName(text_ + QStringLiteral(", ") + stamp_);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize SystemEventLine::sizeHint() const {
    const auto m = sysMetrics(text_, stamp_, 10000);
    return QSize(static_cast<int>(std::ceil(m.capsuleWidth)), static_cast<int>(std::ceil(m.height)));
}

int SystemEventLine::heightForWidth(int width) const {
    return static_cast<int>(std::ceil(sysMetrics(text_, stamp_, width).height));
}

QRectF SystemEventLine::capsule() const {
    const auto m = sysMetrics(text_, stamp_, width());
    const double h = m.height - 2 * kSysOuter;
    return QRectF((width() - m.capsuleWidth) / 2, kSysOuter, m.capsuleWidth, h);
}

void SystemEventLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto m = sysMetrics(text_, stamp_, width());
    const QRectF cap = capsule();
    QPainterPath shape;
    shape.addRoundedRect(cap.adjusted(0.5, 0.5, -0.5, -0.5), cap.height() / 2, cap.height() / 2);
    p.fillPath(shape, DesignEnvironment::resolve(OS::field(), this));
    p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
    p.drawPath(shape);

    double x = cap.left() + kSysPadH;
    const double mid = cap.center().y();
    const QRectF glyphBox(x, mid - kSysGlyph / 2, kSysGlyph, kSysGlyph);
    if (TagArt::art(glyph_, kSysGlyph))
        TagGlyph::paint(p, glyphBox, glyph_, kSysGlyph, std::nullopt, tint_);
    else
        SymbolView::paint(p, glyph_, 13, tint_, glyphBox.adjusted(3, 3, -3, -3));
    x += kSysGlyph + kSysSpacing;
    p.setFont(sysTextFont());
    p.setPen(DesignEnvironment::resolve(OS::text(), this));
    p.drawText(QRectF(x, mid - m.textHeight / 2, m.textWidth, m.textHeight), Qt::AlignCenter | Qt::TextWordWrap, text_);
    x += m.textWidth + kSysSpacing;
    p.setFont(sysStampFont());
    p.setPen(DesignEnvironment::resolve(OS::dim(), this));
    p.drawText(QRectF(x, cap.top(), m.stampWidth, cap.height()), Qt::AlignLeft | Qt::AlignVCenter, stamp_);
}

}  // namespace tavik
