#pragma once
// The conversation bubble of a message with buttons or quick replies: the
// ordinary words first, then each button as a full-width row with a tap
// glyph, then the quick replies as chips. It shows what was offered or
// tapped; nothing in it acts on a click.
#include "core/messaging/tapped_text.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace tavik {

class TappedMessage : public QWidget {
    Q_OBJECT
public:
    // What the bubble reads of a conversation message.
    struct Message {
        QString text;
        bool outbound = false;
    };

    explicit TappedMessage(const Message& m, QWidget* parent = nullptr);

    static bool carriesTaps(const QString& text) { return TappedText::carriesTaps(text.toStdString()); }
    const TappedText& parsed() const { return parsed_; }
    // Near-white on an outbound bubble, the primary text colour otherwise.
    static QColor inkFor(bool outbound);

private:
    Message m_;
    TappedText parsed_;
};

}  // namespace tavik
