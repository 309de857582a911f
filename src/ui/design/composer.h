#pragma once
// The shared message composer: one capsule with a lead glyph, a text field
// that grows from one to six lines, optional glyph buttons and a round send
// button. Return sends. A takeover view can wipe in from the trailing edge
// over a dark fill while the field wipes away towards the leading edge.
// The composer owns no message logic: the text belongs to the caller (read
// it, set it, listen to textChanged) and sending is the caller's action.
#include "ui/design/animated_value.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QShortcut;
class QTextEdit;
class QAbstractButton;

namespace tavik {

struct OSComposerGlyph {
    QString glyph;                 // symbol name; also the button's identity
    std::optional<QString> help;   // tooltip
    std::function<void()> action;  // none: shown but not clickable
    bool prominent = false;        // on a filled circle, always full colour
};

class OSComposer : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString leadGlyph;
        std::optional<QColor> leadTint;
        std::optional<QString> leadHelp;
        std::function<void()> leadAction;
        QString placeholder;
        std::vector<OSComposerGlyph> glyphs;
        bool canSend = false;
        std::function<void()> send;
        QString resetOn;
        bool arriving = false;
        QWidget* takeover = nullptr;  // the composer takes ownership
        bool inverted = false;
        QString sendGlyph = QStringLiteral("arrow.up");
        double wipeSlow = 1;
    };

    explicit OSComposer(Options options, QWidget* parent = nullptr);
    ~OSComposer() override;

    // The caller's text.
    QString text() const;
    void setText(const QString& text);

    void setCanSend(bool canSend);
    void setGlyphs(std::vector<OSComposerGlyph> glyphs);
    void setResetOn(const QString& value);
    void setArriving(bool arriving);
    void setInverted(bool inverted);
    void setSendGlyph(const QString& glyph);
    void setWipeSlow(double factor);
    void setTakeover(QWidget* takeover);
    void setSend(std::function<void()> send);

    bool canSend() const { return options_.canSend; }
    bool inverted() const { return options_.inverted; }
    bool refined() const;
    double wipe() const { return wipe_->value(); }
    bool fieldFocused() const;
    int visibleLines() const;
    QTextEdit* field() const;
    QAbstractButton* sendButton() const;
    QAbstractButton* leadButton() const;
    QList<QAbstractButton*> glyphButtons() const;
    bool fieldRowShown() const;
    QRectF capsuleRect() const;

    static constexpr double kOuterPad = 10;
    static constexpr double kInnerPadX = 10;
    static constexpr double kInnerPadY = 8;
    static constexpr double kSpacing = 10;
    static constexpr double kFieldFontSize = 14.5;

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool event(QEvent*) override;

private:
    class Field;
    class LeadGlyph;
    class GlyphButton;
    class SendButton;
    class FieldArea;

    void runSendIfAllowed();
    void startWipe();
    void applyWipe();
    void refit();
    void rebuildGlyphs();

    Options options_;
    AnimatedValue* wipe_;
    bool shownOnce_ = false;
    QHBoxLayout* row_ = nullptr;
    FieldArea* fieldArea_ = nullptr;
    QWidget* fieldRow_ = nullptr;
    LeadGlyph* lead_ = nullptr;
    Field* field_ = nullptr;
    QWidget* glyphBox_ = nullptr;
    QHBoxLayout* glyphRow_ = nullptr;
    std::vector<GlyphButton*> glyphButtons_;
    SendButton* sendButton_ = nullptr;
    QShortcut* returnShortcut_ = nullptr;
    QPointer<QWidget> takeover_;
};

}  // namespace tavik
