#include "ui/messaging/composer_view.h"

#include "core/messaging/composer_schedule.h"
#include "ui/design/composer.h"
#include "ui/design/design_environment.h"
#include "ui/design/flow_layout.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/design/symbol_view.h"
#include "ui/messaging/command_card.h"
#include "ui/messaging/composer_link_arrival.h"
#include "ui/messaging/qt_file_picker.h"
#include "ui/messaging/scheduled_list.h"
#include "ui/messaging/scheduler_card.h"
#include "ui/messaging/transcript_placeholders.h"
#include "ui/messaging/voice_strip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

namespace tavik {

namespace {

ComposerView::SuggestionsFactory& installedSuggestions() {
    static ComposerView::SuggestionsFactory f;
    return f;
}

ComposerView::PolishFactory& installedPolish() {
    static ComposerView::PolishFactory f;
    return f;
}

QString composerText(const std::string& s) { return QString::fromStdString(s); }

QLabel* composerLabel(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

// A plain rounded tile standing in for a link's favicon.
class ComposerLinkTile : public QWidget {
public:
    explicit ComposerLinkTile(QWidget* parent) : QWidget(parent) { setFixedSize(26, 26); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), 7, 7);
        p.fillPath(tile, DesignEnvironment::resolve(OS::card(), this));
        p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6.5, 6.5);
        SymbolView::paint(p, QStringLiteral("link"), 11, DesignEnvironment::resolve(OS::dim(), this), QRectF(rect()));
    }
};

// One attached link: tile, label over destination, and a remove button, on a
// capsule in the field colour.
class ComposerLinkCard : public QWidget {
public:
    static constexpr int kDestinationWidth = 200;

    ComposerLinkCard(const ComposerModel::Attached& a, std::function<void()> remove, QWidget* parent)
        : QWidget(parent) {
        setObjectName(QStringLiteral("tavik.composer.link"));
        setAttribute(Qt::WA_TranslucentBackground);
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(8, 6, 4, 6);
        h->setSpacing(8);
        h->addWidget(new ComposerLinkTile(this), 0, Qt::AlignVCenter);
        auto* words = new QVBoxLayout;
        words->setSpacing(1);
        words->addWidget(
            composerLabel(composerText(a.link.label), OS::tavikText(12, QFont::Medium), OS::text().light, this));
        const QFont destFont = OS::tavikText(10.5);
        auto* dest = composerLabel(
            QFontMetrics(destFont).elidedText(composerText(a.link.destination), Qt::ElideMiddle, kDestinationWidth),
            destFont, OS::faint().light, this);
        dest->setObjectName(QStringLiteral("tavik.composer.link.destination"));
        dest->setToolTip(composerText(a.link.destination));
        words->addWidget(dest);
        h->addLayout(words);

        auto* x = new OSButton(this);
        x->setObjectName(QStringLiteral("tavik.composer.link.remove"));
        x->setFixedSize(18, 18);
        x->useFeedback({OSFeedbackShape::circle(), true, std::nullopt, true});
        x->setAccessibleName(QStringLiteral("Remove link"));
        x->setLabelPainter([this](QPainter& p, const QRectF& r) {
            SymbolView::paint(p, QStringLiteral("xmark"), 8.5, DesignEnvironment::resolve(OS::faint(), this), r);
        });
        connect(x, &QAbstractButton::clicked, this, [remove = std::move(remove)] { remove(); });
        h->addWidget(x, 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
        p.fillPath(capsule, DesignEnvironment::resolve(OS::field(), this));
        p.setPen(QPen(DesignEnvironment::resolve(OS::fieldRim(), this), 1));
        p.drawPath(capsule);
    }
};

// A line of dimmed words standing where a view of a later feature will go.
QLabel* composerNotYetLine(const char* text, QWidget* parent) {
    auto* l = composerLabel(QString::fromUtf8(text), OS::tavikText(12), OS::dim().light, parent);
    l->setObjectName(QStringLiteral("tavik.composer.polish.notYet"));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setContentsMargins(12, 6, 12, 6);
    return l;
}

}  // namespace

void ComposerView::installSuggestions(SuggestionsFactory factory) { installedSuggestions() = std::move(factory); }
void ComposerView::installPolish(PolishFactory factory) { installedPolish() = std::move(factory); }

ComposerView::ComposerView(std::string personId, std::string threadId, std::optional<double> windowExpiresAt,
                           ComposerModel::Env env, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("tavik.composer"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (!env.delays) {
        ownDelays_ = std::make_unique<QtDelayScheduler>();
        env.delays = ownDelays_.get();
    }
    delays_ = env.delays;
    if (!env.picker) {
        ownPicker_ = std::make_unique<QtFilePicker>(this);
        env.picker = ownPicker_.get();
    }
    if (!env.runTask) {
        // Hosting and sending block on the network: never on this thread.
        env.runTask = [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
    }
    const std::string thread = threadId;
    model_ = std::make_unique<ComposerModel>(std::move(personId), std::move(threadId), windowExpiresAt, std::move(env));
    private_ = model_->isPrivate();

    stack_ = new QVBoxLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    // The regions sit on the bottom edge; the composer takes only the height it needs.
    stack_->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    scheduled_ = new ScheduledList(model_->schedule(), OSComposer::kOuterPad, this);
    stack_->addWidget(scheduled_);

    commands_ = new CommandCard([this] { model_->schedule().openScheduler(); }, OSComposer::kOuterPad, this);
    stack_->addWidget(commands_);

    scheduler_ = new SchedulerCard(*model_, *delays_, this);
    stack_->addWidget(scheduler_);

    tray_ = new QWidget(this);
    tray_->setObjectName(QStringLiteral("tavik.composer.tray"));
    trayFlow_ = new FlowLayout(7, tray_);
    trayFlow_->setContentsMargins(int(OSComposer::kOuterPad) + 12, 0, int(OSComposer::kOuterPad) + 12, 8);
    stack_->addWidget(tray_);

    polish_ = new QWidget(this);
    polish_->setObjectName(QStringLiteral("tavik.composer.polish"));
    auto* polishLayout = new QVBoxLayout(polish_);
    polishLayout->setContentsMargins(int(OSComposer::kOuterPad), 0, int(OSComposer::kOuterPad), 6);
    stack_->addWidget(polish_);

    strip_ = new VoiceStrip;
    buildInput();

    window_ = new ComposerWindowStatus(model_->windowExpiresAt(), this);
    stack_->addWidget(window_, 0, Qt::AlignHCenter);

    buildSuggestions();
    watchModel();
    syncTray();
    syncStrip();
    syncInput();
    syncRegions();
}

ComposerView::~ComposerView() {
    hooks_ = {};
    watch_.clear();
    // Every view here reads the model (the suggestions and the improvement
    // preview may hold it too): they go before it does.
    // (Deleting one may take another with it: the strip takes its fault line.)
    std::vector<QPointer<QWidget>> children;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->disconnect(this);
        children.emplace_back(w);
    }
    for (auto& w : children) delete w.data();
    input_ = nullptr;
    strip_ = nullptr;
}

void ComposerView::buildInput() {
    OSComposer::Options o;
    if (private_) {
        o.leadGlyph = QStringLiteral("lock.fill");
    } else {
        o.leadGlyph = QStringLiteral("sparkle");
        o.leadHelp = QStringLiteral("Improve your draft");
        o.leadAction = [this] { togglePolish(); };
    }
    o.placeholder = QString::fromUtf8(kPlaceholder);
    o.send = [this] {
        if (model_->recordingOrHolding())
            model_->voiceKey();
        else if (model_->schedule().scheduleAt().get())
            model_->schedule().scheduleSend();
        else
            model_->send();
    };
    o.resetOn = composerText(model_->threadId());
    o.takeover = strip_;
    o.wipeSlow = model_->slowMo().get();
    auto* next = new OSComposer(std::move(o), this);
    next->setObjectName(QStringLiteral("tavik.composer.input"));
    next->setText(composerText(model_->draft().get()));
    connect(next, &OSComposer::textChanged, this, [this](const QString& text) {
        const std::string s = text.toStdString();
        if (s != model_->draft().get()) model_->setDraft(s);
    });
    if (input_) {
        // The strip moves over to the new row.
        strip_->setParent(nullptr);
        delete stack_->replaceWidget(input_, next);
        delete input_;
        next->setTakeover(strip_);
    } else {
        stack_->addWidget(next);
    }
    input_ = next;
}

void ComposerView::buildSuggestions() {
    if (suggestions_) {
        delete suggestions_.data();
        suggestions_ = nullptr;
    }
    const auto& make = installedSuggestions();
    if (!make || private_) return;
    QWidget* w = make(model_->personId(), model_->threadId(), *model_, this);
    if (!w) return;
    suggestions_ = w;
    stack_->insertWidget(1, w);
}

void ComposerView::watchModel() {
    ComposerModel& m = *model_;
    watch_.push_back(m.draft().observe([this](const std::string& d) {
        if (input_ && input_->text().toStdString() != d) input_->setText(composerText(d));
        syncInput();
    }));
    watch_.push_back(m.slashOpen().observe([this](bool) { syncRegions(); }));
    watch_.push_back(m.schedule().scheduleAt().observe([this](const auto&) {
        syncInput();
        syncRegions();
    }));
    watch_.push_back(m.attached().observe([this](const auto&) {
        syncTray();
        syncInput();
        syncRegions();
    }));
    watch_.push_back(m.sendingPhoto().observe([this](bool) { syncInput(); }));
    watch_.push_back(m.take().observe([this](const auto&) {
        syncStrip();
        syncInput();
        syncRegions();
    }));
    watch_.push_back(m.micFault().observe([this](const std::string&) { syncStrip(); }));
    watch_.push_back(m.slowMo().observe([this](double f) {
        if (input_) input_->setWipeSlow(f);
    }));
    const VoiceNote& mic = m.mic();
    watch_.push_back(mic.recording().observe([this](bool) {
        syncStrip();
        syncInput();
        syncRegions();
    }));
    watch_.push_back(mic.live().observe([this](const auto&) { syncStrip(); }));
    watch_.push_back(mic.elapsed().observe([this](double) { syncStrip(); }));
    watch_.push_back(mic.fault().observe([this](const std::string&) { syncStrip(); }));
}

void ComposerView::syncInput() {
    if (!input_) return;
    const bool busy = model_->recordingOrHolding();
    const bool recording = model_->mic().recording().get();
    const bool scheduling = model_->schedule().scheduleAt().get().has_value();
    std::vector<OSComposerGlyph> glyphs;
    if (busy) {
        glyphs.push_back(
            {QStringLiteral("trash"), QStringLiteral("Discard this recording"), [this] { model_->cancelMic(); }, true});
    } else {
        // No link picker yet: the glyph stays in its place, says why, and does nothing.
        glyphs.push_back({QStringLiteral("link"), QString::fromUtf8(kLinksNotYet), {}, false});
        glyphs.push_back({QStringLiteral("photo"), QStringLiteral("Send a photo"), [this] { model_->sendPhoto(); },
                          model_->sendingPhoto().get()});
        glyphs.push_back({QStringLiteral("clock"), QStringLiteral("Schedule this message"),
                          [this] { model_->schedule().toggleScheduler(); }, scheduling});
        glyphs.push_back(
            {QStringLiteral("mic"), QStringLiteral("Record a voice message"), [this] { model_->openMic(); }, false});
    }
    input_->setGlyphs(std::move(glyphs));
    input_->setCanSend(busy || model_->canSend());
    input_->setSendGlyph(recording    ? QStringLiteral("stop.fill")
                         : scheduling ? QStringLiteral("clock")
                                      : QStringLiteral("arrow.up"));
    input_->setWipeSlow(model_->slowMo().get());
    input_->setInverted(busy);
}

void ComposerView::syncRegions() {
    const bool busy = model_->recordingOrHolding();
    const bool scheduling = model_->schedule().scheduleAt().get().has_value();
    commands_->setVisible(model_->slashOpen().get() && !scheduling);
    scheduler_->setVisible(scheduling && !busy);
    tray_->setVisible(!model_->attached().get().empty() && !busy);
    polish_->setVisible(polishOpen_ && !busy && !private_);
    if (suggestions_) suggestions_->setVisible(!private_);
}

void ComposerView::syncTray() {
    const auto& attached = model_->attached().get();
    // Cards are kept by the attachment's id: the same link attached twice
    // makes two cards, and removing one leaves the other.
    std::vector<std::pair<std::string, QWidget*>> next;
    for (const auto& a : attached) {
        auto it = std::find_if(cards_.begin(), cards_.end(), [&](const auto& c) { return c.first == a.id; });
        if (it != cards_.end()) {
            next.push_back(*it);
            it->second = nullptr;
        } else {
            const std::string id = a.id;
            auto* card = new ComposerLinkCard(
                a, [this, id] { model_->remove(id); }, tray_);
            // The chip drops in when it first shows, at the link's own pace.
            ComposerLinkArrival::attach(card, ComposerLinkArrival::kBaseSeconds * a.motionScale, *delays_);
            next.emplace_back(id, card);
        }
    }
    for (auto& c : cards_) {
        if (!c.second) continue;
        trayFlow_->removeWidget(c.second);
        c.second->hide();
        c.second->deleteLater();
    }
    for (auto& c : next) trayFlow_->removeWidget(c.second);
    for (auto& c : next) {
        trayFlow_->addWidget(c.second);
        c.second->show();
    }
    cards_ = std::move(next);
}

void ComposerView::syncStrip() {
    if (!strip_) return;
    const auto& take = model_->take().get();
    const VoiceNote& mic = model_->mic();
    strip_->setRecording(mic.recording().get());
    strip_->setLevels(take ? take->shape : mic.live().get());
    strip_->setTime(composerText(VoiceNote::mmss(take ? take->seconds : mic.elapsed().get())));
    strip_->setFaults(composerText(model_->micFault().get()), composerText(mic.fault().get()));
}

std::vector<QWidget*> ComposerView::trayCards() const {
    std::vector<QWidget*> out;
    for (const auto& c : cards_) out.push_back(c.second);
    return out;
}

void ComposerView::togglePolish() {
    if (private_) return;
    if (polishOpen_) {
        closePolish();
        return;
    }
    polishOpen_ = true;
    const auto& make = installedPolish();
    QWidget* content = make ? make(*model_, polish_) : nullptr;
    if (!content) content = composerNotYetLine(kPolishNotYet, polish_);
    polishContent_ = content;
    polish_->layout()->addWidget(content);
    syncRegions();
}

void ComposerView::closePolish() {
    polishOpen_ = false;
    if (polishContent_) {
        polish_->layout()->removeWidget(polishContent_);
        delete polishContent_.data();
    }
    syncRegions();
}

void ComposerView::showConversation(const std::string& personId, const std::string& threadId,
                                    std::optional<double> windowExpiresAt) {
    const bool samePlace = personId == model_->personId() && threadId == model_->threadId();
    model_->show(personId, threadId, windowExpiresAt);
    window_->setExpiresAt(windowExpiresAt);
    if (samePlace) return;
    closePolish();
    const bool wasPrivate = private_;
    private_ = model_->isPrivate();
    if (private_ != wasPrivate) buildInput();
    input_->setResetOn(composerText(threadId));
    buildSuggestions();
    syncInput();
    syncRegions();
}

void ComposerView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A window coming back from the dock is no new appearance.
    if (e->spontaneous()) return;
    if (!hooks_) hooks_ = ComposerHooks::attach(*model_, ComposerHooks::selectedMine(*model_));
    model_->schedule().appear();
}

void ComposerView::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    if (e->spontaneous()) return;
    // Off screen the notifications no longer reach this composer.
    hooks_ = {};
    model_->schedule().disappear();
}

void ComposerView::disappeared() {
    closePolish();
    model_->disappeared();
}

}  // namespace tavik
