#include "ui/messaging/command_card.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/symbol_view.h"
#include "ui/design/tinted_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tavik {

namespace {

// Words inside the command row: clicks go through to the row.
QLabel* commandLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    QLabel* l = tintedLabel(text, font, colour, parent);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

QFont commandHeaderFont() {
    QFont f = OS::tavikText(9.5, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return f;
}

}  // namespace

CommandCard::CommandCard(std::function<void()> schedule, double sidePad, QWidget* parent)
    : QWidget(parent), sidePad_(sidePad) {
    setObjectName(QStringLiteral("tavik.composer.commands"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QVBoxLayout(this);
    // Room for the card's own 6-point padding and its shadow; 8 below.
    outer->setContentsMargins(int(sidePad) + 6, 6, int(sidePad) + 6, 6 + 8);
    outer->setSpacing(2);

    auto* header = commandLabel(QStringLiteral("COMMANDS"), commandHeaderFont(), OS::faint().light, this);
    header->setContentsMargins(8, 4, 8, 2);
    outer->addWidget(header);

    // The command is one button over the card's full width.
    auto* row = new OSButton(this);
    row->setObjectName(QStringLiteral("tavik.composer.command.schedule"));
    row->useFeedback({OSFeedbackShape::rounded(9), true, std::nullopt, true});
    row->setAccessibleName(QString::fromUtf8(kScheduleTitle));
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(8, 6, 8, 6);
    h->setSpacing(10);
    auto* glyph = new SymbolView(QStringLiteral("clock"), 13, OS::dim().light, row);
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(glyph, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(
        commandLabel(QString::fromUtf8(kScheduleTitle), OS::tavikText(12.5, QFont::Medium), OS::text().light, row));
    auto* sub = commandLabel(QString::fromUtf8(kScheduleLine), OS::tavikText(11), OS::faint().light, row);
    sub->setWordWrap(true);
    words->addWidget(sub);
    h->addLayout(words, 1);
    connect(row, &QAbstractButton::clicked, this, [schedule = std::move(schedule)] {
        if (schedule) schedule();
    });
    outer->addWidget(row);
    schedule_ = row;
}

void CommandCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(sidePad_, 0, -sidePad_, -8);
    // Black at 10 % spread over the shadow's radius, 6 points down.
    for (int i = int(kShadowRadius); i >= 1; --i) {
        QPainterPath s;
        s.addRoundedRect(card.adjusted(-i / 2.0, -i / 2.0 + kShadowDrop, i / 2.0, i / 2.0 + kShadowDrop),
                         kRadius + i / 2.0, kRadius + i / 2.0);
        p.fillPath(s, QColor(0, 0, 0, int(255 * 0.10 / kShadowRadius * 1.6)));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(shape, DesignEnvironment::resolve(OS::card(), this));
    p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
    const QRectF inner = card.adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(inner, kRadius - 0.5, kRadius - 0.5);
}

}  // namespace tavik
