#include "ui/gateway/mac_ai_usage_notice.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace tavik {

MacAIUsageNotice::MacAIUsageNotice(QWidget* parent, std::unique_ptr<AIUsageAlert> alert)
    : QWidget(parent), alert_(alert ? std::move(alert) : std::make_unique<AIUsageAlert>()) {
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);

    observer_ = alert_->store().addObserver([this] { sync(); });

    minute_ = new QTimer(this);
    minute_->setInterval(AIUsageAlert::kRefreshSeconds * 1000);
    minute_->setTimerType(Qt::VeryCoarseTimer);
    connect(minute_, &QTimer::timeout, this, &MacAIUsageNotice::minutePassed);
    minute_->start();

    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, &MacAIUsageNotice::applicationStateChanged);

    // The first refresh happens once the widget sits in its window.
    QTimer::singleShot(0, this, [this] {
        alert_->render();
        sync();
    });
}

MacAIUsageNotice::~MacAIUsageNotice() {
    observer_.cancel();
    if (box_) {
        closingBox_ = true;
        box_->close();
        delete box_;
    }
}

void MacAIUsageNotice::identityMayHaveChanged() {
    alert_->render();
    sync();
}

void MacAIUsageNotice::minutePassed() {
    alert_->minuteTick(QGuiApplication::applicationState() == Qt::ApplicationActive);
    sync();
}

void MacAIUsageNotice::applicationStateChanged(Qt::ApplicationState state) {
    if (state != Qt::ApplicationActive) return;
    alert_->activated();
    sync();
}

void MacAIUsageNotice::sync() {
    const bool presented = alert_->presented();
    if (!presented) {
        if (box_) {
            // Hidden because the state moved on (another identity, a failed
            // refresh): that is not the user closing it.
            closingBox_ = true;
            box_->close();
            box_->deleteLater();
            box_ = nullptr;
            closingBox_ = false;
        }
        return;
    }
    if (!box_) {
        box_ = new QMessageBox(window() && window() != this ? window() : nullptr);
        box_->setIcon(QMessageBox::Warning);
        box_->setWindowTitle(QString::fromUtf8(AIUsageAlert::kFallbackTitle));
        auto* gotIt = box_->addButton(QString::fromUtf8(AIUsageAlert::kButton), QMessageBox::AcceptRole);
        box_->setDefaultButton(gotIt);
        box_->setEscapeButton(gotIt);
        connect(box_, &QMessageBox::finished, this, [this](int) { boxClosed(); });
        box_->setWindowModality(Qt::WindowModal);
    }
    box_->setText(QString::fromStdString(alert_->title()));
    auto message = alert_->message();
    box_->setInformativeText(message ? QString::fromStdString(*message) : QString());
    if (!box_->isVisible()) box_->open();
}

void MacAIUsageNotice::boxClosed() {
    if (closingBox_) return;
    // "Got it", Escape or the close button: the notice stays away until it changes.
    if (box_) {
        box_->deleteLater();
        box_ = nullptr;
    }
    alert_->dismiss();
}

}  // namespace tavik
