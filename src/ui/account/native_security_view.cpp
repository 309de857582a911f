#include "ui/account/native_security_view.h"

#include "ui/account/busy_indicator.h"
#include "ui/account/security_controls.h"
#include "ui/account/security_pages.h"
#include "ui/design/symbol_view.h"

#include <nlohmann/json.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tavik {
namespace {

using Page = NativeSecurityModel::Page;

// A white rounded plate behind a widget's children.
class Plate : public QWidget {
public:
    explicit Plate(double radius) : radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override { security::paintPlate(this, radius_, Qt::white); }

private:
    double radius_;
};

// The column: at most 560 wide, centred.
class Column : public QWidget {
public:
    QSize sizeHint() const override { return QWidget::sizeHint().boundedTo(QSize(560, QWIDGETSIZE_MAX)); }
};

}  // namespace

QString SecurityHeading::title() const {
    switch (page) {
        case Page::overview:
            return enabled ? "Your account. Protected." : "Protect your account.";
        case Page::enroll:
            return "One more step.";
        case Page::verify:
            return "Confirm it’s you.";
        case Page::recovery:
            return "Keep these safe.";
        case Page::reauthenticate:
        case Page::emailCode:
            return "Verify to continue.";
    }
    return {};
}

QString SecurityHeading::subtitle() const {
    switch (page) {
        case Page::overview:
            return enabled ? "Manage how you verify it’s you when you sign in."
                           : "Add an extra layer of protection with a passkey or an authenticator.";
        case Page::enroll:
            return "Keep a way back into your account, then finish setup.";
        case Page::verify:
            return "Use your passkey, authenticator, or a recovery code to finish signing in.";
        case Page::recovery:
            return "Each code works once if you can’t use your usual verification method.";
        case Page::reauthenticate:
        case Page::emailCode:
            return "Security changes need a recent identity check. Your workspace stays signed in.";
    }
    return {};
}

QString SecurityHeading::symbol() const {
    return page == Page::verify || page == Page::reauthenticate ? "person.crop.circle.badge.checkmark" : "lock.shield";
}

NativeSecurityView::NativeSecurityView(std::shared_ptr<NativeSecurityModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, security::canvas());
    pal.setColor(QPalette::WindowText, security::ink());
    pal.setColor(QPalette::Text, security::ink());
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->addWidget(security::symbolLabel("Account security", "lock.shield", security::headline(), security::ink()));
    header->addStretch(1);
    busy_ = new BusyIndicator(security::ink());
    busy_->setAccessibleName("Working securely");
    header->addWidget(busy_);
    close_ = new SecurityButton(closeTitle(), true);
    connect(close_, &QAbstractButton::clicked, this, [this] { model_->close(); });
    header->addWidget(close_);
    outer->addLayout(header);

    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(22, 0, 22, 26);
    auto* column = new Column;
    column->setMaximumWidth(560);
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    column_ = new QVBoxLayout(column);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(22);

    banner_ = new Plate(18);
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(16, 16, 16, 16);
    bannerRow->setSpacing(8);
    bannerRow->addWidget(new SymbolView("info.circle", 14, security::ink()), 0, Qt::AlignTop);
    // The note is shown as it stands: it may be the server's own sentence.
    bannerText_ = security::label({}, security::subheadline(), security::ink());
    bannerText_->setObjectName("note");
    bannerRow->addWidget(bannerText_, 1);

    auto* footer =
        security::label("Your security settings protect your Tavik account across all your workspaces and devices.",
                        security::footnote(), security::secondaryText());
    footer->setAlignment(Qt::AlignHCenter);
    footer->setContentsMargins(0, 10, 0, 10);

    column_->addWidget(new QWidget);  // heading slot
    column_->addWidget(banner_);
    column_->addWidget(new QWidget);  // page slot
    column_->addWidget(footer);
    column_->addStretch(1);
    scroll_->setWidget(holder);
    outer->addWidget(scroll_, 1);

    watching_ = model_->observe([this] { refresh(); });
    refresh();
}

NativeSecurityView::~NativeSecurityView() { watching_.cancel(); }

QMessageBox* NativeSecurityView::confirmation() const { return confirmation_; }

QString NativeSecurityView::closeTitle() const {
    if (model_->isSignIn()) return "Cancel sign-in";
    if (model_->offer() && !model_->enabled()) return "Not now";
    return "Done";
}

void NativeSecurityView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (loaded_) return;
    loaded_ = true;
    model_->run([](NativeSecurityModel& m) { m.load(); });
}

void NativeSecurityView::refresh() {
    const bool busy = model_->busy();
    busy_->setBusy(busy);
    busy_->setAccessibleName(busy ? "Working securely" : QString());
    close_->setText(closeTitle());
    close_->setAccessibleName(closeTitle());
    close_->setEnabled(model_->canClose());
    close_->updateGeometry();

    const SecurityHeading heading{model_->page(), model_->enabled(), model_->email()};
    const std::string headingKey =
        std::string(NativeSecurityModel::pageName(heading.page)) + (heading.enabled ? "1" : "0") + heading.email;
    if (headingKey != headingKey_) {
        headingKey_ = headingKey;
        auto* block = new QWidget;
        auto* v = new QVBoxLayout(block);
        v->setContentsMargins(0, 12, 0, 12);
        v->setSpacing(12);
        auto* tile = new Plate(22);
        auto* tileLayout = new QHBoxLayout(tile);
        tileLayout->setContentsMargins(16, 16, 16, 16);
        tileLayout->addWidget(new SymbolView(heading.symbol(), 30, security::ink()));
        v->addWidget(tile, 0, Qt::AlignLeft);
        auto* title = security::label(heading.title(), security::largeTitle(), security::ink());
        title->setObjectName("title");
        v->addWidget(title);
        auto* subtitle = security::label(heading.subtitle(), security::subheadline(), security::secondaryText());
        subtitle->setObjectName("subtitle");
        v->addWidget(subtitle);
        if (!heading.email.empty()) {
            v->addWidget(security::label(QString::fromStdString(heading.email), security::footnote(),
                                         security::secondaryText(), true));
        }
        auto* old = column_->itemAt(0)->widget();
        delete column_->replaceWidget(old, block);  // the caller owns the old item
        old->hide();
        old->deleteLater();
        heading_ = block;
    }

    const auto note = model_->note();
    banner_->setVisible(note.has_value());
    bannerText_->setText(note ? QString::fromStdString(*note) : QString());

    rebuildPage();
    if (page_) {
        page_->setEnabled(!busy);
        page_->sync();
    }
}

void NativeSecurityView::rebuildPage() {
    const Page page = model_->page();
    // A page is rebuilt when what it was built from changed; typing and the
    // saved switch only sync it.
    std::string key = NativeSecurityModel::pageName(page);
    key += '\n' + model_->status().dump() + '\n' + model_->method() + '\n' + model_->verificationMethods().dump();
    for (const auto& c : model_->codes()) key += '\n' + c;
    key += '\n' + model_->setupSecret();
    if (key == pageKey_ && page_) return;
    pageKey_ = key;

    SecurityPage* next = nullptr;
    switch (page) {
        case Page::overview:
            next = new SecurityOverview(model_, {[this](std::optional<std::string> id) { askRemoval(std::move(id)); },
                                                 [this] { askReplace(); }, [this] { askDisable(); }});
            break;
        case Page::enroll:
            next = new SecurityEnrollment(model_);
            break;
        case Page::verify:
            next = new SecurityVerification(model_);
            break;
        case Page::recovery:
            next = new SecurityRecoveryPage(model_);
            break;
        case Page::reauthenticate:
            next = new SecurityReauthentication(model_);
            break;
        case Page::emailCode:
            next = new SecurityEmailCode(model_);
            break;
    }
    QWidget* old = page_ ? static_cast<QWidget*>(page_) : column_->itemAt(2)->widget();
    delete column_->replaceWidget(old, next);  // the caller owns the old item
    old->hide();
    old->deleteLater();
    page_ = next;
    // A new page starts at its heading; the first display does not scroll.
    if (shownPage_ && *shownPage_ != page) scroll_->verticalScrollBar()->setValue(0);
    shownPage_ = page;
}

void NativeSecurityView::confirm(const QString& title, const QString& message, const QString& action, bool destructive,
                                 std::function<void()> accepted, std::function<void()> dismissed) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, window());
    box->setInformativeText(message);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* yes = box->addButton(action, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    box->addButton("Cancel", QMessageBox::RejectRole);
    connect(box, &QMessageBox::finished, this,
            [box, yes, accepted = std::move(accepted), dismissed = std::move(dismissed)](int) {
                if (box->clickedButton() == yes) accepted();
                dismissed();
            });
    confirmation_ = box;
    box->show();
}

void NativeSecurityView::closeConfirmation() {
    // Closing dismisses it, which clears what it was asking about.
    if (confirmation_) confirmation_->close();
}

void NativeSecurityView::askRemoval(std::optional<std::string> id) {
    closeConfirmation();
    removal_ = std::move(id);
    if (!removal_) return;  // an entry without an identifier cannot be removed
    confirm(
        "Remove this verification method?",
        "Keep at least one verification method. Other devices may need to sign in again.", "Remove method", true,
        [this] {
            // The pick is taken before it is cleared, so the removal acts on it.
            auto id = removal_;
            removal_.reset();
            if (id) model_->run([id = *id](NativeSecurityModel& m) { m.remove(id); });
        },
        [this] { removal_.reset(); });
}

void NativeSecurityView::askReplace() {
    closeConfirmation();
    confirm(
        "Replace your recovery codes?",
        "Your previous codes will stop working. Save the new set before closing this screen.", "Replace codes", false,
        [this] { model_->run([](NativeSecurityModel& m) { m.replaceCodes(); }); }, [] {});
}

void NativeSecurityView::askDisable() {
    closeConfirmation();
    confirm(
        "Turn off two-step verification?",
        "This removes your passkeys, authenticator, and recovery codes from Tavik. Other devices will need to sign "
        "in again.",
        "Turn off verification", true, [this] { model_->run([](NativeSecurityModel& m) { m.disable(); }); }, [] {});
}

}  // namespace tavik
