#pragma once
// The account security sheet: a fixed header ("Account security", the busy
// ring, the close button), then a scrolling column with the page heading,
// the note banner, the page the model is on, and the footer; plus the three
// confirmations (remove a method, replace recovery codes, turn two-step
// verification off). The view only shows the model and starts its
// operations; the first time it is shown it starts the model's load.
#include "core/account/native_security_model.h"
#include "core/util/subscription.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QMessageBox;
class QScrollArea;
class QVBoxLayout;

namespace tavik {

class BusyIndicator;
class SecurityButton;
class SecurityPage;

// The title and subtitle above each page.
struct SecurityHeading {
    NativeSecurityModel::Page page;
    bool enabled;
    std::string email;

    QString title() const;
    QString subtitle() const;
    QString symbol() const;
};

class NativeSecurityView : public QWidget {
    Q_OBJECT
public:
    explicit NativeSecurityView(std::shared_ptr<NativeSecurityModel> model, QWidget* parent = nullptr);
    ~NativeSecurityView() override;

    // What the header's close button reads now.
    QString closeTitle() const;
    SecurityButton* closeButton() const { return close_; }
    SecurityPage* page() const { return page_; }
    // The confirmation on screen, if any.
    QMessageBox* confirmation() const;
    const std::optional<std::string>& removal() const { return removal_; }

    // The overview's requests (normally from its buttons).
    void askRemoval(std::optional<std::string> id);
    void askReplace();
    void askDisable();

    // Brings the view up to the model; the model's observers call it.
    void refresh();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void rebuildPage();
    void closeConfirmation();
    void confirm(const QString& title, const QString& message, const QString& action, bool destructive,
                 std::function<void()> accepted, std::function<void()> dismissed);

    std::shared_ptr<NativeSecurityModel> model_;
    Subscription watching_;
    BusyIndicator* busy_;
    SecurityButton* close_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QWidget* heading_ = nullptr;
    QWidget* banner_;
    QLabel* bannerText_;
    SecurityPage* page_ = nullptr;
    std::string pageKey_;  // what the page was built from
    std::optional<NativeSecurityModel::Page> shownPage_;
    std::string headingKey_;
    bool loaded_ = false;

    std::optional<std::string> removal_;
    QPointer<QMessageBox> confirmation_;
};

}  // namespace tavik
