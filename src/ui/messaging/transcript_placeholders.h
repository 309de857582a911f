#pragma once
// The small views around a conversation's messages: the delivery receipt
// under an outbound message, the ghost bubbles while a conversation loads,
// the notice of a conversation without messages, and the composer's line
// counting down the reply window.
#include "core/messaging/delivery_state.h"
#include "core/messaging/transcript_message.h"
#include "core/util/subscription.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace tavik {

// One line: a glyph and a short label in the state's colour, the reason as
// tooltip. Follows the Instagram connection while that decides the state.
class DMReceipt : public QWidget {
public:
    explicit DMReceipt(TranscriptMessage message, QWidget* parent = nullptr);

    static ReceiptFacts factsOf(const TranscriptMessage& message);

    Receipt state() const { return state_; }
    QString label() const;
    QString symbol() const;
    // The state's colour in the look of this place.
    QColor colour() const;
    QSize sizeHint() const override;

    // The colours the stage tones give booked, warn and cold.
    static QColor blue(bool light);
    static QColor amber(bool light);
    static QColor red(bool light);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void evaluate();

    TranscriptMessage m_;
    ReceiptFacts facts_;
    Receipt state_ = Receipt::notSent;
    Subscription connection_;
};

// Three ghost bubbles (inbound, outbound, inbound) held to the top.
class TranscriptLoading : public QWidget {
public:
    explicit TranscriptLoading(QWidget* parent = nullptr);
    // The ghost bubbles as laid out.
    QList<QRectF> ghosts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "No messages yet" and what fills the conversation, centred.
class TranscriptEmpty : public QWidget {
public:
    explicit TranscriptEmpty(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The reply window's countdown, redrawn on every tick of the shared window
// clock; nothing (and no room) without a window end.
class ComposerWindowStatus : public QWidget {
public:
    explicit ComposerWindowStatus(std::optional<double> expiresAt, QWidget* parent = nullptr);

    void setExpiresAt(std::optional<double> expiresAt);
    std::optional<double> expiresAt() const { return expiresAt_; }

    // For `r` seconds left: the words, the symbol, and whether it is urgent
    // (amber; else dimmed).
    static QString text(double r);
    static QString symbol(double r);
    static bool urgent(double r);

    QString text() const;
    QString symbol() const;
    QColor colour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    std::optional<double> expiresAt_;
    double remaining_ = 0;
    Subscription clock_;
};

}  // namespace tavik
