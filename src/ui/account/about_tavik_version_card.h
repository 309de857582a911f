#pragma once
// The dark card at the top of About: which version and build run, the update
// check, "What’s new" and the copy of the app details for support.
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace tavik {

class PillButton;

class AboutTavikVersionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kUnavailable = "Unavailable";
    static constexpr const char* kProduct = "Tavik for Linux";
    static constexpr const char* kCopy = "Copy app details";
    static constexpr const char* kCopied = "App details copied";
    static constexpr const char* kCopyTip = "Copy the app version, build and system version for support.";

    // What the card says about the program, read once when it is made.
    struct Details {
        std::optional<std::string> version;
        std::optional<std::string> build;
        QString system;  // the system's own name for itself, as it gives it

        static Details current();
    };

    explicit AboutTavikVersionCard(std::function<void()> releaseNotes, QWidget* parent = nullptr);
    AboutTavikVersionCard(std::function<void()> releaseNotes, Details details, QWidget* parent = nullptr);

    const QString& version() const { return version_; }
    const QString& build() const { return build_; }
    bool copied() const { return copied_; }

    // The three lines of the copy, joined by line feeds, none at the end.
    QString detailsText() const;
    // Puts `detailsText` alone on the clipboard.
    void copyDetails();

    // Parts, for tests.
    QLabel* versionLabel() const { return versionLabel_; }
    PillButton* updateButton() const { return update_; }
    PillButton* whatsNewButton() const { return whatsNew_; }
    PillButton* copyButton() const { return copy_; }
    bool showsMark() const { return showsMark_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<void()> releaseNotes_;
    QString version_;
    QString build_;
    QString system_;
    bool copied_ = false;
    bool showsMark_ = false;
    QLabel* versionLabel_ = nullptr;
    PillButton* update_ = nullptr;
    PillButton* whatsNew_ = nullptr;
    PillButton* copy_ = nullptr;
};

}  // namespace tavik
