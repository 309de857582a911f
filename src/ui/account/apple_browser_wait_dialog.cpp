#include "ui/account/apple_browser_wait_dialog.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavik {
namespace {

QWidget* defaultWindow() {
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow() && !qobject_cast<QDialog*>(w)) return w;
    return nullptr;
}

}  // namespace

AppleBrowserWaitDialog::AppleBrowserWaitDialog(std::function<QWidget*()> window) : window_(std::move(window)) {
    if (!window_) window_ = defaultWindow;
}

AppleBrowserWaitDialog::~AppleBrowserWaitDialog() { close(); }

void AppleBrowserWaitDialog::show(std::function<void()> cancel) {
    close();  // one wait at a time
    cancel_ = std::make_shared<std::function<void()>>(std::move(cancel));

    QWidget* parent = window_();
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(kTitle);
    // Over its window only, like a sheet; without a window, over the program.
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setFixedWidth(380);

    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new SymbolView(QStringLiteral("apple.logo"), 22, OS::text().light), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(6);
    auto* title = new QLabel(kTitle);
    title->setFont(OS::tavikText(15, QFont::DemiBold));
    words->addWidget(title);
    auto* detail = new QLabel(kDetail);
    detail->setFont(OS::tavikText(12.5));
    detail->setWordWrap(true);
    QPalette pal = detail->palette();
    pal.setColor(QPalette::WindowText, OS::dim().light);
    detail->setPalette(pal);
    words->addWidget(detail);
    top->addLayout(words, 1);
    column->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(kCancel);
    cancelButton->setAutoDefault(false);
    buttons->addWidget(cancelButton);
    column->addSpacing(6);
    column->addLayout(buttons);

    // Cancel, Escape and the window's close button all reject; the sign-in
    // hears about it once, and never after the program closed the wait itself.
    QObject::connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(dialog, &QDialog::rejected, dialog,
                     [dialog, holder = std::weak_ptr<std::function<void()>>(cancel_)] {
                         dialog->deleteLater();
                         auto cancel = holder.lock();
                         if (!cancel || !*cancel) return;
                         auto call = std::move(*cancel);
                         *cancel = nullptr;
                         call();
                     });
    dialog_ = dialog;
    dialog->show();  // not open(): that would make it window-modal even without a window
}

void AppleBrowserWaitDialog::close() {
    cancel_.reset();
    if (!dialog_) return;
    QDialog* dialog = dialog_;
    dialog_ = nullptr;
    dialog->hide();
    dialog->deleteLater();
}

}  // namespace tavik
