#include "ui/messaging/message_web_text.h"

#include "core/messaging/message_web_links.h"
#include "core/messaging/message_web_url.h"
#include "core/platform/url_opener.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/startup_piece.h"
#include "ui/messaging/message_web_preview.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace tavik {
namespace {

// The text on the near-white of the charcoal surfaces an outbound message sits on.
const QColor kWebTextOutboundInk(250, 250, 252);

// The message text as a selectable label that the start-up reveal can cover.
class WebTextLabel : public QLabel {
public:
    explicit WebTextLabel(QWidget* parent) : QLabel(parent) {}
    QColor ink;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        if (StartupPiece::paintCover(p, this, QRectF(rect()), {false, ink, std::nullopt})) return;
        p.end();
        QLabel::paintEvent(e);
    }
};

}  // namespace

MessageWebText::MessageWebText(const QString& text, bool outbound, QWidget* parent)
    : QWidget(parent), text_(text), outbound_(outbound) {
    auto* label = new WebTextLabel(this);
    label_ = label;
    label_->setFont(OS::tavikText(14));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::RichText);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                    Qt::LinksAccessibleByKeyboard);
    label_->setOpenExternalLinks(false);
    connect(label_, &QLabel::linkActivated, this, [](const QString& link) {
        const std::string url = link.toStdString();
        auto parsed = MessageWebUrl::parse(url);
        if (parsed && parsed->isPlainWeb()) UrlOpener::current().open(url);
    });

    const std::string utf8 = text.toStdString();
    auto urls = MessageWebLinks::urls(utf8);
    if (urls.size() > std::size_t(kMaxCards)) urls.resize(kMaxCards);
    for (auto& url : urls) cards_.push_back(new MessageWebPreview(std::move(url), this));

    setInk(outbound ? kWebTextOutboundInk : DesignEnvironment::resolve(OS::text(), parent ? parent : this));
}

void MessageWebText::setInk(const QColor& ink) {
    ink_ = ink;
    static_cast<WebTextLabel*>(label_)->ink = ink;
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, ink);
    palette.setColor(QPalette::Text, ink);
    label_->setPalette(palette);
    setLabelText();
}

void MessageWebText::setLabelText() {
    const std::string utf8 = text_.toStdString();
    const QString inkName = ink_.name(QColor::HexRgb);
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    for (const auto& span : MessageWebLinks::attributed(utf8)) {
        const QString piece = QString::fromUtf8(span.text.data(), qsizetype(span.text.size())).toHtmlEscaped();
        if (span.url) {
            html += QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration: underline\">%3</a>")
                        .arg(QString::fromStdString(*span.url).toHtmlEscaped(), inkName, piece);
        } else {
            html += piece;
        }
    }
    html += QStringLiteral("</span>");
    label_->setText(html);
    updateGeometry();
}

int MessageWebText::heightForWidth(int width) const {
    int h = label_->heightForWidth(width);
    if (h < 0) h = label_->sizeHint().height();
    const int cardWidth = std::min(MessageWebPreview::kWidth, width);
    for (auto* card : cards_) h += kSpacing + card->heightForWidth(cardWidth);
    return h;
}

QSize MessageWebText::sizeHint() const {
    int w = label_->sizeHint().width();
    if (!cards_.empty()) w = std::max(w, MessageWebPreview::kWidth);
    return QSize(w, heightForWidth(w));
}

void MessageWebText::resizeEvent(QResizeEvent*) { place(); }

bool MessageWebText::event(QEvent* e) {
    // A card that learned its preview changed its height.
    if (e->type() == QEvent::LayoutRequest) {
        place();
        updateGeometry();
    }
    return QWidget::event(e);
}

void MessageWebText::place() {
    int h = label_->heightForWidth(width());
    if (h < 0) h = label_->sizeHint().height();
    label_->setGeometry(0, 0, width(), h);
    int y = h;
    for (auto* card : cards_) {
        y += kSpacing;
        const int w = std::min(MessageWebPreview::kWidth, width());
        const int cardHeight = card->heightForWidth(w);
        card->setGeometry(0, y, w, cardHeight);
        y += cardHeight;
    }
}

}  // namespace tavik
