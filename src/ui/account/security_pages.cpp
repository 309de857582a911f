#include "ui/account/security_pages.h"

#include "core/account/native_security_authorization.h"
#include "core/account/native_security_model.h"
#include "core/account/recovery_codes_file.h"
#include "ui/account/security_controls.h"
#include "ui/account/toggle_switch.h"
#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavik {
namespace {

using security::label;

QVBoxLayout* centredColumn(QWidget* page, int spacing) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout* buttonRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    return row;
}

QWidget* wrap(QLayout* layout) {
    auto* w = new QWidget;
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

// The codes on a canvas-coloured rounded plate.
class CodesPlate : public QLabel {
public:
    explicit CodesPlate(const QString& text) : QLabel(text) {
        setTextFormat(Qt::PlainText);
        setFont(security::code());
        setContentsMargins(18, 18, 18, 18);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setWordWrap(true);
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, security::ink());
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        security::paintPlate(this, 16, security::canvas());
        QLabel::paintEvent(e);
    }
};

}  // namespace

SecurityPage::SecurityPage(std::shared_ptr<NativeSecurityModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {}

SecurityCodeInput* SecurityPage::codeField(const QString& placeholder) {
    auto* field = new SecurityCodeInput(placeholder);
    field->setText(QString::fromStdString(model_->code()));
    connect(field, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->setCode(text.toStdString());
        sync();
    });
    codeField_ = field;
    return field;
}

void SecurityPage::syncCodeField() {
    if (!codeField_) return;
    const auto now = QString::fromStdString(model_->code());
    if (codeField_->text() != now) codeField_->setText(now);
}

SecurityButton* SecurityPage::action(const QString& title, bool secondary,
                                     std::function<void(NativeSecurityModel&)> operation, const QString& symbol) {
    auto* button = new SecurityButton(title, secondary, symbol);
    connect(button, &QAbstractButton::clicked, this,
            [this, operation = std::move(operation)] { model_->run(operation); });
    return button;
}

// Overview.

SecurityOverview::SecurityOverview(std::shared_ptr<NativeSecurityModel> model, SecurityOverviewRequests requests,
                                   QWidget* parent)
    : SecurityPage(std::move(model), parent) {
    auto* column = centredColumn(this, 18);
    const QColor dim = security::secondaryText();
    const QColor ink = security::ink();

    if (!model_->available()) {
        auto* card = new SecurityCard;
        card->add(label("Security setup is being prepared.", security::headline(), ink));
        card->add(label("Your current sign-in continues to work.", security::subheadline(), dim));
        column->addWidget(card);
        return;
    }

    const auto passkeys = model_->passkeys();
    auto* keysCard = new SecurityCard;
    keysCard->add(security::symbolLabel("Passkeys", "person.badge.key.fill", security::title3(), ink));
    keysCard->add(label(passkeys.empty()
                            ? "Save a passkey with Apple Passwords and use Face ID, Touch ID, or your device "
                              "passcode. Tavik never receives your biometric data."
                            : "Your passkey already protects this Tavik account. With iCloud Passwords & "
                              "Keychain enabled on the same Apple Account, you can use it on your Mac and "
                              "iPhone. No separate setup is needed.",
                        security::subheadline(), dim));
    for (const auto& key : passkeys) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->addWidget(
            security::symbolLabel(QString::fromStdString(key.name), "checkmark.shield", security::body(), ink));
        row->addStretch(1);
        auto* remove = new QPushButton("Remove");
        remove->setFont(security::footnote());
        remove->setAutoDefault(false);
        remove->setObjectName(QString::fromStdString("remove:" + key.identity));
        connect(remove, &QPushButton::clicked, this, [requests, id = key.id] { requests.remove(id); });
        row->addWidget(remove);
        keysCard->add(wrap(row));
    }
    auto* add = action(
        passkeys.empty() ? "Add a passkey" : "Add another passkey", !passkeys.empty(),
        [](NativeSecurityModel& m) { m.begin("passkey"); }, "plus");
    keysCard->add(add);
    column->addWidget(keysCard);

    const bool connected = model_->authenticatorConnected();
    auto* authCard = new SecurityCard;
    authCard->add(security::symbolLabel("Authenticator", "number.square", security::title3(), ink));
    authCard->add(label(
        connected ? "Your authenticator is connected." : "Use a six-digit code from your preferred authenticator app.",
        security::subheadline(), dim));
    if (connected) {
        auto* remove = new SecurityButton("Remove authenticator", true);
        connect(remove, &QAbstractButton::clicked, this, [requests] { requests.remove(std::string("authenticator")); });
        authCard->add(remove);
    } else {
        authCard->add(action("Set up authenticator", true, [](NativeSecurityModel& m) { m.begin("authenticator"); }));
    }
    column->addWidget(authCard);

    if (!model_->enabled()) return;
    auto* codesCard = new SecurityCard;
    codesCard->add(security::symbolLabel("Recovery codes", "key.horizontal", security::title3(), ink));
    codesCard->add(label(QStringLiteral("%1 unused codes remaining.").arg(model_->recoveryRemaining()),
                         security::subheadline(), dim));
    auto* replace = new SecurityButton("Replace recovery codes", true);
    connect(replace, &QAbstractButton::clicked, this, [requests] { requests.replace(); });
    codesCard->add(replace);
    column->addWidget(codesCard);

    auto* off = new QPushButton("Turn off two-step verification");
    off->setFont(security::footnote());
    off->setAutoDefault(false);
    off->setFlat(true);
    off->setContentsMargins(8, 8, 8, 8);
    QPalette pal = off->palette();
    pal.setColor(QPalette::ButtonText, OS::recordRed());
    off->setPalette(pal);
    connect(off, &QPushButton::clicked, this, [requests] { requests.disable(); });
    column->addWidget(off, 0, Qt::AlignHCenter);
}

// Recovery codes card.

SecurityRecoveryCodes::SecurityRecoveryCodes(std::vector<std::string> codes, std::function<bool()> saved,
                                             std::function<void(bool)> setSaved, QWidget* parent)
    : QWidget(parent), codes_(std::move(codes)), saved_(std::move(saved)), switch_(new ToggleSwitch(security::ink())) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new SecurityCard;
    outer->addWidget(card);
    const QColor ink = security::ink();
    card->add(security::symbolLabel("Save your recovery codes", "key.horizontal", security::title3(), ink));
    card->add(
        label("Keep these somewhere private. You’ll need one if you lose access to your passkey or authenticator.",
              security::subheadline(), security::secondaryText()));
    QStringList lines;
    for (const auto& c : codes_) lines << QString::fromStdString(c);
    auto* plate = new CodesPlate(lines.join('\n'));
    plate->setObjectName("codes");
    card->add(plate);

    auto* share = new SecurityButton("Export recovery codes", true, "square.and.arrow.up");
    connect(share, &QAbstractButton::clicked, this, [this] { exportMenu(); });
    card->add(share);

    auto* row = buttonRow();
    switch_->setChecked(saved_());
    switch_->setAccessibleName("I’ve saved my recovery codes");
    row->addWidget(switch_);
    row->addWidget(label("I’ve saved my recovery codes", security::subheadline(), ink), 1);
    connect(switch_, &QAbstractButton::toggled, this, [setSaved = std::move(setSaved)](bool on) { setSaved(on); });
    card->add(wrap(row));
}

void SecurityRecoveryCodes::sync() {
    const bool on = saved_();
    if (switch_->isChecked() != on) {
        QSignalBlocker quiet(switch_);
        switch_->setChecked(on);
    }
}

void SecurityRecoveryCodes::copyToClipboard() const {
    QApplication::clipboard()->setText(QString::fromStdString(NativeSecurityModel::shareText(codes_)));
}

QString SecurityRecoveryCodes::saveTo(const QString& path) const {
    return QString::fromStdString(saveRecoveryCodes(path.toStdString(), codes_));
}

void SecurityRecoveryCodes::exportMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction("Copy", this, [this] { copyToClipboard(); });
    menu->addAction("Save…", this, [this] {
        const QString path =
            QFileDialog::getSaveFileName(window(), "Save recovery codes", "Tavik recovery codes.txt", "Text (*.txt)");
        if (path.isEmpty()) return;
        const QString error = saveTo(path);
        if (!error.isEmpty()) {
            QMessageBox::warning(window(), "Recovery codes were not saved", error);
        }
    });
    menu->popup(mapToGlobal(QPoint(0, height())));
}

// Enrolment.

SecurityEnrollment::SecurityEnrollment(std::shared_ptr<NativeSecurityModel> model, QWidget* parent)
    : SecurityPage(std::move(model), parent) {
    auto* column = centredColumn(this, 18);
    const auto codes = model_->codes();
    if (!codes.empty()) {
        codes_ = new SecurityRecoveryCodes(
            codes, [m = model_] { return m->saved(); },
            [this](bool on) {
                model_->setSaved(on);
                sync();
            });
        column->addWidget(codes_);
    }
    const QColor ink = security::ink();
    const QColor dim = security::secondaryText();
    const auto method = model_->method();
    auto* card = new SecurityCard;
    if (method == "authenticator") {
        card->add(security::symbolLabel("Connect your authenticator", "number.square", security::title3(), ink));
        card->add(label("Add an account in your authenticator using this setup key, then enter its six-digit code.",
                        security::subheadline(), dim));
        // The set-up key is for the user's eyes and their authenticator app
        // only: shown selectable, never logged.
        auto* key = label(QString::fromStdString(model_->setupSecret()), security::code(), ink, true);
        key->setObjectName("setupKey");
        key->setAccessibleName("Setup key");
        card->add(key);
        card->add(codeField("Six-digit code"));
    } else {
        card->add(security::symbolLabel("Create your passkey", "person.badge.key.fill", security::title3(), ink));
        card->add(label(QStringLiteral("Apple will ask you to save a passkey for %1 and confirm with your device.")
                            .arg(QString::fromStdString(model_->authorization().domain())),
                        security::subheadline(), dim));
    }
    primary_ = action(method == "passkey" ? "Create passkey" : "Verify and enable", false,
                      [](NativeSecurityModel& m) { m.enroll(); });
    card->add(primary_);
    card->add(action("Back", true, [](NativeSecurityModel& m) { m.back(); }));
    column->addWidget(card);
    sync();
}

void SecurityEnrollment::sync() {
    syncCodeField();
    if (codes_) codes_->sync();
    primary_->setEnabled(model_->codes().empty() || model_->saved());
}

// Recovery page.

SecurityRecoveryPage::SecurityRecoveryPage(std::shared_ptr<NativeSecurityModel> model, QWidget* parent)
    : SecurityPage(std::move(model), parent) {
    auto* column = centredColumn(this, 22);
    codes_ = new SecurityRecoveryCodes(
        model_->codes(), [m = model_] { return m->saved(); },
        [this](bool on) {
            model_->setSaved(on);
            sync();
        });
    column->addWidget(codes_);
    done_ = action("Done", false, [](NativeSecurityModel& m) { m.back(); });
    column->addWidget(done_, 0, Qt::AlignLeft);
    sync();
}

void SecurityRecoveryPage::sync() {
    codes_->sync();
    done_->setEnabled(model_->saved());
}

// Verification.

SecurityVerification::SecurityVerification(std::shared_ptr<NativeSecurityModel> model, QWidget* parent)
    : SecurityPage(std::move(model), parent) {
    auto* column = centredColumn(this, 18);
    auto* card = new SecurityCard;
    if (model_->allows("passkey")) {
        card->add(action(
            "Use passkey", false, [](NativeSecurityModel& m) { m.verify("passkey"); }, "person.badge.key.fill"));
    }
    const bool authenticator = model_->allows("authenticator");
    const bool recovery = model_->allows("recovery");
    if (authenticator || recovery) {
        card->add(codeField("Verification or recovery code"));
        if (authenticator) {
            needCode_.push_back(
                action("Verify authenticator code", true, [](NativeSecurityModel& m) { m.verify("authenticator"); }));
            card->add(needCode_.back());
        }
        if (recovery) {
            needCode_.push_back(
                action("Use recovery code", true, [](NativeSecurityModel& m) { m.verify("recovery"); }));
            card->add(needCode_.back());
        }
    }
    column->addWidget(card);
    sync();
}

void SecurityVerification::sync() {
    syncCodeField();
    const bool typed = !model_->code().empty();
    for (auto* b : needCode_) b->setEnabled(typed);
}

// Identity check.

SecurityReauthentication::SecurityReauthentication(std::shared_ptr<NativeSecurityModel> model, QWidget* parent)
    : SecurityPage(std::move(model), parent) {
    auto* column = centredColumn(this, 18);
    auto* card = new SecurityCard;
    card->add(label("Use the sign-in already connected to this account.", security::subheadline(),
                    security::secondaryText()));
    card->add(action(
        "Verify with Apple", false, [](NativeSecurityModel& m) { m.appleReauthenticate(); }, "apple.logo"));
    if (!model_->signsInWithApple()) {
        card->add(action(
            "Send an email code", true, [](NativeSecurityModel& m) { m.sendEmailCode(); }, "envelope"));
    }
    card->add(action("Back", true, [](NativeSecurityModel& m) { m.back(); }));
    column->addWidget(card);
}

// E-mail code.

SecurityEmailCode::SecurityEmailCode(std::shared_ptr<NativeSecurityModel> model, QWidget* parent)
    : SecurityPage(std::move(model), parent) {
    auto* column = centredColumn(this, 18);
    auto* card = new SecurityCard;
    card->add(label(QStringLiteral("Enter the code sent to %1.").arg(QString::fromStdString(model_->email())),
                    security::subheadline(), security::ink()));
    card->add(codeField("Six-digit code"));
    card->add(action("Verify email", false, [](NativeSecurityModel& m) { m.verifyEmailCode(); }));
    auto* back = new SecurityButton("Back", true);
    connect(back, &QAbstractButton::clicked, this, [this] { model_->backToReauthentication(); });
    card->add(back);
    column->addWidget(card);
}

}  // namespace tavik
