#include "ui/messaging/tapped_message.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/flow_chips.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

namespace tavik {
namespace {

constexpr int kTappedMinWidth = 168;
constexpr int kTappedGap = 8;
constexpr double kRuleOpacity = 0.18;
constexpr double kButtonFillOpacity = 0.14;
constexpr double kButtonRadius = 8;

QColor withOpacity(QColor c, double opacity) {
    c.setAlphaF(opacity);
    return c;
}

// A button as a full-width row: a tap glyph beside its title, centred, on a
// rounded fill of the ink.
class TappedButtonRow : public QWidget {
public:
    TappedButtonRow(const QString& title, const QColor& ink, QWidget* parent) : QWidget(parent), ink_(ink) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(6);
        row->addStretch(1);
        row->addWidget(new SymbolView("hand.tap", 10, ink, this), 0, Qt::AlignVCenter);
        auto* label = new QLabel(title, this);
        const QFont font = OS::tavikText(12.5, QFont::DemiBold);
        label->setFont(font);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        label->setMaximumHeight(static_cast<int>(std::ceil(QFontMetricsF(font).lineSpacing() * 2)));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ink);
        label->setPalette(palette);
        row->addWidget(label, 0, Qt::AlignVCenter);
        row->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(ink_, kButtonFillOpacity));
        p.drawRoundedRect(QRectF(rect()), kButtonRadius, kButtonRadius);
    }

private:
    QColor ink_;
};

// A hairline across the bubble between the words and the taps.
class TappedRule : public QWidget {
public:
    TappedRule(const QColor& ink, QWidget* parent) : QWidget(parent), ink_(withOpacity(ink, kRuleOpacity)) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ink_); }

private:
    QColor ink_;
};

}  // namespace

QColor TappedMessage::inkFor(bool outbound) {
    return outbound ? QColor(250, 250, 252) : (OS::isLight() ? OS::text().light : OS::text().dark);
}

TappedMessage::TappedMessage(const Message& m, QWidget* parent)
    : QWidget(parent), m_(m), parsed_(TappedText::parse(m.text.toStdString())) {
    const QColor ink = inkFor(m_.outbound);
    setMinimumWidth(kTappedMinWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kTappedGap);
    const bool taps = !parsed_.buttons.empty() || !parsed_.replies.empty();
    if (!parsed_.body.empty()) {
        auto* body = new QLabel(this);
        body->setObjectName("tappedBody");
        body->setFont(OS::tavikText(14));
        body->setWordWrap(true);
        body->setTextFormat(Qt::RichText);
        // Two points between lines; the words themselves are shown as typed.
        body->setText(QString("<div style=\"-qt-line-height-type:line-distance; line-height:2px;\">%1</div>")
                          .arg(QString::fromStdString(parsed_.body).toHtmlEscaped().replace('\n', "<br>")));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        QPalette palette = body->palette();
        palette.setColor(QPalette::WindowText, ink);
        palette.setColor(QPalette::Text, ink);
        body->setPalette(palette);
        stack->addWidget(body);
        if (taps) stack->addWidget(new TappedRule(ink, this));
    }
    for (const auto& title : parsed_.buttons)
        stack->addWidget(new TappedButtonRow(QString::fromStdString(title), ink, this));
    if (!parsed_.replies.empty()) {
        QStringList titles;
        for (const auto& r : parsed_.replies) titles << QString::fromStdString(r);
        stack->addWidget(new FlowChips(titles, ink, this), 0, Qt::AlignLeading);
    }
}

}  // namespace tavik
