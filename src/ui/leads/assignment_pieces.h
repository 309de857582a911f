#pragma once
// Small pieces the lead assignment views share:
// - AssignmentGroup: a titled group of settings rows on the floor colour;
// - AssignmentButton: a feedback button drawing an optional fill, symbol and
//   words, sized to fit them;
// - AssignmentDisclosure: a title that opens and closes the content below it;
// - symbolLine: a symbol and words in one colour.
// Main thread only.
#include "ui/design/dynamic_color.h"
#include "ui/design/os_button.h"
#include "ui/leads/rounded_surface.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace tavik {

class AssignmentGroup : public RoundedSurface {
    Q_OBJECT
public:
    static constexpr int kInset = 22;
    static constexpr double kRadius = 22;

    AssignmentGroup(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // Where the group's rows go, 18 points below the heading.
    QVBoxLayout* content() const { return content_; }
    QLabel* title() const { return title_; }

private:
    QLabel* title_;
    QVBoxLayout* content_;
};

class AssignmentButton : public OSButton {
    Q_OBJECT
public:
    using Paint = std::function<QColor(const QWidget*)>;
    struct Face {
        QString glyph;  // symbol name; empty for none
        QString text;   // empty: the symbol alone
        QFont font;
        Paint ink;
        Paint fill;  // behind the label in the hit shape; none when empty
        QMargins pad{10, 6, 10, 6};
        double glyphPoints = 0;  // 0: the font's size
    };

    AssignmentButton(Face face, OSFeedbackShape shape, QWidget* parent = nullptr);

    void setFace(Face face);
    const Face& face() const { return face_; }
    QString text() const { return face_.text; }
    QString glyph() const { return face_.glyph; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& p, const QRectF& rect) override;

private:
    Face face_;
    OSFeedbackShape shape_;
};

class AssignmentDisclosure : public QWidget {
    Q_OBJECT
public:
    // Starts closed; the content is laid out `spacing` apart, 12 points below the title.
    AssignmentDisclosure(const QString& title, int spacing, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return content_; }
    bool expanded() const { return expanded_; }
    void setExpanded(bool on);
    void toggle() { setExpanded(!expanded_); }
    AssignmentButton* header() const { return header_; }

private:
    AssignmentButton* header_;
    QWidget* body_;
    QVBoxLayout* content_;
    bool expanded_ = false;
};

// A symbol before words, both in `color`; the words wrap when `wraps`.
QWidget* symbolLine(const QString& glyph, const QString& text, const QFont& font, const QColor& color,
                    QWidget* parent = nullptr, bool wraps = false);
// The font of the program's text at a size in design points.
QFont assignmentFont(double size, QFont::Weight weight = QFont::Normal);
// A colour token in the look `w` is drawn in, and the stage tones' good and warn colours.
QColor assignmentToken(const DynamicColor& color, const QWidget* w);
QColor good(const QWidget* w);
QColor warn(const QWidget* w);

}  // namespace tavik
