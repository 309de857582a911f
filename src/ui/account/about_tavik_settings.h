#pragma once
// The About section of the settings window: the version card, the privacy and
// security shortcuts, the storage card and, after a failed link, the address
// to visit by hand.
#include <QWidget>

#include <optional>

class QLabel;

namespace tavik {

class AboutTavikStorage;
class AboutTavikVersionCard;
class SupportShortcut;

class AboutTavikSettings : public QWidget {
    Q_OBJECT
public:
    // The product website's pages; the site's address is fixed when the program is built.
    static QString website();
    static QString changelogLink();
    static QString privacyLink();
    static QString securityLink();

    explicit AboutTavikSettings(QWidget* parent = nullptr);
    // Takes ownership of the two cards (tests give their own).
    AboutTavikSettings(AboutTavikVersionCard* card, AboutTavikStorage* storage, QWidget* parent = nullptr);

    // Opens an address in the default browser. An address that does not parse
    // changes nothing; a failed open leaves the address under the cards.
    void open(const QString& link);
    const std::optional<QString>& linkError() const { return linkError_; }

    // Parts, for tests.
    AboutTavikVersionCard* versionCard() const { return card_; }
    AboutTavikStorage* storage() const { return storage_; }
    SupportShortcut* privacyShortcut() const { return privacy_; }
    SupportShortcut* securityShortcut() const { return security_; }
    QLabel* linkErrorLabel() const { return error_; }

private:
    AboutTavikVersionCard* card_;
    AboutTavikStorage* storage_;
    SupportShortcut* privacy_ = nullptr;
    SupportShortcut* security_ = nullptr;
    QLabel* error_ = nullptr;
    std::optional<QString> linkError_;
};

}  // namespace tavik
