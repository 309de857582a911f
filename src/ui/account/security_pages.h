#pragma once
// The pages of the account security sheet, one per model page: the overview
// with its passkeys, authenticator and recovery-code cards; enrolment of a
// passkey or an authenticator; a new set of recovery codes; the second-factor
// check; the recent identity check and its e-mail code. A page is built from
// the model as it stands; `sync` brings what the user can change on it (the
// code field, the saved switch, enabled buttons) up to date without a rebuild.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace tavik {

class NativeSecurityModel;
class SecurityButton;
class SecurityCodeInput;
class ToggleSwitch;

class SecurityPage : public QWidget {
    Q_OBJECT
public:
    explicit SecurityPage(std::shared_ptr<NativeSecurityModel> model, QWidget* parent = nullptr);
    virtual void sync() {}

protected:
    // A code field bound to the model's code.
    SecurityCodeInput* codeField(const QString& placeholder);
    void syncCodeField();
    // A button whose click runs `operation` on the model through `run`.
    SecurityButton* action(const QString& title, bool secondary, std::function<void(NativeSecurityModel&)> operation,
                           const QString& symbol = {});

    std::shared_ptr<NativeSecurityModel> model_;
    QPointer<SecurityCodeInput> codeField_;
};

// The overview asks the frame to confirm removals, replacement and turning off.
struct SecurityOverviewRequests {
    std::function<void(std::optional<std::string> id)> remove;
    std::function<void()> replace;
    std::function<void()> disable;
};

class SecurityOverview : public SecurityPage {
    Q_OBJECT
public:
    SecurityOverview(std::shared_ptr<NativeSecurityModel> model, SecurityOverviewRequests requests,
                     QWidget* parent = nullptr);
};

// The recovery codes card: the codes, "Copy" or "Save…" of their share text,
// and the switch that confirms they are saved.
class SecurityRecoveryCodes : public QWidget {
    Q_OBJECT
public:
    SecurityRecoveryCodes(std::vector<std::string> codes, std::function<bool()> saved,
                          std::function<void(bool)> setSaved, QWidget* parent = nullptr);
    void sync();

    // The two ways out for the codes.
    void copyToClipboard() const;
    // Empty on success, else why the file could not be written.
    QString saveTo(const QString& path) const;
    ToggleSwitch* savedSwitch() const { return switch_; }

private:
    void exportMenu();
    std::vector<std::string> codes_;
    std::function<bool()> saved_;
    ToggleSwitch* switch_;
};

class SecurityEnrollment : public SecurityPage {
    Q_OBJECT
public:
    explicit SecurityEnrollment(std::shared_ptr<NativeSecurityModel> model, QWidget* parent = nullptr);
    void sync() override;

private:
    SecurityRecoveryCodes* codes_ = nullptr;
    SecurityButton* primary_ = nullptr;
};

class SecurityRecoveryPage : public SecurityPage {
    Q_OBJECT
public:
    explicit SecurityRecoveryPage(std::shared_ptr<NativeSecurityModel> model, QWidget* parent = nullptr);
    void sync() override;

private:
    SecurityRecoveryCodes* codes_;
    SecurityButton* done_;
};

class SecurityVerification : public SecurityPage {
    Q_OBJECT
public:
    explicit SecurityVerification(std::shared_ptr<NativeSecurityModel> model, QWidget* parent = nullptr);
    void sync() override;

private:
    std::vector<SecurityButton*> needCode_;
};

class SecurityReauthentication : public SecurityPage {
    Q_OBJECT
public:
    explicit SecurityReauthentication(std::shared_ptr<NativeSecurityModel> model, QWidget* parent = nullptr);
};

class SecurityEmailCode : public SecurityPage {
    Q_OBJECT
public:
    explicit SecurityEmailCode(std::shared_ptr<NativeSecurityModel> model, QWidget* parent = nullptr);
    void sync() override { syncCodeField(); }
};

}  // namespace tavik
