#pragma once
// One preview card for one web address of a message: the picture, the title
// (the host while nothing better is known), the detail line and a footer with
// the host. Clicking it opens the address in the browser. The preview comes
// from the shared preview store under the signed-in account's e-mail; a
// provisional one is asked for again after 2 s and then 6 s. A value that
// lands after the account changed, or after the card went away, is dropped.
#include "core/messaging/message_web_metadata.h"
#include "core/util/main_thread.h"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <string>

namespace tavik {

class DelayScheduler;
class MessageWebPreviewStore;

class MessageWebPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;
    static constexpr int kPictureHeight = 136;
    static constexpr int kPadding = 12;
    static constexpr int kAttempts = 3;

    // Where cards take their previews and wait between attempts; the shared
    // store and Qt timers unless a test installs its own. Null fields keep
    // the defaults.
    struct Env {
        MessageWebPreviewStore* store = nullptr;
        DelayScheduler* delays = nullptr;
    };
    static void setEnv(Env env);

    explicit MessageWebPreview(std::string url, QWidget* parent = nullptr);
    ~MessageWebPreview() override;

    const std::string& url() const { return url_; }
    const MessageWebMetadata& metadata() const { return metadata_; }
    int attempts() const { return attempts_; }
    // What the title line shows: the title, else the host, else "Open link".
    QString titleLine() const;
    // The footer's text: the host, else the whole address.
    QString footerLine() const;

    // 260 points wide, narrower only where the message has less room.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ask();
    void land(std::shared_ptr<const MessageWebMetadata> value, const std::string& scope);
    void refreshAccessibility();
    void open() const;
    int textHeight(int width) const;

    std::string url_;
    QString host_;
    MessageWebMetadata metadata_;
    QImage picture_;
    int attempts_ = 0;
    bool started_ = false;
    std::string scope_;
    QVariantAnimation fade_;
    PostGuard guard_;
};

}  // namespace tavik
