#pragma once
// The collapsible "On this computer" card of About: where the program keeps
// its local files, and a button that opens that folder in the file manager.
// The folder is never created here.
#include <QWidget>

#include <filesystem>
#include <optional>

class QLabel;

namespace tavik {

class AnimatedValue;
class OSButton;
class PillButton;

class AboutTavikStorage : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kMissing = "The local folder isn\u2019t available on this computer yet.";
    static constexpr const char* kOpenFailed = "Couldn\u2019t open the local folder.";

    // The program's own local folder: "legacy-web" in its storage root.
    static std::filesystem::path dataFolder();

    explicit AboutTavikStorage(QWidget* parent = nullptr);
    AboutTavikStorage(std::filesystem::path folder, QWidget* parent = nullptr);

    bool expanded() const { return expanded_; }
    void toggle();
    // Opens the folder through the desktop's opener, or says why not.
    void showFolder();
    const std::optional<QString>& folderError() const { return folderError_; }

    // Parts, for tests.
    OSButton* header() const { return header_; }
    PillButton* openButton() const { return open_; }
    QWidget* details() const { return details_; }
    // Where the chevron turns to: 0 pointing down, 1 turned over.
    double chevronTurn() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void setFolderError(std::optional<QString> error);

    std::filesystem::path folder_;
    bool expanded_ = false;
    std::optional<QString> folderError_;
    OSButton* header_ = nullptr;
    QWidget* details_ = nullptr;
    PillButton* open_ = nullptr;
    QLabel* error_ = nullptr;
    AnimatedValue* turn_ = nullptr;
};

}  // namespace tavik
