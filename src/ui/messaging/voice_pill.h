#pragma once
// The playable pill of one voice message: a round play/pause button, the
// waveform whose bars light up as the note plays, the length and, when the
// message carries a transcript, a section that opens to show it.
//
// Every pill plays through the one shared player (voice_player.h), so
// starting one note turns the others back to "play". Audio that is not on
// this machine is asked of the picture store when the pill appears, or
// fetched from the attachment's link when the button is pressed; the pill
// looks for its file again whenever media land here. Main thread only.
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;
class QMenu;
class QVariantAnimation;

namespace tavik {

class AudioPlay;

class VoicePill : public QWidget {
public:
    static constexpr int kCorner = 25;
    static constexpr int kDisc = 34;

    struct Fields {
        std::string seed;      // of the generated waveform (a row passes the message id)
        std::string duration;  // "m:ss" as shown; "0:00" when the message has no length
        bool outbound = false;
        std::string path;   // the stored audio file; may be empty
        std::string shape;  // recorded levels, one digit each; may be empty
        int maxBars = 30;   // bars wanted; also sets the width
        std::string link;   // the attachment's address; may be empty
        std::string messageId;
        std::string transcript;
    };

    // How a pill reaches the network and the picture store. `fetch` runs on a
    // worker thread and answers the stored file or nothing; `want` asks the
    // picture store for a missing file. Empty members: the program's own.
    struct Services {
        std::function<std::optional<std::filesystem::path>(const std::string& link, const std::string& messageId)>
            fetch;
        std::function<void(const std::string& stored)> want;
    };
    static void installServices(Services services);

    explicit VoicePill(Fields fields, QWidget* parent = nullptr);
    ~VoicePill() override;

    const Fields& fields() const { return f_; }
    // The pill's width for `maxBars`, whatever number of bars is drawn.
    static int widthFor(int maxBars);

    // What is drawn, for tests and accessibility probes.
    const std::vector<double>& heights() const { return heights_; }
    int litBars() const;
    QString glyph() const;  // "play.fill", "pause.fill", or "" while fetching
    QString shownDuration() const;
    QString shownTranscript() const { return transcript_; }
    const std::string& localFile() const { return local_; }
    bool fetching() const { return fetching_; }
    bool expanded() const { return expanded_; }

    QAbstractButton* playButton() const;
    // Null when there is no transcript to show.
    QAbstractButton* transcriptToggle() const;
    QLabel* transcriptText() const { return text_; }
    // The play button's context menu as it would open now.
    std::unique_ptr<QMenu> contextMenu();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    class PlayButton;
    class TranscriptToggle;
    friend class PlayButton;
    friend class TranscriptToggle;

    QColor ink() const;
    void press();
    void pull();
    void lookForFile();
    void refresh();
    void toggleTranscript();
    void relayout();
    int playRowHeight() const;

    Fields f_;
    AudioPlay& player_;
    std::vector<double> heights_;
    QString transcript_;
    std::string resolved_;
    std::string local_;
    bool fetching_ = false;
    bool expanded_ = false;

    PlayButton* play_ = nullptr;
    TranscriptToggle* toggle_ = nullptr;
    QLabel* text_ = nullptr;
    QVariantAnimation* spin_ = nullptr;
    std::vector<Subscription> watching_;
    PostGuard alive_;
};

}  // namespace tavik
