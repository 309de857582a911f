#pragma once
// The account security sheet's window and its host: a window-modal dialog of
// 540 × 700 over the program's key window (else its main window), titled
// "Account security" with no close button of its own; Escape does nothing.
// It goes away only when the model completes. The passkey prompt is a
// confirmation shown over it.
#include "core/account/passkey_prompt.h"
#include "core/account/security_sheet_host.h"

#include <QDialog>
#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QMessageBox;

namespace tavik {

class NativeSecurityView;

class SecuritySheetDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 700;
    explicit SecuritySheetDialog(QWidget* parent);
    NativeSecurityView* view() const { return view_; }
    void host(NativeSecurityView* view);

public slots:
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    NativeSecurityView* view_ = nullptr;
};

// User presence: "Continue" or "Cancel" over the sheet, asked from the
// model's worker and answered on the main thread.
class QtPasskeyPrompt final : public PasskeyPrompt, public std::enable_shared_from_this<QtPasskeyPrompt> {
public:
    explicit QtPasskeyPrompt(QPointer<QWidget> anchor) : anchor_(std::move(anchor)) {}
    bool confirm(Ceremony ceremony, const std::string& rpId, const std::string& userName) override;
    // Ends a waiting prompt as a decline; every later one is declined too.
    void cancel() override;

    static QString question(Ceremony ceremony, const std::string& rpId, const std::string& userName);
    // The prompt on screen (main thread), for tests.
    QMessageBox* box() const;
    static constexpr const char* kContinue = "Continue";

private:
    void answer(bool yes);

    QPointer<QWidget> anchor_;
    QPointer<QMessageBox> box_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::optional<bool> answer_;
    bool waiting_ = false;
    bool cancelled_ = false;
};

class QtSecuritySheet final : public SecuritySheet {
public:
    explicit QtSecuritySheet(QWidget* parent);
    ~QtSecuritySheet() override;
    std::shared_ptr<PasskeyPrompt> prompt() override { return prompt_; }
    void show(std::shared_ptr<NativeSecurityModel> model) override;
    SecuritySheetDialog* dialog() const { return dialog_; }
    QtPasskeyPrompt& qtPrompt() const { return *prompt_; }

private:
    QPointer<SecuritySheetDialog> dialog_;
    std::shared_ptr<QtPasskeyPrompt> prompt_;
};

class QtSecuritySheetHost final : public SecuritySheetHost {
public:
    // `window` finds the window to sit over; by default the active (key)
    // window, else a visible main window.
    explicit QtSecuritySheetHost(std::function<QWidget*()> window = {});
    std::unique_ptr<SecuritySheet> makeSheet() override;
    // The sheet shown now (main thread), for tests and the program.
    static QtSecuritySheet* current();

    // Installs this host for the security entry points.
    static void install(std::function<QWidget*()> window = {});

private:
    std::function<QWidget*()> window_;
};

}  // namespace tavik
