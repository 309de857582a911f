#include "ui/messaging/history_import_screen.h"

#include "ui/design/design_environment.h"
#include "ui/design/display_font.h"
#include "ui/design/number_text.h"
#include "ui/design/os.h"
#include "ui/design/setup_palette.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"
#include "ui/design/tinted_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavik {
namespace {

QColor importWhite(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

QString importText(const std::string& s) { return QString::fromStdString(s); }

// A count drawn with digits of equal width.
class ImportCount : public QWidget {
public:
    ImportCount(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
        : QWidget(parent), text_(text), font_(font), color_(color) {
        setObjectName(QStringLiteral("count"));
        setAccessibleName(text);
        setFixedSize(sizeHint());
    }
    QString text() const { return text_; }
    QSize sizeHint() const override {
        return QSize(int(std::ceil(NumberText::width(font_, text_))) + 2, int(QFontMetricsF(font_).height()) + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(color_);
        NumberText::draw(p, QRectF(rect()), font_, text_);
    }

private:
    QString text_;
    QFont font_;
    QColor color_;
};

// The dark counts card: imported messages, conversations and the status row.
class ImportCountsCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), HistoryImportScreen::kRadius, HistoryImportScreen::kRadius);
        p.fillPath(path, SetupPalette::darkGradient());
    }
};

QWidget* importSymbolRow(const QString& symbol, const QString& text, const QColor& color, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(new SymbolView(symbol, 13, color, row));
    h->addWidget(tintedLabel(text, OS::tavikText(12), color, row));
    return row;
}

}  // namespace

QString HistoryImportScreen::count(std::int64_t n, const QLocale& locale) { return locale.toString(qlonglong(n)); }

HistoryImportScreen::HistoryImportScreen(HistoryImportProgress progress, std::optional<std::string> error,
                                         bool resuming, std::function<void()> dismiss, std::function<void()> resume,
                                         const Clock& clock, QWidget* parent)
    : QWidget(parent), progress_(std::move(progress)) {
    setObjectName(QString::fromLatin1(kAccessibilityId));
    setAccessibleName(QString::fromLatin1(kAccessibilityId));
    const QColor text = DesignEnvironment::resolve(OS::text(), this);
    const QColor dim = DesignEnvironment::resolve(OS::dim(), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);

    auto* page = new QWidget;
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(page);
    column->setMaximumWidth(int(kMaxWidth));
    pageRow->addWidget(column);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(28, 28, 28, 28);
    col->setSpacing(24);
    col->addStretch();

    col->addWidget(new SetupSymbol(symbolName(), column), 0, Qt::AlignHCenter);

    auto* header = new QVBoxLayout;
    header->setSpacing(12);
    auto* title = new TextBlock(importText(progress_.title()), OS::tavikDisplay(28, QFont::Bold), text, column);
    title->setTracking(-0.8);
    title->setObjectName(QStringLiteral("title"));
    header->addWidget(title);
    auto* detail = new TextBlock(importText(progress_.detail(clock)), OS::tavikText(14), dim, column);
    detail->setObjectName(QStringLiteral("detail"));
    header->addWidget(detail);
    col->addLayout(header);

    auto* card = new ImportCountsCard(column);
    card->setObjectName(QStringLiteral("counts"));
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(28, 28, 28, 28);
    cardCol->setSpacing(24);
    auto* messages = new QVBoxLayout;
    messages->setSpacing(6);
    messages->addWidget(new ImportCount(count(progress_.messages), OS::tavikNumber(34, QFont::Bold), Qt::white, card),
                        0, Qt::AlignHCenter);
    messages->addWidget(tintedLabel(QStringLiteral("messages imported"), OS::tavikText(12), importWhite(0.72), card), 0,
                        Qt::AlignHCenter);
    cardCol->addLayout(messages);
    auto* conversations = new QHBoxLayout;
    conversations->addWidget(importSymbolRow(QStringLiteral("bubble.left.and.bubble.right"),
                                             QStringLiteral("Conversations"), Qt::white, card));
    conversations->addStretch();
    conversations->addWidget(
        new ImportCount(count(progress_.conversations), OS::tavikNumber(12, QFont::Bold), Qt::white, card));
    cardCol->addLayout(conversations);
    if (progress_.running()) {
        auto* bar = new QProgressBar(card);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        bar->setAccessibleName(QStringLiteral("Import in progress. Total not yet known."));
        bar->setStyleSheet(
            QStringLiteral("QProgressBar { background: rgba(255,255,255,40); border: none; "
                           "border-radius: 2px; } QProgressBar::chunk { background: importWhite; "
                           "border-radius: 2px; }"));
        cardCol->addWidget(bar);
    } else if (progress_.complete()) {
        cardCol->addWidget(importSymbolRow(QStringLiteral("checkmark.circle.fill"), QStringLiteral("Import complete"),
                                           Qt::white, card));
    } else {
        cardCol->addWidget(
            importSymbolRow(QStringLiteral("pause.circle"), QStringLiteral("Progress saved"), Qt::white, card));
    }
    col->addWidget(card);

    auto footnote = [&](const QString& s, const char* name) {
        auto* t = new TextBlock(s, OS::tavikText(11), dim, column);
        t->setObjectName(QString::fromLatin1(name));
        col->addWidget(t);
    };
    if (error) footnote(importText(*error), "error");
    if (const auto limited = limitedNote()) footnote(*limited, "limited");

    auto* actions = new QVBoxLayout;
    actions->setSpacing(12);
    if (progress_.needsRetry()) {
        resume_ = new SetupPillButton(resuming ? QStringLiteral("Resuming…") : QStringLiteral("Resume import"),
                                      QStringLiteral("arrow.clockwise"), SetupPillStyle{true}, column);
        resume_->setEnabled(!resuming);
        connect(resume_, &QAbstractButton::clicked, this, [resume] {
            if (resume) resume();
        });
        actions->addWidget(resume_);
    }
    inbox_ = new SetupPillButton(
        progress_.complete() ? QStringLiteral("Open my inbox") : QStringLiteral("Continue to inbox"),
        QStringLiteral("arrow.right"), SetupPillStyle{!progress_.needsRetry()}, column);
    connect(inbox_, &QAbstractButton::clicked, this, [dismiss] {
        if (dismiss) dismiss();
    });
    actions->addWidget(inbox_);
    auto* noteText = new TextBlock(note(), OS::tavikText(11), dim, column);
    noteText->setObjectName(QStringLiteral("note"));
    actions->addWidget(noteText);
    col->addLayout(actions);
    col->addStretch();
    scroll->setWidget(page);
}

QString HistoryImportScreen::symbolName() const {
    return progress_.complete() ? QStringLiteral("checkmark.bubble") : QStringLiteral("arrow.down.message");
}

QString HistoryImportScreen::statusLabel() const {
    if (progress_.running()) return {};
    return progress_.complete() ? QStringLiteral("Import complete") : QStringLiteral("Progress saved");
}

QString HistoryImportScreen::note() const {
    if (progress_.complete()) return QStringLiteral("History alone won’t trigger AI analysis.");
    if (progress_.needsRetry()) return QStringLiteral("You can keep working while your import is paused.");
    return QStringLiteral("You can keep working. Importing continues on Tavik’s server.");
}

std::optional<QString> HistoryImportScreen::limitedNote() const {
    if (progress_.complete() && progress_.limitedConversations > 0)
        return QStringLiteral("Some conversations have limited history available from Instagram.");
    return std::nullopt;
}

void HistoryImportScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    p.fillPath(path, DesignEnvironment::resolve(OS::floor(), this));
}

HistoryImportBar::HistoryImportBar(std::function<void()> open, QWidget* parent)
    : QWidget(parent), open_(std::move(open)) {
    setObjectName(QStringLiteral("tavik.history.bar"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(kHeight));
}

void HistoryImportBar::setProgress(const HistoryImportProgress& progress) {
    progress_ = progress;
    setAccessibleName(label() + QStringLiteral(", ") + countText());
    update();
}

QString HistoryImportBar::label() const {
    if (progress_.complete()) return QStringLiteral("Import complete");
    if (progress_.needsRetry()) return QStringLiteral("Import paused");
    return QStringLiteral("Importing message history");
}

QSize HistoryImportBar::sizeHint() const { return QSize(320, int(kHeight)); }

void HistoryImportBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 18, 18);
    p.fillPath(path, Qt::white);
    const QColor ink = DesignEnvironment::resolve(OS::text(), this);
    const QFont font = OS::tavikText(12);
    const double inset = 14, spacing = 10, glyph = 14;
    const QRectF inner = QRectF(rect()).adjusted(inset, 0, -inset, 0);
    double x = inner.left();
    SymbolView::paint(p,
                      progress_.complete() ? QStringLiteral("checkmark.circle") : QStringLiteral("arrow.down.message"),
                      glyph, ink, QRectF(x, inner.center().y() - glyph / 2, glyph, glyph));
    x += glyph + spacing;
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(x, inner.top(), inner.width(), inner.height()), Qt::AlignVCenter | Qt::AlignLeft, label());
    const double chevronX = inner.right() - glyph;
    SymbolView::paint(p, QStringLiteral("chevron.right"), 11, ink,
                      QRectF(chevronX, inner.center().y() - glyph / 2, glyph, glyph));
    const QFont numbers = OS::tavikNumber(12, QFont::DemiBold);
    const QString n = countText();
    const double w = NumberText::width(numbers, n);
    p.setPen(ink);
    NumberText::draw(p, QRectF(chevronX - spacing - w, inner.top(), w + 1, inner.height()), numbers, n);
}

void HistoryImportBar::mouseReleaseEvent(QMouseEvent* e) {
    if (rect().contains(e->pos()) && open_) open_();
}

}  // namespace tavik
