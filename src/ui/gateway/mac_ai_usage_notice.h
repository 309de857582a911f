#pragma once
// Brings the AI usage notice to the user. Takes no room on screen: an
// invisible, zero-size widget that carries the alert, the refresh once a
// minute while the program is in front, and the refresh on activation. The
// workspace window places exactly one in its content. All decisions live in
// the core's AIUsageAlert; this widget only draws the alert and feeds it time
// and activations.
#include "core/gateway/ai_usage_alert.h"
#include "core/util/subscription.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>

class QTimer;

namespace tavik {

class MacAIUsageNotice : public QWidget {
    Q_OBJECT
public:
    // Driven by the allowance client unless an alert is given (tests).
    explicit MacAIUsageNotice(QWidget* parent = nullptr, std::unique_ptr<AIUsageAlert> alert = nullptr);
    ~MacAIUsageNotice() override;

    AIUsageAlert& alert() { return *alert_; }
    // The alert box while it is up (tests look at it).
    QMessageBox* box() const { return box_; }

public slots:
    // The signed-in account or its role may have changed: a new identity
    // starts the refresh loop over.
    void identityMayHaveChanged();
    // One minute of the refresh loop (the timer calls it).
    void minutePassed();

private:
    void applicationStateChanged(Qt::ApplicationState state);
    void sync();
    void boxClosed();

    std::unique_ptr<AIUsageAlert> alert_;
    Subscription observer_;
    QTimer* minute_ = nullptr;
    QPointer<QMessageBox> box_;
    bool closingBox_ = false;
};

}  // namespace tavik
