#include "ui/account/security_sheet_window.h"

#include "core/account/native_account_security.h"
#include "core/account/native_security_model.h"
#include "ui/account/native_security_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavik {
namespace {

QtSecuritySheet* gCurrent = nullptr;

QWidget* keyOrMainWindow() {
    if (QWidget* key = QApplication::activeWindow()) return key;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

}  // namespace

SecuritySheetDialog::SecuritySheetDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Account security");
    // A title bar without a close button: the sheet ends through its model.
    setWindowFlags(Qt::Sheet | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void SecuritySheetDialog::host(NativeSecurityView* view) {
    view_ = view;
    layout()->addWidget(view);
}

void SecuritySheetDialog::closeEvent(QCloseEvent* e) { e->ignore(); }

QString QtPasskeyPrompt::question(Ceremony ceremony, const std::string& rpId, const std::string& userName) {
    const auto rp = QString::fromStdString(rpId);
    if (ceremony == Ceremony::create) {
        return QStringLiteral("Save a passkey for %1 in this computer’s keyring?").arg(rp);
    }
    return QStringLiteral("Sign in to %1 as %2 with the passkey in this computer’s keyring?")
        .arg(rp, QString::fromStdString(userName));
}

bool QtPasskeyPrompt::confirm(Ceremony ceremony, const std::string& rpId, const std::string& userName) {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        answer_.reset();
        waiting_ = true;
    }
    const QString text = question(ceremony, rpId, userName);
    // The queued work may run after the sheet let go of this prompt.
    QMetaObject::invokeMethod(
        qApp,
        [weak = weak_from_this(), text] {
            auto self = weak.lock();
            if (!self) return;
            if (!self->anchor_) {
                self->answer(false);
                return;
            }
            auto* box =
                new QMessageBox(QMessageBox::Question, "Use a passkey", text, QMessageBox::NoButton, self->anchor_);
            box->setWindowModality(Qt::WindowModal);
            box->setAttribute(Qt::WA_DeleteOnClose);
            auto* yes = box->addButton(kContinue, QMessageBox::AcceptRole);
            box->addButton("Cancel", QMessageBox::RejectRole);
            QObject::connect(box, &QMessageBox::finished, box, [weak, box, yes](int) {
                if (auto self = weak.lock()) self->answer(box->clickedButton() == yes);
            });
            self->box_ = box;
            box->show();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return answer_.has_value(); });
    waiting_ = false;
    return *answer_;
}

QMessageBox* QtPasskeyPrompt::box() const { return box_; }

void QtPasskeyPrompt::answer(bool yes) {
    std::lock_guard lock(mutex_);
    if (!waiting_ || answer_) return;
    answer_ = yes;
    answered_.notify_all();
}

void QtPasskeyPrompt::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;  // the sheet is ending: no prompt after this one
    }
    answer(false);
    QMetaObject::invokeMethod(
        qApp,
        [weak = weak_from_this()] {
            if (auto self = weak.lock(); self && self->box_) self->box_->close();
        },
        Qt::QueuedConnection);
}

QtSecuritySheet::QtSecuritySheet(QWidget* parent)
    : dialog_(new SecuritySheetDialog(parent)), prompt_(std::make_shared<QtPasskeyPrompt>(QPointer<QWidget>(dialog_))) {
    gCurrent = this;
}

QtSecuritySheet::~QtSecuritySheet() {
    if (gCurrent == this) gCurrent = nullptr;
    prompt_->cancel();
    // Deleted at once, so the view (and with it the model it holds) goes now.
    delete dialog_.data();
}

void QtSecuritySheet::show(std::shared_ptr<NativeSecurityModel> model) {
    dialog_->host(new NativeSecurityView(std::move(model), dialog_));
    dialog_->show();
}

QtSecuritySheetHost::QtSecuritySheetHost(std::function<QWidget*()> window) : window_(std::move(window)) {
    if (!window_) window_ = keyOrMainWindow;
}

std::unique_ptr<SecuritySheet> QtSecuritySheetHost::makeSheet() {
    QWidget* parent = window_();
    if (!parent) return nullptr;
    return std::make_unique<QtSecuritySheet>(parent->window());
}

QtSecuritySheet* QtSecuritySheetHost::current() { return gCurrent; }

void QtSecuritySheetHost::install(std::function<QWidget*()> window) {
    NativeAccountSecurity::installHost(std::make_shared<QtSecuritySheetHost>(std::move(window)));
}

}  // namespace tavik
