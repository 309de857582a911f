#include "ui/design/composer.h"

#include "ui/design/charcoal_palette.h"
#include "ui/design/composer_rules.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/startup_piece.h"
#include "ui/design/symbol_view.h"
#include "ui/design/wrapped_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTextEdit>

#include <cmath>

namespace tavik {

namespace {

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(c.alphaF() * float(a));
    return c;
}

QFont fieldFont() { return OS::tavikText(OSComposer::kFieldFontSize); }

// Lines a text takes in a field of `width` (wrapping as the field does).
int linesFor(const QString& text, const QFont& font, double width) {
    return std::max(1, layOutWrapped(text, font, width));
}

}  // namespace

// The text field: plain text, no frame, grows from one to six lines. Return
// submits; Shift- or Alt-Return types a line break.
class OSComposer::Field : public QTextEdit {
public:
    explicit Field(OSComposer* owner) : QTextEdit(owner), owner_(owner) {
        setAcceptRichText(false);
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setLineWrapMode(QTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(0);
        setFont(fieldFont());
        setTabChangesFocus(true);
        viewport()->setAutoFillBackground(false);
        setAttribute(Qt::WA_TranslucentBackground);
        QPalette pal = palette();
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Text, OS::text().light);
        pal.setColor(QPalette::PlaceholderText, OS::faint().light);
        setPalette(pal);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    double lineHeight() const { return QFontMetricsF(font()).lineSpacing(); }
    int textLines() const { return linesFor(toPlainText(), font(), std::max(1, viewport()->width())); }

protected:
    bool event(QEvent* e) override {
        // Return belongs to the field while it has focus, so the send
        // shortcut does not fire a second time.
        if (e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                e->accept();
                return true;
            }
        }
        return QTextEdit::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            const auto m = e->modifiers() & ~Qt::KeypadModifier;
            switch (ComposerRules::onReturn(m & Qt::ShiftModifier, m & Qt::AltModifier, m & Qt::ControlModifier,
                                            m & Qt::MetaModifier, owner_->options_.canSend)) {
                case ComposerRules::ReturnAction::send:
                    owner_->runSendIfAllowed();
                    return;
                case ComposerRules::ReturnAction::nothing:
                    return;
                case ComposerRules::ReturnAction::lineBreak:
                    insertPlainText(QStringLiteral("\n"));
                    return;
                case ComposerRules::ReturnAction::ignore:
                    e->ignore();
                    return;
            }
        }
        QTextEdit::keyPressEvent(e);
    }

    void resizeEvent(QResizeEvent* e) override {
        QTextEdit::resizeEvent(e);
        // A new width wraps the text differently.
        if (e->oldSize().width() != e->size().width()) owner_->refit();
    }

    void focusInEvent(QFocusEvent* e) override {
        QTextEdit::focusInEvent(e);
        owner_->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QTextEdit::focusOutEvent(e);
        owner_->update();
    }

    void paintEvent(QPaintEvent* e) override {
        QPainter p(viewport());
        if (StartupPiece::paintCover(p, this, QRectF(viewport()->rect()), {false, OS::text().light, std::nullopt}))
            return;
        p.end();
        QTextEdit::paintEvent(e);
    }

private:
    OSComposer* owner_;
};

// The lead glyph on its 36-point circle; a button only when it has an action.
class OSComposer::LeadGlyph : public OSButton {
public:
    explicit LeadGlyph(OSComposer* owner) : OSButton(owner), owner_(owner) {
        setFixedSize(36, 36);
        useFeedback({OSFeedbackShape::circle(), false, std::nullopt, true});
        setHitShape(OSFeedbackShape::circle());
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (owner_->options_.leadAction) owner_->options_.leadAction();
        });
        connect(this, &OSButton::hoverChanged, this, [this] { update(); });
        refreshRole();
    }

    void refreshRole() {
        const auto& o = owner_->options_;
        const bool interactive = static_cast<bool>(o.leadAction);
        setAttribute(Qt::WA_TransparentForMouseEvents, !interactive);
        setToolTip(interactive ? o.leadHelp.value_or(QString()) : QString());
        setAccessibleName(interactive
                              ? QString::fromStdString(ComposerRules::leadAccessibleName(
                                    o.leadHelp ? std::optional<std::string>(o.leadHelp->toStdString()) : std::nullopt,
                                    o.leadGlyph.toStdString()))
                              : QString());
        update();
    }

protected:
    void paintLabel(QPainter& p, const QRectF& r) override {
        const auto& o = owner_->options_;
        const bool hoverFill = hovering() && o.leadAction;
        p.setPen(Qt::NoPen);
        p.setBrush(hoverFill ? OS::hover() : OS::well().light);
        p.drawEllipse(r);
        if (StartupPiece::paintCover(p, this, r, {true, OS::text().light, std::nullopt})) return;
        SymbolView::paint(p, o.leadGlyph, 14.5, o.leadTint.value_or(OS::tint(2, 1)), r);
    }

private:
    OSComposer* owner_;
};

// One of the caller's glyph buttons.
class OSComposer::GlyphButton : public OSButton {
public:
    GlyphButton(OSComposer* owner, OSComposerGlyph spec)
        : OSButton(owner), owner_(owner), spec_(std::move(spec)), fade_(new AnimatedValue(0, this)) {
        const double frame = ComposerRules::glyphFrame(spec_.prominent);
        setFixedSize(int(frame), int(frame));
        useFeedback({OSFeedbackShape::circle(), false, std::nullopt, true});
        setHitShape(OSFeedbackShape::circle());
        setToolTip(spec_.help.value_or(QString()));
        setAccessibleName(spec_.help.value_or(spec_.glyph));
        setObjectName(spec_.glyph);
        connect(this, &QAbstractButton::clicked, this, [this] {
            if (spec_.action) spec_.action();
        });
        connect(this, &OSButton::hoverChanged, this, [this] { update(); });
        // Fades in when added.
        fade_->set(1, OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::easeInOut(0.2));
    }

    const OSComposerGlyph& spec() const { return spec_; }
    void setSpec(OSComposerGlyph spec) {
        spec_ = std::move(spec);
        setToolTip(spec_.help.value_or(QString()));
        update();
    }

    void fadeOutAndDelete() {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(fade_, &AnimatedValue::finished, this, &QObject::deleteLater);
        fade_->set(0, OSMotion::reduce() ? MotionCurve::linear(0.001) : MotionCurve::easeInOut(0.2));
    }

protected:
    bool hitButton(const QPoint& pos) const override {
        // Without an action the glyph is shown but cannot be clicked.
        return spec_.action && OSButton::hitButton(pos);
    }

    void paintLabel(QPainter& p, const QRectF& r) override {
        p.setOpacity(p.opacity() * fade_->value());
        const bool onDark = owner_->options_.inverted;
        const QColor paper = OS::paper().light;
        const QColor full = onDark ? paper : OS::text().light;
        const QColor resting = onDark ? withAlpha(paper, 0.55) : OS::faint().light;
        if (spec_.prominent) {
            p.setPen(Qt::NoPen);
            p.setBrush(
                withAlpha(onDark ? paper : OS::field().light, ComposerRules::prominentFillOpacity(onDark, hovering())));
            p.drawEllipse(r);
        }
        if (StartupPiece::paintCover(p, this, r, {true, OS::text().light, std::nullopt})) return;
        const QColor ink = (spec_.prominent || hovering()) ? full : resting;
        SymbolView::paint(p, spec_.glyph, ComposerRules::glyphSize(spec_.prominent), ink, r);
    }

private:
    OSComposer* owner_;
    OSComposerGlyph spec_;
    AnimatedValue* fade_;
};

// The round send button.
class OSComposer::SendButton : public OSButton {
public:
    explicit SendButton(OSComposer* owner) : OSButton(owner), owner_(owner) {
        setFixedSize(36, 36);
        useFeedback({OSFeedbackShape::circle(), false, std::nullopt, true});
        setHitShape(OSFeedbackShape::circle());
        connect(this, &QAbstractButton::clicked, owner_, &OSComposer::runSendIfAllowed);
        connect(this, &OSButton::hoverChanged, this, [this] { update(); });
        refresh();
    }

    void refresh() {
        setEnabled(owner_->options_.canSend);
        setAccessibleName(
            QString::fromStdString(ComposerRules::sendAccessibleName(owner_->options_.sendGlyph.toStdString())));
        update();
    }

protected:
    void paintLabel(QPainter& p, const QRectF& r) override {
        const auto& o = owner_->options_;
        const double fill = ComposerRules::sendFillOpacity(o.inverted, hovering(), o.canSend);
        p.setPen(Qt::NoPen);
        if (o.inverted) {
            p.setBrush(withAlpha(OS::paper().light, fill));
            p.drawEllipse(r);
        } else {
            p.save();
            p.setOpacity(p.opacity() * fill);
            p.setBrush(CharcoalPalette::fillGradient());
            p.drawEllipse(r);
            p.restore();
        }
        if (StartupPiece::paintCover(p, this, r, {true, OS::text().light, std::nullopt})) return;
        const double size = ComposerRules::sendGlyphSize(o.sendGlyph.toStdString());
        SymbolView::paint(p, o.sendGlyph, size, o.inverted ? OS::text().light : CharcoalPalette::ink(), r);
    }

private:
    OSComposer* owner_;
};

// Holds the field row and the takeover on top of each other.
class OSComposer::FieldArea : public QWidget {
public:
    explicit FieldArea(OSComposer* owner) : QWidget(owner), owner_(owner) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override {
        const QSize row = owner_->fieldRow_ ? owner_->fieldRow_->sizeHint() : QSize(0, 36);
        const QSize take = owner_->takeover_ ? owner_->takeover_->sizeHint() : QSize(0, 0);
        return QSize(std::max(row.width(), take.width()), std::max(row.height(), take.height()));
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent*) override { owner_->applyWipe(); }

private:
    OSComposer* owner_;
};

OSComposer::OSComposer(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), wipe_(new AnimatedValue(0, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    row_ = new QHBoxLayout(this);
    row_->setSpacing(int(kSpacing));
    row_->setContentsMargins(int(kOuterPad + kInnerPadX), int(kInnerPadY), int(kOuterPad + kInnerPadX),
                             int(kInnerPadY + kOuterPad));

    fieldArea_ = new FieldArea(this);
    fieldRow_ = new QWidget(fieldArea_);
    auto* fieldRowLayout = new QHBoxLayout(fieldRow_);
    fieldRowLayout->setContentsMargins(0, 0, 0, 0);
    fieldRowLayout->setSpacing(int(kSpacing));
    lead_ = new LeadGlyph(this);
    lead_->setParent(fieldRow_);
    field_ = new Field(this);
    field_->setParent(fieldRow_);
    field_->setPlaceholderText(options_.placeholder);
    fieldRowLayout->addWidget(lead_, 0, Qt::AlignVCenter);
    fieldRowLayout->addWidget(field_, 1, Qt::AlignVCenter);
    row_->addWidget(fieldArea_, 1);

    glyphBox_ = new QWidget(this);
    glyphRow_ = new QHBoxLayout(glyphBox_);
    glyphRow_->setContentsMargins(0, 0, 0, 0);
    glyphRow_->setSpacing(int(kSpacing));
    row_->addWidget(glyphBox_, 0, Qt::AlignVCenter);

    sendButton_ = new SendButton(this);
    row_->addWidget(sendButton_, 0, Qt::AlignVCenter);

    // Return without modifiers sends from anywhere in the composer while
    // sending is allowed (the field handles it itself while focused).
    returnShortcut_ = new QShortcut(QKeySequence(Qt::Key_Return), this);
    returnShortcut_->setContext(Qt::WidgetWithChildrenShortcut);
    returnShortcut_->setEnabled(options_.canSend);
    connect(returnShortcut_, &QShortcut::activated, this, &OSComposer::runSendIfAllowed);

    connect(field_, &QTextEdit::textChanged, this, [this] {
        refit();
        emit textChanged(field_->toPlainText());
    });
    connect(wipe_, &AnimatedValue::changed, this, [this] { applyWipe(); });

    if (options_.takeover) setTakeover(options_.takeover);
    rebuildGlyphs();
    refit();
    applyWipe();
}

OSComposer::~OSComposer() = default;

QString OSComposer::text() const { return field_->toPlainText(); }

void OSComposer::setText(const QString& text) {
    if (text == field_->toPlainText()) return;
    field_->setPlainText(text);
    field_->moveCursor(QTextCursor::End);
}

void OSComposer::setCanSend(bool canSend) {
    options_.canSend = canSend;
    returnShortcut_->setEnabled(canSend);
    sendButton_->refresh();
}

void OSComposer::setGlyphs(std::vector<OSComposerGlyph> glyphs) {
    options_.glyphs = std::move(glyphs);
    rebuildGlyphs();
}

void OSComposer::setResetOn(const QString& value) {
    if (value == options_.resetOn) return;
    options_.resetOn = value;
    setText(QString());
}

void OSComposer::setArriving(bool arriving) {
    options_.arriving = arriving;
    update();
}

void OSComposer::setInverted(bool inverted) {
    if (inverted == options_.inverted) return;
    options_.inverted = inverted;
    for (auto* b : glyphButtons_) b->update();
    sendButton_->refresh();
    startWipe();
}

void OSComposer::setSendGlyph(const QString& glyph) {
    options_.sendGlyph = glyph;
    sendButton_->refresh();
}

void OSComposer::setWipeSlow(double factor) { options_.wipeSlow = factor; }

void OSComposer::setTakeover(QWidget* takeover) {
    if (takeover_ && takeover_ != takeover) takeover_->deleteLater();
    takeover_ = takeover;
    if (takeover_) {
        takeover_->setParent(fieldArea_);
        takeover_->show();
    }
    fieldArea_->updateGeometry();
    applyWipe();
}

void OSComposer::setSend(std::function<void()> send) { options_.send = std::move(send); }

bool OSComposer::refined() const { return DesignEnvironment::inboxWorkspaceStyle(this); }
bool OSComposer::fieldFocused() const { return field_->hasFocus(); }
QTextEdit* OSComposer::field() const { return field_; }
QAbstractButton* OSComposer::sendButton() const { return sendButton_; }
QAbstractButton* OSComposer::leadButton() const { return lead_; }
bool OSComposer::fieldRowShown() const { return !fieldRow_->isHidden(); }

QList<QAbstractButton*> OSComposer::glyphButtons() const {
    QList<QAbstractButton*> out;
    for (auto* b : glyphButtons_) out << b;
    return out;
}

int OSComposer::visibleLines() const { return ComposerRules::visibleLines(field_->textLines()); }

QRectF OSComposer::capsuleRect() const { return QRectF(rect()).adjusted(kOuterPad, 0, -kOuterPad, -kOuterPad); }

void OSComposer::runSendIfAllowed() {
    // Whatever asked (click, Return, shortcut), nothing sends while sending
    // is not allowed.
    if (!ComposerRules::clickSends(options_.canSend)) return;
    if (options_.send) options_.send();
}

void OSComposer::startWipe() {
    wipe_->set(options_.inverted ? 1.0 : 0.0, ComposerRules::wipeMotion(options_.wipeSlow));
}

void OSComposer::applyWipe() {
    const double w = std::clamp(wipe_->value(), 0.0, 1.0);
    const QRect area = fieldArea_->rect();
    fieldRow_->setGeometry(area);
    // The field row wipes away towards the leading edge and leaves the
    // hierarchy once the wipe is complete.
    const int keep = int(std::round(area.width() * (1 - w)));
    if (w >= 1) {
        fieldRow_->hide();
    } else {
        fieldRow_->show();
        // An empty region would mean "no mask": keep a region outside the widget instead.
        if (keep <= 0)
            fieldRow_->setMask(QRegion(-1, -1, 1, 1));
        else if (w > 0)
            fieldRow_->setMask(QRegion(0, 0, keep, area.height()));
        else
            fieldRow_->clearMask();
    }
    fieldRow_->setAttribute(Qt::WA_TransparentForMouseEvents, options_.inverted);
    if (takeover_) {
        takeover_->setGeometry(area);
        const int shown = int(std::round(area.width() * w));
        if (shown <= 0) {
            takeover_->hide();
        } else {
            takeover_->show();
            takeover_->raise();
            if (w < 1)
                takeover_->setMask(QRegion(area.width() - shown, 0, shown, area.height()));
            else
                takeover_->clearMask();
        }
        takeover_->setAttribute(Qt::WA_TransparentForMouseEvents, !options_.inverted);
    }
    update();
}

void OSComposer::refit() {
    const int lines = visibleLines();
    const double h = std::ceil(lines * field_->lineHeight()) + 2;
    if (field_->height() != int(h)) field_->setFixedHeight(int(h));
    const double capsule = std::max(ComposerRules::minHeight(refined()), h + 2 * kInnerPadY);
    setMinimumHeight(int(std::ceil(capsule + kOuterPad)));
    fieldArea_->updateGeometry();
    updateGeometry();
}

void OSComposer::rebuildGlyphs() {
    std::vector<GlyphButton*> next;
    // Buttons are identified by their glyph: keep those still wanted, fade
    // out the rest, fade in the new ones.
    for (const auto& spec : options_.glyphs) {
        auto it = std::find_if(glyphButtons_.begin(), glyphButtons_.end(),
                               [&](GlyphButton* b) { return b && b->spec().glyph == spec.glyph; });
        if (it != glyphButtons_.end()) {
            (*it)->setSpec(spec);
            next.push_back(*it);
            *it = nullptr;
        } else {
            next.push_back(new GlyphButton(this, spec));
        }
    }
    for (auto* old : glyphButtons_) {
        if (!old) continue;
        glyphRow_->removeWidget(old);
        old->fadeOutAndDelete();
    }
    glyphButtons_ = next;
    for (auto* b : glyphButtons_) {
        b->setParent(glyphBox_);
        glyphRow_->addWidget(b, 0, Qt::AlignVCenter);
        b->show();
    }
    glyphBox_->setVisible(!glyphButtons_.empty());
}

void OSComposer::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        startWipe();
    }
}

void OSComposer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    refit();
}

bool OSComposer::event(QEvent* e) {
    if (e->type() == DesignEnvironment::changedEvent()) refit();
    return QWidget::event(e);
}

void OSComposer::mousePressEvent(QMouseEvent* e) {
    // A click anywhere in the capsule puts the caret in the field.
    if (capsuleRect().contains(e->position())) field_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

void OSComposer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cap = capsuleRect();
    if (cap.isEmpty()) return;
    const double radius = cap.height() / 2;
    const bool isRefined = refined();
    QPainterPath capsule;
    capsule.addRoundedRect(cap, radius, radius);

    if (isRefined) {
        // A soft shadow, black at 4.5 % with a 12-point radius, 4 points down.
        for (int i = 12; i >= 1; --i) {
            const double spread = i;
            QPainterPath s;
            s.addRoundedRect(cap.adjusted(-spread / 2, -spread / 2 + 4, spread / 2, spread / 2 + 4),
                             radius + spread / 2, radius + spread / 2);
            p.fillPath(s, QColor(0, 0, 0, int(255 * 0.045 / 12.0 * 1.6)));
        }
    }

    p.save();
    p.setClipPath(capsule);
    p.fillRect(cap, isRefined ? QColor(Qt::white) : OS::field().light);
    const double w = std::clamp(wipe_->value(), 0.0, 1.0);
    if (w > 0) {
        // The dark fill grows from the trailing edge.
        p.fillRect(QRectF(cap.right() - cap.width() * w, cap.top(), cap.width() * w, cap.height()), OS::text().light);
    }
    p.restore();

    QColor ring;
    switch (ComposerRules::ring(options_.inverted, field_->hasFocus(), isRefined)) {
        case ComposerRules::Ring::clear:
            ring = Qt::transparent;
            break;
        case ComposerRules::Ring::accentDim:
            ring = OS::accentDim();
            break;
        case ComposerRules::Ring::refinedBlack:
            ring = QColor(0, 0, 0, int(std::round(255 * 0.08)));
            break;
        case ComposerRules::Ring::fieldRim:
            ring = OS::fieldRim().light;
            break;
    }
    if (ring.alpha() > 0) {
        p.setPen(QPen(ring, 1));
        p.setBrush(Qt::NoBrush);
        const QRectF inner = cap.adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
    if (options_.arriving) {
        p.setPen(QPen(OS::accent(), 2));
        p.setBrush(Qt::NoBrush);
        const QRectF inner = cap.adjusted(1, 1, -1, -1);
        p.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
}

}  // namespace tavik
